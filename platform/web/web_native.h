#pragma once

// The platform in the browser, on Emscripten and the page's DOM: the form is a block of the
// page, START a <button>, the picture a <canvas>, the error box a modal <dialog>. The DOM
// work is JavaScript (dom.js), which also listens to the page and hands each key and click
// to this folder's C++ (tolmo_web_key, tolmo_web_click); the C++ keeps the event queue and the
// frame.
//
// One C++ call stack runs everything, from main() through the event loop to the form's
// handlers. The pause and the waits for an event or for the box to close hand the page back
// to the browser (ASYNCIFY), which runs its events meanwhile; what the page hands over is only
// queued, and the loop hands it to the form, in order.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/application.h"

namespace tolmo {

class TApplicationNative {
  public:
    TApplicationNative();
    ~TApplicationNative();
    TApplicationNative(const TApplicationNative&) = delete;
    TApplicationNative& operator=(const TApplicationNative&) = delete;

    // A key, and where the focus was: in the form numbered `form`, on one of its controls or
    // not, or on no element (0).
    struct TEvent {
        TKeyStroke stroke;
        int form = 0;
        bool forControl = false;
        TButtonNative* button = nullptr;  // a click on it; otherwise a key
    };
    // What the page handed over, for the loop; a new one wakes the loop.
    void Queue(const TEvent& event);
    void Dispatch(const TEvent& event);

    // A number for the next element, which names it in the page (id "tolmo-N").
    int NewElementId() { return ++lastElementId_; }

    std::deque<TEvent> events;
    std::vector<TFormNative*> forms;
    std::vector<TButtonNative*> buttons;
    std::vector<TImageNative*> toPaint;  // at the next dispatch

  private:
    int lastElementId_ = 0;
};

// A block of the page, the size of the client area, in the button-face colour.
class TFormNative {
  public:
    explicit TFormNative(TForm& owner);
    ~TFormNative();
    TFormNative(const TFormNative&) = delete;
    TFormNative& operator=(const TFormNative&) = delete;

    TForm& form;
    const int id;
    bool visible = false;
};

class TButtonNative {
  public:
    TButtonNative(TButton& owner, const TFormNative& window);
    ~TButtonNative();
    TButtonNative(const TButtonNative&) = delete;
    TButtonNative& operator=(const TButtonNative&) = delete;

    TButton& button;
    const int id;
    bool down = false;
};

// Keeps the last frame as RGBA pixels and hands it to the canvas at the next dispatch, which
// holds it at its own size and which the page's style stretches over the picture, every pixel
// repeated and never smoothed.
class TImageNative {
  public:
    explicit TImageNative(const TFormNative& window);
    ~TImageNative();
    TImageNative(const TImageNative&) = delete;
    TImageNative& operator=(const TImageNative&) = delete;

    void Paint() const;

    const int id;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

}  // namespace tolmo
