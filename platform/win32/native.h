#pragma once

// The platform on the Win32 API: the windows behind the form, its button and its picture
// control. Only this folder and the Windows GUI tests look in here.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/application.h"

namespace tolmo {

class TApplicationNative {
  public:
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Set once the event loop's end has been asked for (WM_QUIT), by whichever loop saw it.
    bool terminated = false;
};

// A form's window. Its layout is given in pixels at 96 dots per inch and scaled, as the form
// is built, by the height of its font's text over the 13 pixels it has at 96 dots per inch.
class TFormNative {
  public:
    explicit TFormNative(TForm& form);
    ~TFormNative();
    TFormNative(const TFormNative&) = delete;
    TFormNative& operator=(const TFormNative&) = delete;

    HWND Handle() const { return window_; }
    HFONT Font() const { return font_; }
    // The height of the form's text, in pixels, as measured; 13 at 96 dots per inch.
    int TextHeight() const { return textHeight_; }
    int Scaled(int designPixels) const;
    int Unscaled(int pixels) const;

    void SetClientSize(int width, int height);
    void SetFont(const std::wstring& name, int points);
    // Places a control of this window at its bounds, scaled, and again whenever the scale
    // changes.
    void Place(HWND control, TBounds bounds);
    TBounds BoundsOf(HWND control) const;
    // The control the keyboard focus goes to whenever the window becomes active.
    void SetFocusControl(HWND control);
    HWND FocusControl() const { return focusControl_; }

    // The form of a top-level window of this program, or null for any other window.
    static TFormNative* Of(HWND window);
    // Offers a key message (WM_KEYDOWN, WM_KEYUP and their WM_SYS forms) for one of the form's
    // windows to the form, as its KeyPreview asks; true when the form took the key, which then
    // goes no further.
    bool PreviewKey(const MSG& message);

    // The window class's procedure.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyLayout();
    void Move(HWND control, TBounds bounds) const;

    struct TPlaced {
        HWND control;
        TBounds bounds;
    };

    TForm& form_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    int textHeight_ = 13;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::vector<TPlaced> placed_;
    HWND focusControl_ = nullptr;
};

class TButtonNative {
  public:
    TButtonNative(TButton& button, TFormNative& window);
    ~TButtonNative();
    TButtonNative(const TButtonNative&) = delete;
    TButtonNative& operator=(const TButtonNative&) = delete;

    HWND Handle() const { return window_; }
    TFormNative& Window() const { return owner_; }
    // The button whose window this is, or null; its form passes its clicks on.
    static TButton* Of(HWND window);

  private:
    TFormNative& owner_;
    HWND window_ = nullptr;
};

// Keeps the last bitmap handed to it as a 24-bit picture and paints it stretched over the
// control, every pixel repeated, never smoothed.
class TImageNative {
  public:
    explicit TImageNative(TFormNative& window);
    ~TImageNative();
    TImageNative(const TImageNative&) = delete;
    TImageNative& operator=(const TImageNative&) = delete;

    HWND Handle() const { return window_; }
    TFormNative& Window() const { return owner_; }
    void SetPicture(const TBitmap& bitmap);
    bool HasPicture() const { return !pixels_.empty(); }

    // The window class's procedure.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void Paint(HDC dc) const;

    TFormNative& owner_;
    HWND window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;  // a 24-bit DIB's rows, top row first
};

// The window classes of the form and the picture control, registered once.
inline constexpr wchar_t kFormClass[] = L"TolmoForm";
inline constexpr wchar_t kPictureClass[] = L"TolmoPicture";
void RegisterWindowClasses(HINSTANCE instance);

// The native object that a window of one of this platform's own classes belongs to: handed
// over as CreateWindowEx's last argument and kept in the window's user data from WM_NCCREATE
// on; null before that, and once the object has let go of its window.
template <class Native>
Native* NativeOfWindow(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* native =
            static_cast<Native*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native));
    }
    return reinterpret_cast<Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace tolmo
