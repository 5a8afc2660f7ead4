#include "bitmap/byte_source.h"
#include "platform/win32/native.h"

namespace tolmo {
namespace {

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

// Offers a key message to the form whose window it is for, before the control it is for sees
// it; true when the form took it.
bool PreviewKey(const MSG& message) {
    if (!IsKeyMessage(message.message)) return false;
    TFormNative* form = TFormNative::Of(GetAncestor(message.hwnd, GA_ROOT));
    return form != nullptr && form->PreviewKey(message);
}

void Dispatch(const MSG& message) {
    if (PreviewKey(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>()) {
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    native_.reset();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { title_ = TitleFromProgramPath(ProgramFile()); }

std::string TApplication::ProgramFile() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return programPath_;
        if (length < path.size()) return Utf8FromWide(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

int TApplication::Run() {
    if (mainForm_ == nullptr) return 0;
    mainForm_->Show();
    MSG message{};
    while (!native_->terminated && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
    return 0;
}

void TApplication::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            native_->terminated = true;  // Run's loop ends when this dispatch returns to it
            return;
        }
        Dispatch(message);
    }
}

void TApplication::ShowErrorBox(const std::string& text) {
    HWND owner = mainForm_ != nullptr ? mainForm_->Native().Handle() : nullptr;
    if (owner != nullptr && !IsWindowVisible(owner)) owner = nullptr;
    MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(title_).c_str(),
                MB_OK | MB_ICONERROR);
}

std::string LowerCase(std::string_view text) {
    std::wstring wide = WideFromUtf8(std::string(text));
    if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
}

void Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

}  // namespace tolmo
