// The application object, once for every platform, on the native primitives.

#include "platform/application.h"

#include <cstdlib>

#include "base/file_name.h"
#include "platform/primitives.h"

namespace tolmo {

TApplication* Application = nullptr;

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(NewApplicationNative(programPath)) {
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();  // before the toolkit's application they belong to
    native_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
    const std::string file = native_->ProgramFile();
    title_ = TitleFromProgramPath(file.empty() ? programPath_ : file);
    native_->Initialize(title_);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    // A form that could not be made has shown its box; there is nothing to run.
    if (creationFailed_) return EXIT_FAILURE;
    if (mainForm_ == nullptr) return EXIT_SUCCESS;
    mainForm_->Show();
    return native_->RunLoop();
}

void TApplication::ProcessMessages() { native_->ProcessMessages(); }

void TApplication::HandleException(const std::exception& error) {
    TForm* owner = mainForm_ != nullptr && mainForm_->Visible() ? mainForm_ : nullptr;
    native_->ShowErrorBox(title_, WithClosingFullStop(error.what()), owner);
}

void Sleep(unsigned milliseconds) { Application->Native().Pause(milliseconds); }

std::string TitleFromProgramPath(std::string_view programPath) {
    std::string_view name = FileNameOf(programPath);
    name = name.substr(0, name.find('.'));  // the whole name when there is none
    if (name.empty()) return {};
    // The first character, whole, however many bytes it takes in UTF-8.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) {
        ++first;
    }
    return std::string(name.substr(0, first)) + Application->Native().LowerCase(name.substr(first));
}

std::string WithClosingFullStop(std::string message) {
    // In UTF-8 every byte of a character beyond ASCII sorts after the full stop, as the
    // character does.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace tolmo
