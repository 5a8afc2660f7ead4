#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {
namespace {

// Keys pressed with Alt held, and F10, come as the WM_SYSKEY messages, so both kinds count.
bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

// A key message is offered to the form whose window it is for, before the control it is for
// sees it.
void Dispatch(const MSG& message) {
    if (IsKeyMessage(message.message)) {
        // The message names the focused control's window; GA_ROOT climbs from there to the
        // top-level window, which is the form's.
        TWin32Window* window = TWin32Window::Of(GetAncestor(message.hwnd, GA_ROOT));
        // A key the form takes stops here: it is not translated, so no WM_CHAR follows, and the
        // control never sees it.
        if (window != nullptr && window->PreviewKey(message)) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

TApplication::TApplication(const char* programPath)
    : programPath_(programPath), native_(std::make_unique<TApplicationNative>()) {}
TApplication::~TApplication() = default;

std::string TApplication::ProgramFile() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return Utf8FromWide(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

void TApplication::InitializeNative() {}

int TApplication::RunLoop() {
    // What is queued already goes first: WaitMessage waits for a message that no look at the
    // queue has seen yet.
    for (;;) {
        ProcessMessages();
        if (native_->exitCode) return *native_->exitCode;
        if (!WaitMessage()) return EXIT_FAILURE;  // the queue itself failed
    }
}

void TApplication::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The event loop ends once whatever this dispatch runs in returns to it.
            native_->exitCode = static_cast<int>(message.wParam);
            return;
        }
        Dispatch(message);
    }
}

void TApplication::ShowErrorBox(const std::string& text, TForm* owner) {
    MessageBoxW(owner != nullptr ? owner->Native().Handle() : nullptr, WideFromUtf8(text).c_str(),
                WideFromUtf8(title_).c_str(), MB_OK | MB_ICONERROR);
}

void Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

std::string LowerCase(std::string_view text) {
    std::wstring wide = WideFromUtf8(std::string(text));
    if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
}

}  // namespace tolmo
