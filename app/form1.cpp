#include "app/form1.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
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

// The program's own icon, drawn at build time, at every size it was drawn at.
QIcon ProgramIcon() {
    QIcon icon;
    for (const QString& size : QDir(QStringLiteral(":/icons")).entryList(QDir::Dirs)) {
        const QString file = QStringLiteral(":/icons/%1/apps/" TOLMO_APP_ID ".png").arg(size);
        if (QFile::exists(file)) icon.addFile(file);
    }
    return icon;
}

// Screen readers see the main window as a window, not as a bare container.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<TForm1*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

struct TForm1::TRunning {
    TAnimation animation;
    bool restarted = false;  // the next pass begins the animation again, as a new START does
};

TForm1::TForm1() {
    static const bool accessibleFormInstalled = [] {
        QAccessible::installFactory(AccessibleForm);
        return true;
    }();
    (void)accessibleFormInstalled;
    // The launcher entry the window belongs to, and the icon it shows in taskbars.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLMO_APP_ID));
    setWindowIcon(ProgramIcon());
    setWindowTitle(QStringLiteral("Tolmo"));
    resize(341, 258);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    Image1 = new TImage(this);
    Image1->setGeometry(0, 0, 256, 256);
    Image1->setAccessibleName(QStringLiteral("Lit relief"));
    Image1->setAccessibleDescription(
        QStringLiteral("The texture's relief, lit by a light spot that travels over it"));

    Button1 = new QPushButton(QStringLiteral("START"), this);
    Button1->setGeometry(262, 8, 75, 25);
    Button1->setFocusPolicy(Qt::StrongFocus);
    Button1->setAutoDefault(false);
    setFocusProxy(Button1);
    ShowFocusCue();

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

void TForm1::ShowFocusCue() {
    // START is the only control and the window keeps Tab for itself, so Qt would never learn
    // that the keyboard moves the focus and would leave the focus frame off.
    setAttribute(Qt::WA_KeyboardFocusChange);
    Button1->update();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::FocusIn ||
        event->type() == QEvent::MouseButtonRelease) {
        if (!testAttribute(Qt::WA_KeyboardFocusChange)) ShowFocusCue();
        return QWidget::eventFilter(watched, event);
    }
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
