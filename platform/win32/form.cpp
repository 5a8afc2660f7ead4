#include "base/system_text.h"
#include "platform/win32/win32_native.h"

namespace tolmo {
namespace {

constexpr int kDesignTextHeight = 13;  // the form's text height at 96 dots per inch
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;  // its own taskbar button

}  // namespace

TWin32Form::TWin32Form(TForm& form) : form_(form) {
    Create(kFormExStyle, kFormClass, kFormStyle, nullptr, "the window");
}

TWin32Form::~TWin32Form() {
    Destroy();  // before the font it shows
    if (font_ != nullptr) DeleteObject(font_);
}

LRESULT TWin32Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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

bool TWin32Form::PreviewKey(const MSG& message) {
    return form_.OfferKey(KeyStrokeOf(message), message.hwnd != Handle());
}

int TWin32Form::AddButton(TButton& button) {
    buttons_.push_back(&button);
    return static_cast<int>(buttons_.size());
}

int TWin32Form::Scaled(int designPixels) const {
    return MulDiv(designPixels, textHeight_, kDesignTextHeight);
}
int TWin32Form::Unscaled(int pixels) const {
    return MulDiv(pixels, kDesignTextHeight, textHeight_);
}

void TWin32Form::SetCaption(const std::string& caption) {
    SetWindowTextW(Handle(), WideFromUtf8(caption).c_str());
}

void TWin32Form::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    ApplyLayout();
}

void TWin32Form::SetFont(const std::string& name, int points) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT font =
        CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, WideFromUtf8(name).c_str());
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
    SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (const TPlaced& placed : placed_) {
        SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    ApplyLayout();
}

void TWin32Form::Show() {
    // The first show follows how the program was started: maximised, minimised or normal.
    ShowWindow(Handle(), SW_SHOWDEFAULT);
    UpdateWindow(Handle());
}

bool TWin32Form::Visible() const { return Handle() != nullptr && IsWindowVisible(Handle()); }

void TWin32Form::Close() {
    if (Handle() != nullptr) SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TWin32Form::Place(HWND control, TBounds bounds) {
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

void TWin32Form::Move(HWND control, TBounds bounds) const {
    MoveWindow(control, Scaled(bounds.Left), Scaled(bounds.Top), Scaled(bounds.Width),
               Scaled(bounds.Height), TRUE);
}

TBounds TWin32Form::BoundsOf(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, Handle(), reinterpret_cast<POINT*>(&r), 2);
    return {Unscaled(r.left), Unscaled(r.top), Unscaled(r.right - r.left),
            Unscaled(r.bottom - r.top)};
}

void TWin32Form::ApplyLayout() {
    RECT frame{0, 0, Scaled(clientWidth_), Scaled(clientHeight_)};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const TPlaced& placed : placed_) Move(placed.control, placed.bounds);
}

void TWin32Form::SetFocusControl(HWND control) {
    focusControl_ = control;
    if (GetActiveWindow() == Handle()) SetFocus(control);
}

}  // namespace tolmo
