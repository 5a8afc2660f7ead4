#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>

#include "platform/image.h"

class QCloseEvent;
class QKeyEvent;

namespace tolmo {

// Set by any key that reaches the window; every START clears it, and the frame loop stops
// when it finds it set.
extern bool StopRequested;

class TForm1 : public QWidget {
  public:
    TForm1();
    ~TForm1() override;

    TImage* Image1;
    QPushButton* Button1;

    // START: load the texture, build the tables, then animate until a key is pressed. A
    // START while animating starts the running animation over instead of nesting a second
    // one inside it.
    void Button1Click(QObject* Sender);
    void FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct TRunning;

    void RunFrameLoop(TRunning& running);
    void ShowFocusCue();
    bool HandleKey(QObject* sender, QKeyEvent* event);

    TRunning* running_ = nullptr;  // the animation whose frame loop is running, if any
    bool closePending_ = false;    // a close request that waits for the loop to end
};

extern TForm1* Form1;

}  // namespace tolmo
