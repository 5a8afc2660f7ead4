#pragma once

#include <memory>

#include "platform/controls.h"
#include "platform/keys.h"

namespace tolmo {

// Set by any key that reaches the window; every START clears it, and the frame loop stops
// when it finds it set.
extern bool StopRequested;

class TForm1 : public TForm {
  public:
    TForm1();
    ~TForm1() override;

    TImage* Image1;
    TButton* Button1;

    // START: load the texture, build the tables, then animate until a key is pressed. A
    // START while animating starts the running animation over instead of nesting a second
    // one inside it.
    void Button1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);

    // The key table: the window keeps Tab, the arrows and Enter for itself, Space stops the
    // animation and presses START when it is let go, every other key stops the animation.
    bool KeyDown(TKey key, TShiftState shift, bool repeat) override;
    bool KeyUp(TKey key, TShiftState shift, bool repeat) override;
    // A close while animating waits for the frame loop to end, which it does at once.
    bool CloseQuery() override;

  private:
    struct TRunning;

    void RunFrameLoop(TRunning& running);

    TRunning* running_ = nullptr;  // the animation whose frame loop is running, if any
    bool closePending_ = false;    // a close request that waits for the loop to end
};

extern TForm1* Form1;

}  // namespace tolmo
