#include "bitmap/byte_source.h"
#include "platform/win32/native.h"

namespace tolmo {

TButtonNative::TButtonNative(TButton& button, TFormNative& window) : owner_(window) {
    window_ =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                        0, 0, window.Handle(), nullptr, Application->Native().instance, nullptr);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the button. " + SystemErrorText(GetLastError()));
    }
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&button));
    // The window's focus goes to its first button.
    if (window.FocusControl() == nullptr) window.SetFocusControl(window_);
}

TButtonNative::~TButtonNative() {
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

TButton* TButtonNative::Of(HWND window) {
    return reinterpret_cast<TButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

TButton::TButton(TForm& owner) : native_(std::make_unique<TButtonNative>(*this, owner.Native())) {}
TButton::~TButton() = default;

void TButton::SetCaption(const std::string& caption) {
    SetWindowTextW(native_->Handle(), WideFromUtf8(caption).c_str());
}
void TButton::SetBounds(TBounds bounds) { native_->Window().Place(native_->Handle(), bounds); }
TBounds TButton::Bounds() const { return native_->Window().BoundsOf(native_->Handle()); }
void TButton::SetFocus() { native_->Window().SetFocusControl(native_->Handle()); }
bool TButton::Focused() const { return GetFocus() == native_->Handle(); }
void TButton::SetDown(bool down) { SendMessageW(native_->Handle(), BM_SETSTATE, down, 0); }
bool TButton::Down() const {
    return (SendMessageW(native_->Handle(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

}  // namespace tolmo
