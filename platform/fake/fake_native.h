#pragma once

// A platform with no display, for testing the form in plain C++: the keyboard, the mouse and
// the close button are events posted to a queue that ProcessMessages dispatches, the pause
// only counts, the picture control keeps every picture handed to it, and the error box
// records what it would show. A test reads what the form did from these classes' fields.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "platform/application.h"

namespace tolmo {

namespace fake {

struct TErrorBox {
    std::string title;
    std::string text;
    bool owned = false;  // shown over the main form's window
    int framesWhenShown = 0;
};

}  // namespace fake

class TApplicationNative {
  public:
    explicit TApplicationNative(const char* path) : programPath(path) {}

    std::string programPath;
    std::deque<std::function<void()>> pending;  // events, dispatched in order
    struct TTrigger {
        int frames;
        std::function<void()> action;
    };
    std::vector<TTrigger> triggers;
    std::vector<fake::TErrorBox> boxes;
    int frames = 0;  // pictures handed to the picture controls
    int pauses = 0;
    // The next window to be made fails, as a system out of resources makes it fail.
    bool failNextWindow = false;
};

class TFormNative {
  public:
    // Fails where the application's failNextWindow asks it to.
    TFormNative();

    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string fontName;
    int fontPoints = 0;
    bool visible = false;
};

class TButtonNative {
  public:
    std::string caption;
    TBounds bounds;
    bool focused = false;
    bool down = false;
};

class TImageNative {
  public:
    TBounds bounds;
    std::vector<TBitmap> pictures;  // every picture handed over, in order
};

namespace fake {

// How many pauses an animation may take before the test is taken to hang.
inline constexpr int kMaxPauses = 100000;

// The fake application behind the application object.
TApplicationNative& App();

// Input, queued for the next ProcessMessages: a key goes to the form first, as one for the
// focused control; a click presses the button; the close button asks the form to close.
void KeyDown(TForm& form, TKey key, TShiftState shift = {}, bool repeat = false);
void KeyUp(TForm& form, TKey key, TShiftState shift = {}, bool repeat = false);
void Click(TButton& button);
void CloseButton(TForm& form);
// Any other event, such as a check of what the events before it did.
void Post(std::function<void()> event);

// Runs `action` from the event dispatch once `frames` pictures have been shown; while an
// animation runs, that is from inside its frame loop.
void AtFrame(int frames, std::function<void()> action);

}  // namespace fake
}  // namespace tolmo
