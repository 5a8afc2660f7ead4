// A plain Win32 program doing what tolmo.exe does while it animates, for the benchmarks to
// hold its cost against: a window with a START button and a 256 x 256 child picture window,
// which shows a new 128 x 128 frame after every pause that peer.relief gives, shaded by the
// peers' plain kernel into a DIB that its WM_PAINT stretches twice with StretchDIBits. It
// animates as soon as it is shown.
//   tolmo_win32_peer.exe [--precomputed]   in a folder that holds peer.relief
// With --precomputed it shades 200 frames before it shows the window and then shows those
// over and over: the least a Win32 program can do to show the animation, a floor.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/peer_kernel.h"

namespace {

using peer::kSide;
using TPixels = std::vector<std::uint8_t>;  // a 24-bit DIB's rows, top row first

bool quit = false;
const TPixels* shown = nullptr;
BITMAPINFO info{};

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (shown != nullptr) {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 0, 2 * kSide, 2 * kSide, 0, 0, kSide, kSide, shown->data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        quit = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ShadeInto(TPixels& pixels, const peer::TRelief& relief, const peer::TLight& light) {
    peer::Shade(relief, light, [&pixels](int x, int y, std::uint8_t grey) {
        std::memset(&pixels[static_cast<std::size_t>((y * kSide + x) * 3)], grey, 3);
    });
}

HWND Window(const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
            int height, HWND parent) {
    return CreateWindowExW(0, className, text, style, x, y, width, height, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    peer::TRelief relief;
    if (!peer::ReadRelief("peer.relief", relief)) return 1;
    const bool precomputed = argc > 1 && std::strcmp(argv[1], "--precomputed") == 0;
    info.bmiHeader = {sizeof info.bmiHeader, kSide, -kSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};

    // The first frame's ring, in the DIB's blue, green, red order.
    TPixels frame(relief.frame.size());
    for (std::size_t p = 0; p < frame.size(); p += 3) {
        frame[p] = relief.frame[p + 2];
        frame[p + 1] = relief.frame[p + 1];
        frame[p + 2] = relief.frame[p];
    }
    peer::TLight light;
    std::vector<TPixels> frames;
    if (precomputed) {
        for (int i = 0; i < 200; ++i, light.Move()) {
            ShadeInto(frame, relief, light);
            frames.push_back(frame);
        }
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"PeerForm";
    RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = PictureProc;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = L"PeerPicture";
    RegisterClassW(&windowClass);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT bounds{0, 0, 341, 258};
    AdjustWindowRect(&bounds, style, FALSE);
    HWND form = Window(L"PeerForm", L"Peer", style, CW_USEDEFAULT, CW_USEDEFAULT,
                       bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr);
    HWND picture =
        Window(L"PeerPicture", L"", WS_CHILD | WS_VISIBLE, 0, 0, 2 * kSide, 2 * kSide, form);
    HWND start = Window(L"BUTTON", L"START", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        262, 8, 75, 25, form);
    SendMessageW(start, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    ShowWindow(form, SW_SHOW);
    SetFocus(start);

    for (std::size_t next = 0; !quit; ++next) {
        Sleep(relief.pauseMs);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (precomputed) {
            shown = &frames[next % frames.size()];
        } else {
            ShadeInto(frame, relief, light);
            light.Move();
            shown = &frame;
        }
        InvalidateRect(picture, nullptr, FALSE);
    }
    return 0;
}
