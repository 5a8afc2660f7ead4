#include "app/form1.h"

#include "app/start.h"
#include "platform/application.h"

namespace tolmo {

bool StopRequested = false;
TForm1* Form1 = nullptr;

namespace {

bool IsArrow(TKey key) { return key == vkLeft || key == vkRight || key == vkUp || key == vkDown; }

// The keys the window takes before they reach FormKeyDown: they keep the focus on START, the
// only control that takes it, or press it.
bool IsDialogKey(TKey key, TShiftState shift) {
    if (key == vkTab) return !shift.Ctrl && !shift.Alt;
    if (IsArrow(key)) return !shift.Alt;
    if (key == vkReturn) return !shift.Shift && !shift.Ctrl && !shift.Alt;
    return false;
}

}  // namespace

struct TForm1::TRunning {
    TAnimation animation;
    bool restarted = false;  // the next pass begins the animation again, as a new START does
};

TForm1::TForm1() {
    SetCaption("Tolmo");
    SetClientSize(341, 258);
    SetFont("Tahoma", 8);
    KeyPreview = true;

    Image1 = Own(std::make_unique<TImage>(*this));
    Image1->SetBounds({0, 0, 256, 256});

    Button1 = Own(std::make_unique<TButton>(*this));
    Button1->SetCaption("START");
    Button1->SetBounds({262, 8, 75, 25});
    Button1->OnClick = [this](TObject* sender) { Button1Click(sender); };
    Button1->SetFocus();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(TObject*) {
    if (running_ != nullptr) {
        PrepareStart(running_->animation);
        StopRequested = false;
        running_->restarted = true;
        return;
    }
    auto running = std::make_unique<TRunning>();
    PrepareStart(running->animation);
    StopRequested = false;
    closePending_ = false;
    running_ = running.get();
    try {
        RunFrameLoop(*running);
    } catch (...) {
        running_ = nullptr;
        throw;
    }
    running_ = nullptr;
    // A close request that came while animating; the window may close now.
    if (closePending_) {
        closePending_ = false;
        Close();
    }
}

void TForm1::RunFrameLoop(TRunning& running) {
    TAnimation& animation = running.animation;
    for (;;) {
        Sleep(kFramePauseMs);
        Application->ProcessMessages();
        if (StopRequested || closePending_) break;
        if (running.restarted) {
            running.restarted = false;
            continue;
        }
        ShadeFrame(FrameOf(animation.WorkBitmap), animation.Slopes, animation.Light);
        MoveLight(animation.Light);
        Image1->SetPicture(animation.WorkBitmap);
    }
}

void TForm1::FormKeyDown(TObject*, TKey&, TShiftState) { StopRequested = true; }

bool TForm1::KeyDown(TKey key, TShiftState shift, bool repeat) {
    if (IsDialogKey(key, shift)) {
        if (key == vkReturn) Button1->Click();
        return true;
    }
    FormKeyDown(this, key, shift);
    // Space goes on to press START, which runs when it is let go.
    if (key == vkSpace) {
        if (!repeat) Button1->SetDown(true);
        return true;
    }
    return false;
}

bool TForm1::KeyUp(TKey key, TShiftState shift, bool repeat) {
    if (IsDialogKey(key, shift)) return true;
    if (key != vkSpace) return false;
    if (!repeat && Button1->Down()) {
        Button1->SetDown(false);
        Button1->Click();
    }
    return true;
}

bool TForm1::CloseQuery() {
    if (running_ == nullptr) return true;
    // Ends the animation at its next check; the window closes once the loop has ended.
    closePending_ = true;
    return false;
}

}  // namespace tolmo
