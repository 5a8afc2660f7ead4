/*
 * Puts a system push button behind each TButton and ties it to its form's window. Clicks do not
 * arrive here: Windows sends them to the form as WM_COMMAND, and the form finds the TButton by its
 * id. Bounds, focus and layout also go through the form.
 */
#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {

TButtonNative::TButtonNative(TButton& button, TFormNative& window) : owner_(window) {
    // The id is the button's place in the form's list counted from 1, so the first button's
    // WM_COMMAND carries 1 and reaches buttons_[0].
    const auto id = static_cast<UINT_PTR>(window.AddButton(button));
    window_ = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                              0, 0, 0, 0, window.Handle(), reinterpret_cast<HMENU>(id),
                              Application->Native().instance, nullptr);
    if (window_ == nullptr) ThrowSystemError("Cannot create the button");
    // The window's focus goes to its first button.
    if (window.FocusControl() == nullptr) window.SetFocusControl(window_);
}

TButtonNative::~TButtonNative() {
    // Destroying the form's window destroys its children too, so this one may already be gone.
    if (IsWindow(window_)) DestroyWindow(window_);
}

TButton::TButton(TForm& owner) : native_(std::make_unique<TButtonNative>(*this, owner.Native())) {}
TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) {
    SetWindowTextW(native_->Handle(), WideFromUtf8(caption).c_str());
    native_->Owner().LayOut();  // which widens the button where the text needs it
}
void TButton::SetBounds(TBounds bounds) { native_->Owner().Place(native_->Handle(), bounds, true); }
void TButton::SetFocus() { native_->Owner().SetFocusControl(native_->Handle()); }
void TButton::SetDown(bool down) { SendMessageW(native_->Handle(), BM_SETSTATE, down, 0); }
bool TButton::Down() const {
    return (SendMessageW(native_->Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

}  // namespace tolmo
