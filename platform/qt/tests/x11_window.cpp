// What the end-to-end test asks of an X11 window, as a window manager or a taskbar would:
//   tolmo_x11_window close WINDOW-ID       sends WM_DELETE_WINDOW, as a close button does
//   tolmo_x11_window icon-width WINDOW-ID  prints the width of the largest picture in the
//                                          window's _NET_WM_ICON, or 0 when it has none

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

unsigned long LargestIconWidth(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long largest = 0;
    // Width, height, then width x height pixels, for each picture in turn.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                           1L << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count; at += 2 + values[at] * values[at + 1]) {
            if (values[at] > largest) largest = values[at];
        }
    }
    if (data != nullptr) XFree(data);
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool iconWidth = argc == 3 && std::strcmp(argv[1], "icon-width") == 0;
    if (!close && !iconWidth) {
        std::fprintf(stderr, "usage: %s close|icon-width WINDOW-ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    if (close) {
        Close(display, window);
    } else {
        std::printf("%lu\n", LargestIconWidth(display, window));
    }
    XCloseDisplay(display);
    return 0;
}
