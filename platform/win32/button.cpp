#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {

TWin32Button::TWin32Button(TButton& button, TWin32Form& window) : owner_(window) {
    const auto id = static_cast<UINT_PTR>(window.AddButton(button));
    window_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                              0, 0, 0, 0, window.Handle(), reinterpret_cast<HMENU>(id),
                              Win32Application().instance, nullptr);
    if (window_ == nullptr) ThrowSystemError("Cannot create the button");
    // The window's focus goes to its first button.
    if (window.FocusControl() == nullptr) window.SetFocusControl(window_);
}

TWin32Button::~TWin32Button() {
    if (IsWindow(window_)) DestroyWindow(window_);
}

void TWin32Button::SetCaption(const std::string& caption) {
    SetWindowTextW(window_, WideFromUtf8(caption).c_str());
    owner_.LayOut();  // which widens the button where the text needs it
}
void TWin32Button::SetDown(bool down) { SendMessageW(window_, BM_SETSTATE, down, 0); }
bool TWin32Button::Down() const {
    return (SendMessageW(window_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

}  // namespace tolmo
