#include <cstring>

#include "bitmap/byte_source.h"
#include "platform/win32/native.h"

namespace tolmo {

TImageNative::TImageNative(TFormNative& window) : owner_(window) {
    window_ = CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                              window.Handle(), nullptr, Application->Native().instance, this);
    if (window_ == nullptr) {
        throw std::runtime_error("Cannot create the picture. " + SystemErrorText(GetLastError()));
    }
}

TImageNative::~TImageNative() {
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TImageNative::SetPicture(const TBitmap& bitmap) {
    width_ = bitmap.KeptWidth();
    height_ = bitmap.KeptHeight();
    // The bitmap's own rows, blue, green, red, each padded to whole 32-bit words as a DIB's.
    stride_ = static_cast<std::size_t>(BmpRowStride(static_cast<std::uint64_t>(width_), 24));
    pixels_.resize(stride_ * static_cast<std::size_t>(height_));
    const auto rowBytes = static_cast<std::size_t>(width_) * 3;
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&pixels_[stride_ * static_cast<std::size_t>(y)], bitmap.ScanLine(y), rowBytes);
    }
    InvalidateRect(window_, nullptr, FALSE);
}

void TImageNative::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(window_, &client);
    if (!HasPicture()) {  // the window's colour until the first picture
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Stretched over the control, every pixel repeated, never smoothed.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, width_, height_, pixels_.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK TImageNative::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TImageNative* self = NativeOfWindow<TImageNative>(window, message, lParam);
    if (self != nullptr) {
        if (message == WM_NCCREATE) self->window_ = window;  // before CreateWindowEx returns it
        switch (message) {
            case WM_ERASEBKGND:
                return 1;  // the paint covers it all
            case WM_PAINT: {
                PAINTSTRUCT paint{};
                HDC dc = BeginPaint(window, &paint);
                self->Paint(dc);
                EndPaint(window, &paint);
                return 0;
            }
            case WM_PRINTCLIENT:
                self->Paint(reinterpret_cast<HDC>(wParam));
                return 0;
            default:
                break;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TImage::TImage(TForm& owner) : native_(std::make_unique<TImageNative>(owner.Native())) {}
TImage::~TImage() = default;

void TImage::SetBounds(TBounds bounds) { native_->Window().Place(native_->Handle(), bounds); }
TBounds TImage::Bounds() const { return native_->Window().BoundsOf(native_->Handle()); }
void TImage::SetPicture(const TBitmap& bitmap) { native_->SetPicture(bitmap); }
bool TImage::HasPicture() const { return native_->HasPicture(); }

}  // namespace tolmo
