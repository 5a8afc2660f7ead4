// The least a Win32 program can do to show the animation: the frames worked out beforehand,
// one after another, each after a 50 ms pause in which the window's events are dispatched. A
// frame is shown as any window shows what it holds: the window is marked for repainting, and
// its WM_PAINT stretches the frame over it with StretchDIBits. (Drawing straight into the
// window instead would be lost whenever the window is covered and uncovered.) tolmo.exe's
// cost per frame is measured against it.
//   tolmo_win32_minimal.exe   (in a folder that holds t128_1.bmp)

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <vector>

#include "testing/plain_shading.h"

namespace {

using tolmo::kMapSize;

bool quit = false;
const std::uint8_t* shown = nullptr;  // the frame on show, a 24-bit DIB's rows
BITMAPINFO info{};

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (shown != nullptr) {
                SetStretchBltMode(dc, COLORONCOLOR);
                StretchDIBits(dc, 0, 0, 2 * kMapSize, 2 * kMapSize, 0, 0, kMapSize, kMapSize, shown,
                              &info, DIB_RGB_COLORS, SRCCOPY);
            }
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            quit = true;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int main() {
    std::vector<std::vector<std::uint8_t>> frames;
    for (const auto& frame : tolmo::fixtures::PlainFrames("t128_1.bmp", 200)) {
        frames.emplace_back(frame.bytes.begin(), frame.bytes.end());  // rows of 384 bytes
    }
    info.bmiHeader = {sizeof info.bmiHeader, kMapSize, -kMapSize, 1, 24, BI_RGB, 0, 0, 0, 0, 0};

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"Minimal";
    RegisterClassW(&windowClass);
    RECT frame{0, 0, 2 * kMapSize, 2 * kMapSize};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(L"Minimal", L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);

    for (std::size_t next = 0; !quit; next = (next + 1) % frames.size()) {
        Sleep(50);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        shown = frames[next].data();
        InvalidateRect(window, nullptr, FALSE);
    }
    return 0;
}
