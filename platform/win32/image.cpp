/*
 * Keeps a copy of the last picture as 24-bit DIB rows and paints it over a child window of the
 * form. SetPicture only stores the pixels and marks the window for painting; the drawing happens
 * when WM_PAINT or WM_PRINTCLIENT arrives. Both go through Paint, which reads the client size
 * afresh, so a resized control needs no new picture.
 */
#include <cstring>

#include "platform/win32/win32_native.h"

namespace tolmo {

TImageNative::TImageNative(TFormNative& window) : owner_(window) {
    Create(0, kPictureClass, WS_CHILD | WS_VISIBLE, window.Handle(), "the picture");
}

void TImageNative::SetPicture(const TBitmap& bitmap) {
    width_ = bitmap.KeptWidth();
    height_ = bitmap.KeptHeight();
    // The bitmap's own rows, blue, green, red, each padded to whole 32-bit words as a DIB's.
    stride_ = static_cast<std::size_t>(BmpRowStride(static_cast<std::uint64_t>(width_), 24));
    pixels_.resize(stride_ * static_cast<std::size_t>(height_));
    // Only the pixels are copied, not the padding: a row 5 pixels wide has 15 bytes in a stride of
    // 16.
    const auto rowBytes = static_cast<std::size_t>(width_) * 3;
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&pixels_[stride_ * static_cast<std::size_t>(y)], bitmap.ScanLine(y), rowBytes);
    }
    // Only asks for a paint: pictures set before the next WM_PAINT replace each other, and just
    // the last is shown.
    InvalidateRect(Handle(), nullptr, FALSE);
}

void TImageNative::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(Handle(), &client);
    if (pixels_.empty()) {  // the window's colour until the first picture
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

LRESULT TImageNative::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint covers it all
        case WM_PAINT: {
            // BeginPaint also marks the window as painted; without it Windows would keep sending
            // WM_PAINT.
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(Handle(), &paint);
            Paint(dc);
            EndPaint(Handle(), &paint);
            return 0;
        }
        // The sender supplies the device context in wParam, so BeginPaint has no part here.
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return TWin32Window::OnMessage(message, wParam, lParam);
    }
}

TImage::TImage(TForm& owner) : native_(std::make_unique<TImageNative>(owner.Native())) {}
TImage::~TImage() = default;
void TImage::SetBounds(TBounds bounds) { native_->Owner().Place(native_->Handle(), bounds); }
void TImage::SetPicture(const TBitmap& bitmap) { native_->SetPicture(bitmap); }

}  // namespace tolmo
