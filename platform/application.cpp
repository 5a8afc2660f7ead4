// What the application object does alike on every platform. The rest of its members are the
// platform's, defined in its folder.

#include "platform/application.h"

#include <cstdlib>

#include "base/file_name.h"

namespace tolmo {

TApplication* Application = nullptr;

TApplication::TCurrent::TCurrent(TApplication* current) : application(current) {
    Application = current;
}

TApplication::TCurrent::~TCurrent() {
    if (Application == application) Application = nullptr;
}

void TApplication::Initialize() {
    const std::string file = ProgramFile();
    title_ = TitleFromProgramPath(file.empty() ? programPath_ : file);
    InitializeNative();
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
    return RunLoop();
}

void TApplication::HandleException(const std::exception& error) {
    TForm* owner = mainForm_ != nullptr && mainForm_->Visible() ? mainForm_ : nullptr;
    ShowErrorBox(WithClosingFullStop(error.what()), owner);
}

std::string TitleFromProgramPath(std::string_view programPath) {
    std::string_view name = FileNameOf(programPath);
    name = name.substr(0, name.find('.'));  // the whole name when there is none
    if (name.empty()) return {};
    // The first character, whole, however many bytes it takes in UTF-8.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) {
        ++first;
    }
    return std::string(name.substr(0, first)) + LowerCase(name.substr(first));
}

std::string WithClosingFullStop(std::string message) {
    // In UTF-8 every byte of a character beyond ASCII sorts after the full stop, as the
    // character does.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace tolmo
