#pragma once

// The platform on the Win32 API: the windows behind the form, its button and its picture
// control. Only this folder and the Windows GUI tests look in here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/windows_api.h"
#include "platform/application.h"
#include "platform/primitives.h"

namespace tolmo {

class TWin32Application final : public TApplicationNative {
  public:
    std::string ProgramFile() const override;
    void Initialize(const std::string&) override {}
    std::unique_ptr<TFormNative> NewForm(TForm& form) override;
    std::unique_ptr<TButtonNative> NewButton(TButton& button, TForm& owner) override;
    std::unique_ptr<TImageNative> NewImage(TForm& owner) override;
    int RunLoop() override;
    void ProcessMessages() override;
    void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }
    void ShowErrorBox(const std::string& title, const std::string& text, TForm* owner) override;
    std::string LowerCase(std::string_view text) const override;

    // The exit code the quit (WM_QUIT) asked for, once the event loop's end has been asked.
    std::optional<int> ExitCode() const { return exitCode_; }

    HINSTANCE instance = GetModuleHandleW(nullptr);

  private:
    std::optional<int> exitCode_;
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
class TWin32Form final : public TFormNative, public TWin32Window {
  public:
    explicit TWin32Form(TForm& form);
    ~TWin32Form() override;

    void SetCaption(const std::string& caption) override;
    void SetClientSize(int width, int height) override;
    void SetFont(const std::string& name, int points) override;
    void Show() override;
    bool Visible() const override;
    void Close() override;
    bool PreviewKey(const MSG& message) override;

    HFONT Font() const { return font_; }
    // The dots per inch the window is laid out for.
    UINT Dpi() const { return dpi_; }
    // Places a control of this window at its bounds, scaled, and again whenever the scale
    // changes; one that `fitsText` is widened to hold its text.
    void Place(HWND control, TBounds bounds, bool fitsText = false);
    TBounds BoundsOf(HWND control) const;
    // Lays the window and its controls out again, as a control's text changed.
    void LayOut();
    // The control the keyboard focus goes to whenever the window becomes active.
    void SetFocusControl(HWND control);
    HWND FocusControl() const { return focusControl_; }
    // The control ID for a new button of this window: its clicks go to `button`.
    int AddButton(TButton& button);

  private:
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
class TWin32Button final : public TButtonNative {
  public:
    TWin32Button(TButton& button, TWin32Form& window);
    ~TWin32Button() override;
    TWin32Button(const TWin32Button&) = delete;
    TWin32Button& operator=(const TWin32Button&) = delete;

    void SetCaption(const std::string& caption) override;
    void SetBounds(TBounds bounds) override { owner_.Place(window_, bounds, true); }
    TBounds Bounds() const override { return owner_.BoundsOf(window_); }
    void SetFocus() override { owner_.SetFocusControl(window_); }
    bool Focused() const override { return GetFocus() == window_; }
    void SetDown(bool down) override;
    bool Down() const override;

    HWND Handle() const { return window_; }

  private:
    TWin32Form& owner_;
    HWND window_ = nullptr;
};

// Keeps the last bitmap handed to it as a 24-bit picture and paints it stretched over the
// control, every pixel repeated, never smoothed.
class TWin32Image final : public TImageNative, public TWin32Window {
  public:
    explicit TWin32Image(TWin32Form& window);

    void SetBounds(TBounds bounds) override { owner_.Place(Handle(), bounds); }
    TBounds Bounds() const override { return owner_.BoundsOf(Handle()); }
    void SetPicture(const TBitmap& bitmap) override;
    bool HasPicture() const override { return !pixels_.empty(); }
    // Paints the control into `dc` as WM_PAINT does.
    void Paint(HDC dc) const;

  private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    TWin32Form& owner_;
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

// The application object and the windows behind a form and its controls.
TWin32Application& Win32Application();
TWin32Form& Win32WindowOf(TForm& form);
TWin32Button& Win32WindowOf(TButton& button);
TWin32Image& Win32WindowOf(TImage& image);

}  // namespace tolmo
