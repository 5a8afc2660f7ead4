#include "base/platform_error.h"
#include "base/system_text.h"
#include "platform/win32/win32_native.h"
// After windows.h, which it builds on.
#include <commctrl.h>

namespace tolmo {
namespace {

constexpr int kIconResource = 1;
// The object behind a window of this platform's own classes sits in the window's extra bytes,
// which those classes reserve. Reading them asks nothing of the system beyond this process,
// as a window property would on Wine, for every message.
constexpr int kObjectSlot = 0;
ATOM formClass = 0;
ATOM pictureClass = 0;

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
    form.cbWndExtra = sizeof(TWin32Window*);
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
    // A device context of its own, kept between paints: it paints twenty times a second. All
    // of it painted again when its size changes, not only what the change uncovered, which
    // would leave the old picture in a corner of the new one.
    picture.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    picture.lpszClassName = kPictureClass;
    formClass = RegisterClassExW(&form);
    pictureClass = formClass != 0 ? RegisterClassExW(&picture) : 0;
    if (pictureClass == 0) ThrowSystemError("Cannot register the window classes");
    registered = true;
}

TWin32Window::~TWin32Window() { Destroy(); }

void TWin32Window::Create(DWORD exStyle, const wchar_t* className, DWORD style, HWND parent,
                          const char* what) {
    HINSTANCE instance = Application->Native().instance;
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
    if (window == nullptr) return nullptr;
    const auto windowClass = static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM));
    if (windowClass == 0 || (windowClass != formClass && windowClass != pictureClass)) {
        return nullptr;
    }
    return reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(window, kObjectSlot));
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
        SetWindowLongPtrW(window, kObjectSlot, reinterpret_cast<LONG_PTR>(self));
    }
    TWin32Window* self = Of(window);
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, kObjectSlot, 0);
        self->window_ = nullptr;
    }
    return result;
}

}  // namespace tolmo
