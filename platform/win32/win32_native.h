#pragma once

// The platform on the Win32 API: the windows behind the form, its button and its picture
// control. Only this folder and the Windows GUI tests look in here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/windows_api.h"
#include "platform/application.h"

namespace tolmo {

class TApplicationNative {
  public:
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // The exit code the quit (WM_QUIT) asked for, once the event loop's end has been asked.
    std::optional<int> exitCode;
};

// A window of one of this platform's own classes, and the object behind it, which its window
// procedure passes every message to. The window is destroyed with the object.
class TWin32Window {
  public:
    TWin32Window(const TWin32Window&) = delete;
    TWin32Window& operator=(const TWin32Window&) = delete;

    HWND Handle() const { return window_; }
    // The object behind a window of one of this platform's own classes; null for any other
    // window, and for one whose object has let go of it.
    static TWin32Window* Of(HWND window);
    // Offers a key message (WM_KEYDOWN, WM_KEYUP and their WM_SYS forms) for this window or
    // one of its controls before it is dispatched; true when it was taken and goes no further.
    virtual bool PreviewKey(const MSG&) { return false; }

  protected:
    TWin32Window() = default;
    virtual ~TWin32Window();
    // Creates the window, with this object behind it; throws EPlatformError with the system's
    // reason when it cannot. `what` names it in that message.
    void Create(DWORD exStyle, const wchar_t* className, DWORD style, HWND parent,
                const char* what);
    void Destroy();
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    friend void RegisterWindowClasses(HINSTANCE instance);

    HWND window_ = nullptr;
};

// A form's window. Its layout is given in pixels at 96 dots per inch and scaled by the density
// of the monitor the window is on over 96, as it is built and again whenever that density
// changes (WM_DPICHANGED); its font is made for that density too. Where a button's text needs
// more room than the layout gives it, the buttons and the window are widened by what it needs.
class TFormNative final : public TWin32Window {
  public:
    explicit TFormNative(TForm& form);
    ~TFormNative() override;

    bool PreviewKey(const MSG& message) override;

    HFONT Font() const { return font_; }
    // The dots per inch the window is laid out for.
    UINT Dpi() const { return dpi_; }
    // Places a control of this window at its bounds, scaled, and again whenever the scale
    // changes; one that `fitsText` is widened to hold its text.
    void Place(HWND control, TBounds bounds, bool fitsText = false);
    // Lays the window and its controls out again, as a control's text changed.
    void LayOut();
    // The control the keyboard focus goes to whenever the window becomes active.
    void SetFocusControl(HWND control);
    HWND FocusControl() const { return focusControl_; }
    // The control ID for a new button of this window: its clicks go to `button`.
    int AddButton(TButton& button);

  private:
    friend class TForm;  // its layout and font are the form's

    struct TPlaced {
        HWND control;
        TBounds bounds;
        bool fitsText;
    };

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Scaled(int designPixels, UINT dpi) const;
    int Scaled(int designPixels) const { return Scaled(designPixels, dpi_); }
    // The form's font at `dpi`; null where the system cannot make it.
    HFONT MakeFont(UINT dpi) const;
    // How much wider than the layout scaled to `dpi` the widest text needs its control to be,
    // in `font`.
    int Widening(HFONT font, UINT dpi) const;
    // The window's outer size for the layout at `dpi`, widened by `widening`.
    SIZE WindowSize(UINT dpi, int widening) const;
    void UseFont(HFONT font);
    void SizeWindow();
    void PlaceControls() const;
    void Move(const TPlaced& placed) const;

    TForm& form_;
    UINT dpi_ = 96;
    std::wstring fontName_;
    int fontPoints_ = 0;
    HFONT font_ = nullptr;
    int widening_ = 0;  // of the buttons and the window, in pixels
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::vector<TPlaced> placed_;
    std::vector<TButton*> buttons_;  // by control ID, from 1
    HWND focusControl_ = nullptr;
};

// A standard BUTTON in a form's window; the form passes its clicks on by its control ID.
class TButtonNative {
  public:
    TButtonNative(TButton& button, TFormNative& window);
    ~TButtonNative();
    TButtonNative(const TButtonNative&) = delete;
    TButtonNative& operator=(const TButtonNative&) = delete;

    HWND Handle() const { return window_; }
    TFormNative& Owner() const { return owner_; }

  private:
    TFormNative& owner_;
    HWND window_ = nullptr;
};

// Keeps the last bitmap handed to it as a 24-bit picture and paints it stretched over the
// control, every pixel repeated, never smoothed.
class TImageNative final : public TWin32Window {
  public:
    explicit TImageNative(TFormNative& window);

    void SetPicture(const TBitmap& bitmap);
    TFormNative& Owner() const { return owner_; }
    // Paints the control into `dc` as WM_PAINT does.
    void Paint(HDC dc) const;

  private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    TFormNative& owner_;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;  // a 24-bit DIB's rows, top row first
};

// The window classes of the form and the picture control, registered once; throws
// EPlatformError with the system's reason when they cannot be.
inline constexpr wchar_t kFormClass[] = L"TolmoForm";
inline constexpr wchar_t kPictureClass[] = L"TolmoPicture";
void RegisterWindowClasses(HINSTANCE instance);

// Throws EPlatformError: `what` went wrong, with the system's reason for the last error.
[[noreturn]] void ThrowSystemError(const std::string& what);

// A key message as the form sees it: its virtual key, the modifiers held as it was sent, and
// whether the keyboard's auto-repeat sent it.
TKeyStroke KeyStrokeOf(const MSG& message);

}  // namespace tolmo
