#include "platform/win32/native.h"
// After windows.h, which it builds on.
#include <commctrl.h>

#include "bitmap/byte_source.h"

namespace tolmo {
namespace {

constexpr int kDesignTextHeight = 13;  // the form's text height at 96 dots per inch
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;  // its own taskbar button
constexpr int kIconResource = 1;

// The modifiers held as the key message being dispatched was sent, and whether it is one the
// keyboard's auto-repeat sent.
TShiftState ShiftNow() {
    auto held = [](int key) { return GetKeyState(key) < 0; };
    return {.Shift = held(VK_SHIFT), .Ctrl = held(VK_CONTROL), .Alt = held(VK_MENU)};
}

bool IsRepeat(const MSG& message) {
    // Bit 30 of a key-down: the key was down already, so the keyboard repeats it.
    return (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
           (message.lParam & (1L << 30)) != 0;
}

}  // namespace

void RegisterWindowClasses(HINSTANCE instance) {
    static const bool registered = [instance] {
        // The common controls of the manifest's version 6, with the system's visual styles.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW form{};
        form.cbSize = sizeof form;
        form.lpfnWndProc = TFormNative::WindowProc;
        form.hInstance = instance;
        form.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                   IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                     IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), 0));
        form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        form.lpszClassName = kFormClass;
        WNDCLASSEXW picture = form;
        picture.hIcon = picture.hIconSm = nullptr;
        picture.hbrBackground = nullptr;  // every paint covers the whole control
        picture.lpfnWndProc = TImageNative::WindowProc;
        picture.lpszClassName = kPictureClass;
        return RegisterClassExW(&form) != 0 && RegisterClassExW(&picture) != 0;
    }();
    (void)registered;
}

TFormNative::TFormNative(TForm& form) : form_(form) {
    HINSTANCE instance = Application->Native().instance;
    RegisterWindowClasses(instance);
    window_ =
        CreateWindowExW(kFormExStyle, kFormClass, L"", kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the window. " + SystemErrorText(GetLastError()));
    }
}

TFormNative::~TFormNative() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (font_ != nullptr) DeleteObject(font_);
}

TFormNative* TFormNative::Of(HWND window) {
    wchar_t name[16] = {};
    if (window == nullptr || GetClassNameW(window, name, 16) == 0 ||
        std::wstring_view(name) != kFormClass ||
        GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        return nullptr;
    }
    return reinterpret_cast<TFormNative*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK TFormNative::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TFormNative* self = NativeOfWindow<TFormNative>(window, message, lParam);
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCCREATE) self->window_ = window;  // before CreateWindowEx returns it
    return self->OnMessage(message, wParam, lParam);
}

LRESULT TFormNative::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                if (TButton* button = TButtonNative::Of(reinterpret_cast<HWND>(lParam))) {
                    button->Click();
                }
                return 0;
            }
            break;
        case WM_SETFOCUS:
            // Whenever the window becomes active, the focus goes back to its control.
            if (focusControl_ != nullptr && IsWindow(focusControl_)) SetFocus(focusControl_);
            return 0;
        case WM_CLOSE: {
            bool close = true;
            Application->Guard([&] { close = form_.CloseQuery(); });
            if (close) DestroyWindow(window_);
            return 0;
        }
        case WM_DESTROY:
            // Closing the main window ends the application's event loop.
            if (Application->MainForm() == &form_) PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            HWND window = window_;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

bool TFormNative::PreviewKey(const MSG& message) {
    if (message.hwnd != window_ && !form_.KeyPreview) return false;
    const auto key = static_cast<TKey>(message.wParam);
    const TShiftState shift = ShiftNow();
    const bool repeat = IsRepeat(message);
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    bool taken = false;
    Application->Guard([&] {
        taken = down ? form_.KeyDown(key, shift, repeat) : form_.KeyUp(key, shift, repeat);
    });
    return taken;
}

int TFormNative::Scaled(int designPixels) const {
    return MulDiv(designPixels, textHeight_, kDesignTextHeight);
}
int TFormNative::Unscaled(int pixels) const {
    return MulDiv(pixels, kDesignTextHeight, textHeight_);
}

void TFormNative::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    ApplyLayout();
}

void TFormNative::SetFont(const std::wstring& name, int points) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT font = CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str());
    if (font == nullptr) {
        ReleaseDC(nullptr, screen);
        return;  // the system's font stays
    }
    HGDIOBJ previous = SelectObject(screen, font);
    SIZE digit{};
    GetTextExtentPoint32W(screen, L"0", 1, &digit);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
    if (digit.cy > 0) textHeight_ = digit.cy;
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (const TPlaced& placed : placed_) {
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    ApplyLayout();
}

void TFormNative::Place(HWND control, TBounds bounds) {
    bool known = false;
    for (TPlaced& placed : placed_) {
        if (placed.control == control) {
            placed.bounds = bounds;
            known = true;
        }
    }
    if (!known) {
        placed_.push_back({control, bounds});
        if (font_ != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
    }
    Move(control, bounds);
}

void TFormNative::Move(HWND control, TBounds bounds) const {
    MoveWindow(control, Scaled(bounds.Left), Scaled(bounds.Top), Scaled(bounds.Width),
               Scaled(bounds.Height), TRUE);
}

TBounds TFormNative::BoundsOf(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&r), 2);
    return {Unscaled(r.left), Unscaled(r.top), Unscaled(r.right - r.left),
            Unscaled(r.bottom - r.top)};
}

void TFormNative::ApplyLayout() {
    RECT frame{0, 0, Scaled(clientWidth_), Scaled(clientHeight_)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const TPlaced& placed : placed_) Move(placed.control, placed.bounds);
}

void TFormNative::SetFocusControl(HWND control) {
    focusControl_ = control;
    if (GetActiveWindow() == window_) SetFocus(control);
}

TForm::TForm() : native_(std::make_unique<TFormNative>(*this)) {}
TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(native_->Handle(), WideFromUtf8(caption).c_str());
}
void TForm::SetClientSize(int width, int height) { native_->SetClientSize(width, height); }
void TForm::SetFont(const std::string& name, int points) {
    native_->SetFont(WideFromUtf8(name), points);
}
void TForm::Show() {
    // The first show follows how the program was started: maximised, minimised or normal.
    ShowWindow(native_->Handle(), SW_SHOWDEFAULT);
    UpdateWindow(native_->Handle());
}
bool TForm::Visible() const {
    return native_->Handle() != nullptr && IsWindowVisible(native_->Handle());
}
void TForm::Close() {
    if (native_->Handle() != nullptr) SendMessageW(native_->Handle(), WM_CLOSE, 0, 0);
}

}  // namespace tolmo
