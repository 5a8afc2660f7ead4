#include "base/system_text.h"
#include "bitmap/errors.h"
#include "platform/win32/native.h"
// After windows.h, which it builds on.
#include <commctrl.h>

namespace tolmo {
namespace {

constexpr int kIconResource = 1;
// The window property that holds the object behind a window of this platform's own classes.
constexpr wchar_t kObjectProperty[] = L"TolmoObject";

}  // namespace

void ThrowSystemError(const std::string& what) {
    throw EPlatformError(what + ". " + SystemErrorText(GetLastError()));
}

void RegisterWindowClasses(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    // The common controls of the manifest's version 6, with the system's visual styles.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = TWin32Window::WindowProc;
    form.hInstance = instance;
    form.hIcon = static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = kFormClass;
    WNDCLASSEXW picture = form;
    picture.hIcon = picture.hIconSm = nullptr;
    picture.hbrBackground = nullptr;  // every paint covers the whole control
    picture.lpszClassName = kPictureClass;
    if (RegisterClassExW(&form) == 0 || RegisterClassExW(&picture) == 0) {
        ThrowSystemError("Cannot register the window classes");
    }
    registered = true;
}

TWin32Window::~TWin32Window() { Destroy(); }

void TWin32Window::Create(DWORD exStyle, const wchar_t* className, DWORD style, HWND parent,
                          const char* what) {
    HINSTANCE instance = Win32Application().instance;
    RegisterWindowClasses(instance);
    // A child window takes no default place or size: it is placed later.
    CreateWindowExW(exStyle, className, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, parent, nullptr, instance, this);
    if (window_ == nullptr) ThrowSystemError(std::string("Cannot create ") + what);
}

void TWin32Window::Destroy() {
    if (window_ != nullptr) DestroyWindow(window_);
}

TWin32Window* TWin32Window::Of(HWND window) {
    return window != nullptr ? static_cast<TWin32Window*>(GetPropW(window, kObjectProperty))
                             : nullptr;
}

LRESULT TWin32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK TWin32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // Handed over as CreateWindowEx's last argument; known before it returns the window.
        auto* self =
            static_cast<TWin32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetPropW(window, kObjectProperty, self);
    }
    TWin32Window* self = Of(window);
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropW(window, kObjectProperty);
        self->window_ = nullptr;
    }
    return result;
}

}  // namespace tolmo
