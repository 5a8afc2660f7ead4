#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/start.h"
#include "platform/application.h"
#include "testing/bmp_fixtures.h"
#include "testing/plain_shading.h"

namespace tolmo {
namespace {

using testing::TTempDir;

const std::filesystem::path kSample = TOLMO_SAMPLE_TEXTURE;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

QImage ToImage(const TBitmap& bitmap) {
    QImage image(bitmap.KeptWidth(), bitmap.KeptHeight(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Colour c = bitmap.Pixel(x, y);
            image.setPixel(x, y,
                           qRgb(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                static_cast<int>(c >> 16 & 0xFF)));
        }
    }
    return image;
}

// The frames a START on `file` should show: the program's own preparation, then the plain
// kernel.
std::vector<QImage> ExpectedFrames(const std::string& file, int count) {
    TAnimation animation;
    PrepareStart(animation, file);
    std::vector<QImage> frames;
    TLightState light;
    for (int i = 0; i < count; ++i) {
        testing::ShadeFramePlain(FrameOf(animation.WorkBitmap), light.LightX, light.LightY);
        frames.push_back(ToImage(animation.WorkBitmap));
        MoveLight(light);
    }
    return frames;
}

// Records every picture that Image1 paints, and the stack depth at which keys arrive.
class TWatcher : public QObject {
  public:
    explicit TWatcher(TForm1& form) : form_(form) {
        form.Image1->installEventFilter(this);
        form.Button1->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_.Image1 && event->type() == QEvent::Paint &&
            !form_.Image1->Picture().isNull()) {
            frames.push_back(form_.Image1->Picture());
        }
        if (watched == form_.Button1 && event->type() == QEvent::KeyPress) {
            const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            shallowest = std::max(shallowest, depth);
            deepest = std::min(deepest, depth);
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) ++enterPresses;
        }
        return false;
    }

    std::vector<QImage> frames;
    std::uintptr_t deepest = UINTPTR_MAX;
    std::uintptr_t shallowest = 0;
    int enterPresses = 0;

  private:
    TForm1& form_;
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
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        std::filesystem::copy_file(kSample, dir_.File("t128_1.bmp"));
        StopRequested = false;
        form_ = std::make_unique<TForm1>();
        form_->show();
        QApplication::setActiveWindow(form_.get());
        form_->Button1->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        watcher_ = std::make_unique<TWatcher>(*form_);
    }
    void TearDown() override {
        watcher_.reset();
        form_.reset();
        std::filesystem::current_path(previous_);
    }

    // Runs `action` at `ms` after now, from the event loop: while START's frame loop runs,
    // that is from inside its event processing.
    void At(int ms, std::function<void()> action) {
        QTimer::singleShot(ms, form_.get(), std::move(action));
    }
    // Presses and lets go of one key, with `modifiers` already held (their own presses,
    // which reach the window as keys of their own, are not sent).
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form_.get();
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    }
    void ClickStart() { QTest::mouseClick(form_->Button1, Qt::LeftButton); }

    // Closes any message box that opens, after `openMs`, noting what it showed.
    void WatchForBoxes(int openMs = 100) {
        auto* poll = new QTimer(form_.get());
        QObject::connect(poll, &QTimer::timeout, [this, poll, openMs] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box->property("seen").toBool()) return;
            box->setProperty("seen", true);
            boxes_.push_back({box->windowTitle(), box->text(), box->icon(), Frames(), -1});
            QTimer::singleShot(openMs, box, [this, box] {
                boxes_.back().framesWhenClosed = Frames();
                box->accept();
            });
            (void)poll;
        });
        poll->start(10);
    }

    int Frames() const { return static_cast<int>(watcher_->frames.size()); }

    // The index of the expected frame each shown frame is, -1 where it is none of them.
    std::vector<int> ShownFrameNumbers(int expectedCount = 200) const {
        const auto expected = ExpectedFrames("t128_1.bmp", expectedCount);
        std::vector<int> numbers;
        for (const QImage& shown : watcher_->frames) {
            const auto found = std::find(expected.begin(), expected.end(), shown);
            numbers.push_back(found == expected.end() ? -1
                                                      : static_cast<int>(found - expected.begin()));
        }
        return numbers;
    }

    TTempDir dir_;
    std::filesystem::path previous_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TWatcher> watcher_;
    std::vector<TBoxSeen> boxes_;
};

std::vector<int> Sequence(int first, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(first + i);
    return numbers;
}

TEST_F(GuiTest, WindowHasItsStoredLayoutAndKeepsItWhenResized) {
    EXPECT_EQ(form_->windowTitle(), "Tolmo");
    EXPECT_EQ(form_->size(), QSize(341, 258));
    EXPECT_EQ(form_->Button1->text(), "START");
    EXPECT_TRUE(form_->Image1->Picture().isNull());
    for (const QSize size : {QSize(341, 258), QSize(800, 600), QSize(100, 80)}) {
        form_->resize(size);
        QTest::qWait(20);
        EXPECT_EQ(form_->Image1->geometry(), QRect(0, 0, 256, 256));
        EXPECT_EQ(form_->Button1->geometry(), QRect(262, 8, 75, 25));
    }
    EXPECT_TRUE(form_->Button1->hasFocus());
    EXPECT_EQ(form_->Image1->focusPolicy(), Qt::NoFocus);
}

TEST_F(GuiTest, StartAnimatesTheEffectsFramesUntilAKeyStopsIt) {
    At(600, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    const int shownAtStop = Frames();
    QTest::qWait(200);
    EXPECT_EQ(Frames(), shownAtStop) << "a frame was shown after the stop";
    ASSERT_GE(shownAtStop, 5);
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, shownAtStop));

    // The last frame stays, each pixel shown as a 2 x 2 block.
    const QImage last = form_->Image1->Picture();
    EXPECT_EQ(last, watcher_->frames.back());
    const QImage shown = form_->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(256, 256));
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(shown.pixel(x, y), last.pixel(x / 2, y / 2))
                << "at (" << x << ", " << y << ")";
        }
    }
}

enum class TEffect { Keeps, Stops, Restarts };

struct TKeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    TEffect whileAnimating;
};

void PrintTo(const TKeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTable : public GuiTest, public ::testing::WithParamInterface<TKeyCase> {};

// The key arrives mid-animation; Escape follows later, unless the key itself stopped it.
TEST_P(KeyTable, WhileAnimating) {
    const TKeyCase& c = GetParam();
    int framesAtKey = -1;
    At(400, [&] {
        framesAtKey = Frames();
        Key(c.key, c.modifiers);
    });
    At(900, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_TRUE(form_->Button1->hasFocus());
    const std::vector<int> shown = ShownFrameNumbers();
    ASSERT_GT(framesAtKey, 2);
    switch (c.whileAnimating) {
        case TEffect::Keeps:
            EXPECT_EQ(shown, Sequence(0, Frames()));
            EXPECT_GT(Frames(), framesAtKey + 3);
            break;
        case TEffect::Stops:
            EXPECT_EQ(shown, Sequence(0, Frames()));
            EXPECT_LE(Frames(), framesAtKey + 1);
            break;
        case TEffect::Restarts: {
            ASSERT_GT(Frames(), framesAtKey + 3);
            const auto restart = std::find(shown.begin() + 1, shown.end(), 0);
            ASSERT_NE(restart, shown.end()) << "no frame started over";
            const int at = static_cast<int>(restart - shown.begin());
            EXPECT_LE(at, framesAtKey + 1);
            EXPECT_EQ(std::vector<int>(shown.begin(), restart), Sequence(0, at));
            EXPECT_EQ(std::vector<int>(restart, shown.end()), Sequence(0, Frames() - at));
            break;
        }
    }
}

// Idle, the window's own keys leave no stop request behind; every other key does, and
// Enter starts the animation.
TEST_P(KeyTable, WhileIdle) {
    const TKeyCase& c = GetParam();
    At(300, [this] { Key(Qt::Key_Escape); });  // ends an animation the key may start
    Key(c.key, c.modifiers);
    EXPECT_TRUE(form_->Button1->hasFocus());
    switch (c.whileAnimating) {
        case TEffect::Keeps:
            EXPECT_FALSE(StopRequested);
            EXPECT_EQ(Frames(), 0);
            break;
        case TEffect::Stops:
            EXPECT_TRUE(StopRequested);
            EXPECT_EQ(Frames(), 0);
            break;
        case TEffect::Restarts:
            EXPECT_GE(Frames(), 2) << "START did not run";
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(TKeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, TEffect::Keeps},
                      TKeyCase{"ShiftTab", Qt::Key_Backtab, Qt::ShiftModifier, TEffect::Keeps},
                      TKeyCase{"AltShiftTab", Qt::Key_Backtab, Qt::ShiftModifier | Qt::AltModifier,
                               TEffect::Stops},
                      TKeyCase{"Left", Qt::Key_Left, Qt::NoModifier, TEffect::Keeps},
                      TKeyCase{"Right", Qt::Key_Right, Qt::NoModifier, TEffect::Keeps},
                      TKeyCase{"Up", Qt::Key_Up, Qt::NoModifier, TEffect::Keeps},
                      TKeyCase{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, TEffect::Keeps},
                      TKeyCase{"Enter", Qt::Key_Return, Qt::NoModifier, TEffect::Restarts},
                      TKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, TEffect::Restarts},
                      TKeyCase{"MetaEnter", Qt::Key_Return, Qt::MetaModifier, TEffect::Restarts},
                      TKeyCase{"Space", Qt::Key_Space, Qt::NoModifier, TEffect::Restarts},
                      TKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, TEffect::Stops},
                      TKeyCase{"Letter", Qt::Key_A, Qt::NoModifier, TEffect::Stops},
                      TKeyCase{"Shift", Qt::Key_Shift, Qt::ShiftModifier, TEffect::Stops},
                      TKeyCase{"Control", Qt::Key_Control, Qt::ControlModifier, TEffect::Stops},
                      TKeyCase{"Alt", Qt::Key_Alt, Qt::AltModifier, TEffect::Stops},
                      TKeyCase{"F10", Qt::Key_F10, Qt::NoModifier, TEffect::Stops},
                      TKeyCase{"Menu", Qt::Key_Menu, Qt::NoModifier, TEffect::Stops},
                      TKeyCase{"CtrlTab", Qt::Key_Tab, Qt::ControlModifier, TEffect::Stops},
                      TKeyCase{"AltLeft", Qt::Key_Left, Qt::AltModifier, TEffect::Stops},
                      TKeyCase{"ShiftEnter", Qt::Key_Return, Qt::ShiftModifier, TEffect::Stops},
                      TKeyCase{"CtrlEnter", Qt::Key_Return, Qt::ControlModifier, TEffect::Stops}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GuiTest, AutoRepeatedKeysOnlyRepeatTheirEffect) {
    At(300, [this] {
        for (int i = 0; i < 5; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(form_->Button1, &press);
        }
    });
    At(700, [this] {
        for (int i = 0; i < 5; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                            i > 0);
            QApplication::sendEvent(form_->Button1, &press);
        }
    });
    ClickStart();
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames()));
    EXPECT_GE(Frames(), 8);
    EXPECT_TRUE(StopRequested);
}

TEST_F(GuiTest, AKeyBeforeTheFirstStartLeavesNothingBehind) {
    Key(Qt::Key_Escape);
    ASSERT_TRUE(StopRequested);
    At(500, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_GE(Frames(), 4);
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames()));
}

TEST_F(GuiTest, StartTwiceThenOneKeyEndsBoth) {
    At(300, [this] { ClickStart(); });
    At(700, [this] { Key(Qt::Key_Escape); });
    ClickStart();  // returns once the key has ended the animation
    const int frames = Frames();
    QTest::qWait(200);
    EXPECT_EQ(Frames(), frames);
    const std::vector<int> shown = ShownFrameNumbers();
    EXPECT_NE(std::find(shown.begin() + 1, shown.end(), 0), shown.end())
        << "the second START did not start over";
    // Idle again: one more key changes nothing.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Frames(), frames);
}

struct TErrorCase {
    const char* name;
    std::function<void(const std::string& texture)> spoil;
    std::function<QString(const std::string& texture)> message;
};

void PrintTo(const TErrorCase& c, std::ostream* out) { *out << c.name; }

class ErrorBox : public GuiTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(ErrorBox, ShowsTheMessageAndLeavesTheWindowReady) {
    const TErrorCase& c = GetParam();
    const std::string texture = dir_.File("t128_1.bmp");
    c.spoil(texture);
    WatchForBoxes();
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, Application->Title());
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_[0].text, c.message(texture));
    EXPECT_TRUE(form_->Image1->Picture().isNull()) << "the picture changed";
    EXPECT_EQ(Frames(), 0);

    // Ready for another START once the texture is back.
    std::filesystem::copy_file(kSample, texture, std::filesystem::copy_options::overwrite_existing);
    At(400, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_GE(Frames(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Textures, ErrorBox,
    ::testing::Values(
        TErrorCase{"Missing", [](const std::string& t) { std::filesystem::remove(t); },
                   [](const std::string& t) {
                       return QString::fromStdString(
                           "Cannot open file \"" +
                           std::filesystem::path(t).lexically_normal().string() +
                           "\". No such file or directory.");
                   }},
        TErrorCase{"CutShort",
                   [](const std::string& t) {
                       bmp::WriteFile(t, {'B', 'M', 1, 2, 3});
                   },
                   [](const std::string&) { return QStringLiteral("Stream read error."); }},
        TErrorCase{
            "NotABitmap",
            [](const std::string& t) {
                std::vector<std::uint8_t> bytes(300, 0);
                bytes[0] = 'G';
                bytes[1] = 'I';
                bmp::WriteFile(t, bytes);
            },
            [](const std::string&) { return QStringLiteral("Bitmap image is not valid."); }}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GuiTest, AFailedRestartHoldsTheAnimationWhileItsBoxIsOpenThenGoesOn) {
    WatchForBoxes(300);
    int framesAtRestart = -1;
    At(400, [&] {
        std::filesystem::remove("t128_1.bmp");
        framesAtRestart = Frames();
        Key(Qt::Key_Return);
    });
    At(1300, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].framesWhenShown, framesAtRestart);
    EXPECT_EQ(boxes_[0].framesWhenClosed, framesAtRestart) << "frames were shown behind the box";
    EXPECT_GT(Frames(), framesAtRestart + 3) << "the animation did not go on";
    std::filesystem::copy_file(kSample, "t128_1.bmp");
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames())) << "the light did not carry on";
}

TEST_F(GuiTest, ThousandsOfEnterPressesUseConstantStackAndMemory) {
    constexpr int kPresses = 3000;
    auto residentKb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        }
        return 0L;
    };
    long before = 0;
    At(300, [&] {
        before = residentKb();
        // Queued like the presses of a held-down key, for the frame loop's event processing.
        for (int i = 0; i < kPresses; ++i) {
            QCoreApplication::postEvent(
                form_->Button1,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), i > 0));
        }
    });
    // Stop a while after the last press has been handled.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watcher_->enterPresses < kPresses) return;
        poll.stop();
        At(400, [this] { Key(Qt::Key_Escape); });
    });
    poll.start(10);
    ClickStart();
    EXPECT_EQ(watcher_->enterPresses, kPresses);
    EXPECT_LT(watcher_->shallowest - watcher_->deepest, 16u * 1024u) << "START nested";
    // AddressSanitizer holds freed memory back for a while (and checks for leaks itself).
    if (!kAddressSanitizer) {
        EXPECT_LT(residentKb() - before, 16 * 1024);
    }
    const std::vector<int> shown = ShownFrameNumbers();
    EXPECT_NE(std::find(shown.begin() + 1, shown.end(), 0), shown.end()) << "did not start over";
}

TEST(ApplicationTitle, IsTheProgramNameCutAtItsFirstFullStop) {
    for (const auto& [path, title] :
         {std::pair{"/usr/bin/tolmo", "tolmo"}, std::pair{"C:/Apps/TOLMO.EXE", "Tolmo"},
          std::pair{"Tolmo.Beta.exe", "Tolmo"}, std::pair{"MyApp", "Myapp"}, std::pair{"x", "x"}}) {
        EXPECT_EQ(TitleFromProgramPath(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    }
    EXPECT_EQ(Application->Title(), "tolmo_gui_tests");
}

TEST(MessageText, GetsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    for (const auto& [message, shown] :
         {std::pair{"Stream read error", "Stream read error."},
          std::pair{"Ends with a stop.", "Ends with a stop."}, std::pair{"Quoted \"", "Quoted \""},
          std::pair{"Bracket)", "Bracket)"}, std::pair{"Slash/", "Slash/."},
          std::pair{"Digit 7", "Digit 7."}, std::pair{"", ""}}) {
        EXPECT_EQ(WithClosingFullStop(QString::fromUtf8(message)), QString::fromUtf8(shown))
            << message;
    }
}

// Runs the application's event loop, as Run does, until it ends or `limitMs` has passed;
// true when it ended by itself.
bool EventLoopEnds(int limitMs) {
    bool timedOut = false;
    QTimer::singleShot(limitMs, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    return QApplication::exec() == 0 && !timedOut;
}

// These run the application's own event loop to its end, after which Qt's modal loops return
// at once. Parameterized suites run after the others, in the order they are declared, so
// this one comes last and the tests before it are unaffected when run in one process.
class ProgramEnd : public GuiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramEnd, ClosingTheWindowEndsTheProgram) {
    const bool animating = GetParam();
    int framesAtClose = -1;
    if (animating) At(0, [this] { ClickStart(); });
    At(400, [&] {
        framesAtClose = Frames();
        form_->close();
        // While animating, the window stays until the frame loop has ended.
        EXPECT_EQ(form_->isVisible(), animating);
    });
    EXPECT_TRUE(EventLoopEnds(3000)) << "the program did not end";
    // The frame shaded before the close may still be painted; none is shaded after it.
    EXPECT_LE(Frames(), framesAtClose + 1) << "frames went on after the close";
    EXPECT_FALSE(form_->isVisible());
}

INSTANTIATE_TEST_SUITE_P(IdleOrAnimating, ProgramEnd, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "Animating" : "Idle"; });

}  // namespace
}  // namespace tolmo

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    tolmo::TApplication application(argv[0]);
    application.Initialize();
    return RUN_ALL_TESTS();
}
