#include "app/form1.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "app/start.h"
#include "platform/application.h"

namespace tolmo {

bool StopRequested = false;
TForm1* Form1 = nullptr;

namespace {

constexpr unsigned kFramePauseMs = 50;

constexpr Qt::KeyboardModifiers kShiftCtrlAlt =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

bool IsArrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

struct TForm1::TRunning {
    TAnimation animation;
    bool restarted = false;  // the next pass begins the animation again, as a new START does
};

TForm1::TForm1() {
    setWindowTitle(QStringLiteral("Tolmo"));
    resize(341, 258);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    Image1 = new TImage(this);
    Image1->setGeometry(0, 0, 256, 256);

    Button1 = new QPushButton(QStringLiteral("START"), this);
    Button1->setGeometry(262, 8, 75, 25);
    Button1->setFocusPolicy(Qt::StrongFocus);
    Button1->setAutoDefault(false);
    setFocusProxy(Button1);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
    // Keys are seen before the button's own handling, which would keep Tab, the arrows and
    // Space in ways that differ from one desktop theme to another.
    Button1->installEventFilter(this);
    installEventFilter(this);
}

TForm1::~TForm1() = default;

void TForm1::Button1Click(QObject*) {
    if (running_ != nullptr) {
        PrepareStart(running_->animation);
        StopRequested = false;
        running_->restarted = true;
        return;
    }
    auto running = std::make_unique<TRunning>();
    PrepareStart(running->animation);
    StopRequested = false;
    {
        running_ = running.get();
        closePending_ = false;
        struct TEnd {
            TForm1* form;
            ~TEnd() { form->running_ = nullptr; }
        } end{this};
        RunFrameLoop(*running);
    }
    // A close request that came while animating; the window may close now.
    if (closePending_) {
        closePending_ = false;
        close();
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

void TForm1::FormKeyDown(QObject*, int&, Qt::KeyboardModifiers) { StopRequested = true; }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QWidget::eventFilter(watched, event);
    }
    // A key the button passes on reaches the window too; it has been handled already.
    if (watched == this && Button1->hasFocus()) return false;
    bool consumed = false;
    Application->Guard([&] { consumed = HandleKey(watched, static_cast<QKeyEvent*>(event)); });
    return consumed;
}

bool TForm1::HandleKey(QObject* sender, QKeyEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers shift = event->modifiers() & ~Qt::KeypadModifier;
    int key = event->key();

    // The window's own keys: the focus stays on START, the only control that takes it.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
        return true;
    }
    if (IsArrow(key) && !(shift & Qt::AltModifier)) return true;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(shift & kShiftCtrlAlt)) {
        if (press) Button1->click();
        return true;
    }
    // Space stops the animation like any other key, and presses START when it is let go.
    if (key == Qt::Key_Space) {
        if (press) {
            FormKeyDown(sender, key, shift);
            if (!event->isAutoRepeat()) Button1->setDown(true);
        } else if (!event->isAutoRepeat() && Button1->isDown()) {
            Button1->setDown(false);
            Button1->click();
        }
        return true;
    }
    if (press) FormKeyDown(sender, key, shift);
    return false;
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (running_ != nullptr) {
        // Ends the animation at its next check; the window closes once the loop has ended.
        closePending_ = true;
        event->ignore();
        return;
    }
    event->accept();
}

}  // namespace tolmo
