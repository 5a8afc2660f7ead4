#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {
namespace {

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
           message == WM_SYSKEYUP;
}

// A key message is offered to the form whose window it is for, before the control it is for
// sees it.
void Dispatch(const MSG& message) {
    if (IsKeyMessage(message.message)) {
        TWin32Window* window = TWin32Window::Of(GetAncestor(message.hwnd, GA_ROOT));
        if (window != nullptr && window->PreviewKey(message)) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

std::unique_ptr<TApplicationNative> NewApplicationNative(const char*) {
    return std::make_unique<TWin32Application>();
}

std::string TWin32Application::ProgramFile() const {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return Utf8FromWide(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

std::unique_ptr<TFormNative> TWin32Application::NewForm(TForm& form) {
    return std::make_unique<TWin32Form>(form);
}

std::unique_ptr<TButtonNative> TWin32Application::NewButton(TButton& button, TForm& owner) {
    return std::make_unique<TWin32Button>(button, Win32WindowOf(owner));
}

std::unique_ptr<TImageNative> TWin32Application::NewImage(TForm& owner) {
    return std::make_unique<TWin32Image>(Win32WindowOf(owner));
}

int TWin32Application::RunLoop() {
    // What is queued already goes first: WaitMessage waits for a message that no look at the
    // queue has seen yet.
    for (;;) {
        ProcessMessages();
        if (exitCode_) return *exitCode_;
        if (!WaitMessage()) return EXIT_FAILURE;  // the queue itself failed
    }
}

void TWin32Application::ProcessMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The event loop ends once whatever this dispatch runs in returns to it.
            exitCode_ = static_cast<int>(message.wParam);
            return;
        }
        Dispatch(message);
    }
}

void TWin32Application::ShowErrorBox(const std::string& title, const std::string& text,
                                     TForm* owner) {
    MessageBoxW(owner != nullptr ? Win32WindowOf(*owner).Handle() : nullptr,
                WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(), MB_OK | MB_ICONERROR);
}

std::string TWin32Application::LowerCase(std::string_view text) const {
    std::wstring wide = WideFromUtf8(std::string(text));
    if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Utf8FromWide(wide);
}

TWin32Application& Win32Application() {
    return static_cast<TWin32Application&>(Application->Native());
}
TWin32Form& Win32WindowOf(TForm& form) { return static_cast<TWin32Form&>(form.Native()); }
TWin32Button& Win32WindowOf(TButton& button) { return static_cast<TWin32Button&>(button.Native()); }
TWin32Image& Win32WindowOf(TImage& image) { return static_cast<TWin32Image&>(image.Native()); }

}  // namespace tolmo
