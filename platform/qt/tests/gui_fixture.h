#pragma once

// What the offscreen GUI tests share: a window on a texture of its own, a record of every
// frame it paints, input as the keyboard and mouse give it, and waits on conditions with a
// deadline, so that the tests neither depend on the machine's speed nor hang.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "bitmap/bitmap.h"
#include "effect/tables.h"
#include "platform/qt/qt_native.h"
#include "testing/window_fixtures.h"

namespace tolmo::fixtures {

// How long one GUI test may take at most, even on a loaded machine; each takes a second or
// two. Past it the test process ends with a failure rather than waiting for ctest's timeout.
inline constexpr std::chrono::seconds kTestLimit{90};

// A 128 x 128 frame or bitmap as the picture control keeps it.
template <class Picture>
QImage AsImage(const Picture& picture) {
    QImage image(kMapSize, kMapSize, QImage::Format_RGB32);
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) image.setPixel(x, y, QtColour(picture.Pixel(x, y)));
    }
    return image;
}

// Which expected frame the picture control's picture is, or -1.
inline int FrameNumber(const QImage& picture) {
    if (picture.size() != QSize(kMapSize, kMapSize)) return -1;
    TFrameBuffer frame;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            frame.SetPixel(x, y,
                           ColourOf(static_cast<std::uint8_t>(qRed(pixel)),
                                    static_cast<std::uint8_t>(qGreen(pixel)),
                                    static_cast<std::uint8_t>(qBlue(pixel))));
        }
    }
    return fixtures::FrameNumber(frame);
}

// What the window's backing store, which its screen shows, holds of `control`, in the
// screen's own pixels.
inline QImage OnScreen(const QWidget& control) {
    const QWidget& window = *control.window();
    const QPaintDevice* device = window.backingStore()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return {};
    const auto& shown = *static_cast<const QImage*>(device);
    const qreal scale = shown.devicePixelRatio();
    const QPointF corner = QPointF(control.mapTo(&window, QPoint(0, 0))) * scale;
    const QSizeF size = QSizeF(control.size()) * scale;
    return shown.copy(QRectF(corner, size).toRect()).convertToFormat(QImage::Format_RGB32);
}

// The picture control's picture as a screen of `scale` pixels to a pixel shows it in the
// control, twice its size: every pixel repeated.
inline QImage AtScale(const QImage& picture, qreal scale) {
    return picture.scaled((QSizeF(picture.size()) * 2 * scale).toSize(), Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
}

// Where two pictures first differ, or "" where they are the same.
inline std::string Difference(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size()) {
        return "size " + std::to_string(shown.width()) + " x " + std::to_string(shown.height());
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    }
    return "";
}

// Records every picture that Image1 paints, what the screen showed just before each of those
// paints, and the stack depth at which keys arrive.
class TWatcher : public QObject {
  public:
    explicit TWatcher(TForm1& form)
        : image_(form.Image1->Native()), button_(form.Button1->Native()) {
        image_.installEventFilter(this);
        button_.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &image_ && event->type() == QEvent::Paint && !image_.Picture().isNull()) {
            frames.push_back(image_.Picture());
            screens.push_back(OnScreen(image_));
        }
        if (watched == &button_ && event->type() == QEvent::KeyPress) {
            const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            shallowest = std::max(shallowest, depth);
            deepest = std::min(deepest, depth);
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) ++enterPresses;
        }
        return false;
    }

    std::vector<QImage> frames;
    std::vector<QImage> screens;
    std::uintptr_t deepest = UINTPTR_MAX;
    std::uintptr_t shallowest = 0;
    int enterPresses = 0;

  private:
    TImageNative& image_;
    QPushButton& button_;
};

struct TBoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int framesWhenShown = -1;
    int framesWhenClosed = -1;
};

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        watchdog_ = std::make_unique<TWatchdog>(
            TDeadline(kTestLimit), std::string(test->test_suite_name()) + "." + test->name());
        StopRequested = false;
        form_ = std::make_unique<TForm1>();
        form_->Show();
        QApplication::setActiveWindow(&Window());
        Button().setFocus();
        // An X server with no window manager gives no window the focus; keys are sent to
        // START there, which has the window's focus.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
        } else {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        }
        watcher_ = std::make_unique<TWatcher>(*form_);
    }
    void TearDown() override {
        watcher_.reset();
        form_.reset();
        watchdog_.reset();
    }

    TFormNative& Window() const { return form_->Native(); }
    QPushButton& Button() const { return form_->Button1->Native(); }
    TImageNative& Image() const { return form_->Image1->Native(); }

    // Runs `action` from the event loop once `frames` frames have been painted; while START's
    // frame loop runs, that is from inside its event processing.
    void AtFrame(int frames, std::function<void()> action) {
        auto* poll = new QTimer(&Window());
        QObject::connect(poll, &QTimer::timeout, [this, poll, frames, action = std::move(action)] {
            if (Frames() < frames) return;
            poll->stop();
            action();
        });
        poll->start(2);
    }
    // Runs `action` from the event loop as soon as it runs.
    void WhenTheLoopRuns(std::function<void()> action) {
        QTimer::singleShot(0, &Window(), std::move(action));
    }
    // Lets the event loop run until `condition` holds; false if it never did.
    static bool WaitFor(const std::function<bool()>& condition, TDeadline deadline = {}) {
        return QTest::qWaitFor(condition, deadline.RemainingMs());
    }

    QWidget* KeyTarget() const {
        return QApplication::focusWidget() ? QApplication::focusWidget() : &Button();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(QEvent::KeyPress, key, modifiers);
    }
    void Release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(QEvent::KeyRelease, key, modifiers);
    }
    // Presses and lets go of one key, with `modifiers` already held (their own presses,
    // which reach the window as keys of their own, are not sent).
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Press(key, modifiers);
        Release(key, modifiers);
    }
    void ClickStart() { QTest::mouseClick(&Button(), Qt::LeftButton); }

    // Closes any message box that opens once its own event loop has dispatched `openPasses`
    // of this watch's polls, noting what it showed. While it is open a letter and Tab are
    // typed into it, which must not reach the window.
    void WatchForBoxes(int openPasses = 20) {
        auto* poll = new QTimer(&Window());
        QObject::connect(poll, &QTimer::timeout, [this, openPasses] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            if (box->property("seen").toBool()) {
                const int passes = box->property("passes").toInt() + 1;
                box->setProperty("passes", passes);
                if (passes == openPasses) {
                    boxes_.back().framesWhenClosed = Frames();
                    box->accept();
                }
                return;
            }
            box->setProperty("seen", true);
            boxes_.push_back({box->windowTitle(), box->text(), box->icon(), Frames(), -1});
            QWidget* inBox = QApplication::focusWidget();
            if (inBox == nullptr || inBox->window() != box) inBox = box;
            for (const int key : {Qt::Key_A, Qt::Key_Tab}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(inBox, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QApplication::sendEvent(inBox, &release);
            }
        });
        poll->start(5);
    }

    int Frames() const { return static_cast<int>(watcher_->frames.size()); }

    // The index of the expected frame each shown frame is, -1 where it is none of them.
    std::vector<int> ShownFrameNumbers() const {
        std::vector<int> numbers;
        for (const QImage& shown : watcher_->frames) numbers.push_back(FrameNumber(shown));
        return numbers;
    }

    std::unique_ptr<TWatchdog> watchdog_;
    TWorkingFolder dir_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TWatcher> watcher_;
    std::vector<TBoxSeen> boxes_;

  private:
    void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(KeyTarget(), &event);
    }
};

// The offscreen platform unless another is asked for, and the application object the
// program's own main() would make.
inline int RunGuiTests(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argv[0]);
    application.Initialize();
    return RUN_ALL_TESTS();
}

}  // namespace tolmo::fixtures
