#include <algorithm>

#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {
namespace {

constexpr UINT kDesignDpi = 96;  // the dots per inch the layout is given at
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;  // its own taskbar button
// The room a button keeps on each side of its text, for its edge and its focus rectangle, in
// pixels at 96 dots per inch.
constexpr int kTextMargin = 8;

// What Windows 10 (1607) and later have for windows on monitors of different densities, found
// as the program runs, so that it still starts on Vista, 7 and 8, which lack them and where
// every window has the system's density.
struct TPerMonitorDpi {
    UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <class Function>
void Find(HMODULE library, const char* name, Function& function) {
    // Through void (*)(), the one function pointer type that any other is cast to and from.
    function =
        reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

const TPerMonitorDpi& PerMonitorDpi() {
    static const TPerMonitorDpi functions = [] {
        TPerMonitorDpi found;
        HMODULE user = GetModuleHandleW(L"user32.dll");
        Find(user, "GetDpiForWindow", found.dpiForWindow);
        Find(user, "AdjustWindowRectExForDpi", found.adjustWindowRectExForDpi);
        return found;
    }();
    return functions;
}

// The dots per inch of the monitor `window` is on; the system's, where Windows knows only that.
UINT DpiOf(HWND window) {
    if (PerMonitorDpi().dpiForWindow != nullptr) return PerMonitorDpi().dpiForWindow(window);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

// The width of `control`'s text in `font`, or in the system's font where that is null.
int TextWidth(HWND control, HFONT font) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = font != nullptr ? SelectObject(screen, font) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.c_str(), length, &extent);
    if (previous != nullptr) SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

}  // namespace

TFormNative::TFormNative(TForm& form) : form_(form) {
    Create(kFormExStyle, kFormClass, kFormStyle, nullptr, "the window");
    // Laid out for the monitor it opens on.
    dpi_ = DpiOf(Handle());
}

TFormNative::~TFormNative() {
    Destroy();  // before the font it shows
    if (font_ != nullptr) DeleteObject(font_);
}

LRESULT TFormNative::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND: {
            const auto id = static_cast<std::size_t>(LOWORD(wParam));
            if (HIWORD(wParam) == BN_CLICKED && id >= 1 && id <= buttons_.size()) {
                buttons_[id - 1]->Click();
                return 0;
            }
            break;
        }
        case WM_SETFOCUS:
            // Whenever the window becomes active, the focus goes back to its control.
            if (focusControl_ != nullptr && IsWindow(focusControl_)) SetFocus(focusControl_);
            return 0;
        case WM_GETDPISCALEDSIZE: {
            // The size Windows then suggests with WM_DPICHANGED: the layout at the new density,
            // widened as its font there needs.
            const auto dpi = static_cast<UINT>(wParam);
            HFONT font = MakeFont(dpi);
            *reinterpret_cast<SIZE*>(lParam) =
                WindowSize(dpi, Widening(font != nullptr ? font : font_, dpi));
            if (font != nullptr) DeleteObject(font);
            return TRUE;
        }
        case WM_DPICHANGED: {
            // The window's monitor changed its density, or the window went to another monitor.
            dpi_ = HIWORD(wParam);
            if (HFONT font = MakeFont(dpi_)) UseFont(font);
            widening_ = Widening(font_, dpi_);
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(Handle(), nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            PlaceControls();
            return 0;
        }
        case WM_CLOSE:
            if (form_.CloseAllowed()) DestroyWindow(Handle());
            return 0;
        case WM_DESTROY:
            // Closing the main window ends the application's event loop.
            if (Application->MainForm() == &form_) PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return TWin32Window::OnMessage(message, wParam, lParam);
}

TKeyStroke KeyStrokeOf(const MSG& message) {
    auto held = [](int key) { return GetKeyState(key) < 0; };
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    // Bit 30 of a key-down: the key was down already, so the keyboard repeats it.
    const bool repeat = down && (message.lParam & (1L << 30)) != 0;
    return {static_cast<TKey>(message.wParam),
            {.Shift = held(VK_SHIFT), .Ctrl = held(VK_CONTROL), .Alt = held(VK_MENU)},
            down,
            repeat};
}

bool TFormNative::PreviewKey(const MSG& message) {
    return form_.OfferKey(KeyStrokeOf(message), message.hwnd != Handle());
}

int TFormNative::AddButton(TButton& button) {
    buttons_.push_back(&button);
    return static_cast<int>(buttons_.size());
}

int TFormNative::Scaled(int designPixels, UINT dpi) const {
    return MulDiv(designPixels, static_cast<int>(dpi), kDesignDpi);
}

HFONT TFormNative::MakeFont(UINT dpi) const {
    if (fontName_.empty()) return nullptr;
    return CreateFontW(-MulDiv(fontPoints_, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, fontName_.c_str());
}

void TFormNative::UseFont(HFONT font) {
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const TPlaced& placed : placed_) {
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
}

int TFormNative::Widening(HFONT font, UINT dpi) const {
    int widening = 0;
    for (const TPlaced& placed : placed_) {
        if (!placed.fitsText) continue;
        const int needed = TextWidth(placed.control, font) + 2 * Scaled(kTextMargin, dpi);
        widening = std::max(widening, needed - Scaled(placed.bounds.Width, dpi));
    }
    return widening;
}

SIZE TFormNative::WindowSize(UINT dpi, int widening) const {
    RECT frame{0, 0, Scaled(clientWidth_, dpi) + widening, Scaled(clientHeight_, dpi)};
    if (PerMonitorDpi().adjustWindowRectExForDpi != nullptr) {
        PerMonitorDpi().adjustWindowRectExForDpi(&frame, kFormStyle, FALSE, kFormExStyle, dpi);
    } else {
        AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    }
    return {frame.right - frame.left, frame.bottom - frame.top};
}

void TFormNative::Place(HWND control, TBounds bounds, bool fitsText) {
    bool known = false;
    for (TPlaced& placed : placed_) {
        if (placed.control == control) {
            placed.bounds = bounds;
            placed.fitsText = fitsText;
            known = true;
        }
    }
    if (!known) {
        placed_.push_back({control, bounds, fitsText});
        if (font_ != nullptr) {
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
    }
    LayOut();
}

void TFormNative::LayOut() {
    widening_ = Widening(font_, dpi_);
    SizeWindow();
    PlaceControls();
}

void TFormNative::SizeWindow() {
    const SIZE size = WindowSize(dpi_, widening_);
    SetWindowPos(Handle(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormNative::PlaceControls() const {
    for (const TPlaced& placed : placed_) Move(placed);
}

void TFormNative::Move(const TPlaced& placed) const {
    const TBounds& b = placed.bounds;
    const int width = Scaled(b.Width) + (placed.fitsText ? widening_ : 0);
    MoveWindow(placed.control, Scaled(b.Left), Scaled(b.Top), width, Scaled(b.Height), TRUE);
}

void TFormNative::SetFocusControl(HWND control) {
    focusControl_ = control;
    if (GetActiveWindow() == Handle()) SetFocus(control);
}

TForm::TForm() : native_(std::make_unique<TFormNative>(*this)) {}
TForm::~TForm() = default;

void TForm::SetCaption(const std::string& caption) {
    SetWindowTextW(native_->Handle(), WideFromUtf8(caption).c_str());
}

void TForm::SetClientSize(int width, int height) {
    native_->clientWidth_ = width;
    native_->clientHeight_ = height;
    native_->LayOut();
}

void TForm::SetFont(const std::string& name, int points) {
    TFormNative& window = *native_;
    window.fontName_ = WideFromUtf8(name);
    window.fontPoints_ = points;
    HFONT font = window.MakeFont(window.dpi_);
    if (font == nullptr) return;  // the system's font stays
    window.UseFont(font);
    window.LayOut();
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
