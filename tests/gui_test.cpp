/*
 * Tests the window through Qt: its layout, focus cue, accessibility, keys, START and error boxes,
 * and then the picture control alone. ClickStart returns only once the animation has ended, so a
 * test arms what must happen during the run with AtFrame before it clicks. Afterwards
 * ShownFrameNumbers turns the shown frames into indexes, and an unbroken run equals Sequence(0,
 * n), while a second 0 marks a restart. Frame counts are mostly checked against bounds, not exact
 * values. The tests share the global StopRequested and the texture t128_1.bmp, which some of them
 * remove or replace.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/gui_fixture.h"

namespace tolmo {
namespace {

using fixtures::AtScale;
using fixtures::Difference;
using fixtures::ExpectedFrames;
using fixtures::GuiTest;
using fixtures::kSample;
using fixtures::OnScreen;
using fixtures::Sequence;
using fixtures::ShownImage;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through __has_feature. The second gets a
// branch of its own because the preprocessor could not parse the call where __has_feature does not
// exist.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(GuiTest, WindowHasItsStoredLayoutAndKeepsItWhenResized) {
    EXPECT_EQ(form_->windowTitle(), "Tolmo");
    EXPECT_EQ(form_->size(), QSize(341, 258));
    EXPECT_EQ(form_->Button1->text(), "START");
    EXPECT_TRUE(form_->Image1->Picture().isNull());
    // The stored size, a larger one, and one smaller than the picture itself: the controls must
    // neither stretch nor move in any of them.
    for (const QSize size : {QSize(341, 258), QSize(800, 600), QSize(100, 80)}) {
        form_->resize(size);
        // Lets the event loop deliver the resize, so that a layout reacting to it would have moved
        // the controls before they are measured.
        QTest::qWait(20);
        EXPECT_EQ(form_->Image1->geometry(), QRect(0, 0, 256, 256));
        EXPECT_EQ(form_->Button1->geometry(), QRect(262, 8, 75, 25));
    }
    EXPECT_TRUE(form_->Button1->hasFocus());
    // With no focus policy the picture cannot take the focus from START by a click or by Tab.
    EXPECT_EQ(form_->Image1->focusPolicy(), Qt::NoFocus);
}

TEST_F(GuiTest, WindowCarriesTheProgramsIcon) {
    const QIcon icon = form_->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.tolmoproject.Tolmo");
}

// Under Fusion, which shows a focus frame only once the keyboard has moved the focus, START
// shows it whenever the window is active, also after a click.
TEST_F(GuiTest, StartShowsTheKeyboardFocusCue) {
    ASSERT_EQ(QApplication::style()->name().toLower(), "fusion");
    // Pending events are handled first, so that a change of focus or attribute has taken effect
    // before the button is drawn into the image.
    auto render = [this] {
        QCoreApplication::processEvents();
        return form_->Button1->grab().toImage();
    };
    const QImage shown = render();
    // Clearing the attribute takes the cue away, and the difference between the two images proves
    // that the first one had it. The click below starts from this state without a cue and has to
    // bring it back.
    form_->setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage withoutCue = render();
    EXPECT_NE(shown, withoutCue) << "START shows no focus cue";

    AtFrame(2, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    ASSERT_TRUE(form_->Button1->hasFocus());
    EXPECT_EQ(render(), shown) << "the focus cue went with the click";
}

TEST_F(GuiTest, ScreenReadersSeeAWindowAndAPicture) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    // An assertion, not an expectation, because the pointer is dereferenced on the next line.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tolmo");
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form_->Image1);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), "Lit relief");
    EXPECT_FALSE(picture->text(QAccessible::Description).isEmpty());
    QAccessibleInterface* start = QAccessible::queryAccessibleInterface(form_->Button1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->role(), QAccessible::Button);
    EXPECT_EQ(start->text(QAccessible::Name), "START");
}

TEST_F(GuiTest, StartAnimatesTheEffectsFramesUntilAKeyStopsIt) {
    AtFrame(6, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    const int shownAtStop = Frames();
    // Time for a late frame to appear, had the loop survived the key.
    QTest::qWait(200);
    EXPECT_EQ(Frames(), shownAtStop) << "a frame was shown after the stop";
    ASSERT_GE(shownAtStop, 5);
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, shownAtStop));

    // The last frame stays, each pixel shown as a 2 x 2 block: what the picture area shows
    // is the last expected frame, pixel for pixel, both on screen and when it is grabbed.
    // Every frame before it reached the screen whole, though only its changes were repainted.
    const std::vector<QImage> expected = ExpectedFrames("t128_1.bmp", shownAtStop);
    EXPECT_EQ(form_->Image1->Picture(), expected.back());
    // Converted to RGB32 so that the grabbed image and the expected one are compared in the same
    // pixel format.
    const QImage grabbed = form_->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = form_->devicePixelRatio();
    EXPECT_EQ(Difference(grabbed, AtScale(expected.back(), scale)), "");
    const std::vector<QImage>& screens = watcher_->screens;
    // The capture at index i holds the frame shown before it, so screens[3] is compared with frame
    // 2. Index 0 has no earlier frame and is skipped.
    for (std::size_t i = 1; i < screens.size(); ++i) {
        ASSERT_EQ(Difference(screens[i], AtScale(expected[i - 1], scale)), "")
            << "frame " << i - 1 << " on screen";
    }
    // No later capture covers the last frame, so it is read from the screen here.
    EXPECT_EQ(Difference(OnScreen(*form_->Image1), AtScale(expected.back(), scale)), "")
        << "the last frame on screen";
}

// What a key does to a running animation: nothing, end it, or begin it again at frame 0.
enum class TEffect { Keeps, Stops, Restarts };

struct TKeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // WhileIdle reads this field too: Keeps then means no stop request, Stops a request left
    // behind, and Restarts a START that runs.
    TEffect whileAnimating;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const TKeyCase& c, std::ostream* out) { *out << c.name; }

class KeyTable : public GuiTest, public ::testing::WithParamInterface<TKeyCase> {};

// The key arrives mid-animation; Escape follows later, unless the key itself stopped it.
TEST_P(KeyTable, WhileAnimating) {
    const TKeyCase& c = GetParam();
    int framesAtKey = -1;
    AtFrame(3, [&] {
        framesAtKey = Frames();
        // Armed before the key is sent, so a run that the key does not stop still ends; otherwise
        // ClickStart would not return.
        AtFrame(framesAtKey + 6, [this] { Key(Qt::Key_Escape); });
        Key(c.key, c.modifiers);
    });
    ClickStart();
    EXPECT_TRUE(form_->Button1->hasFocus());
    const std::vector<int> shown = ShownFrameNumbers();
    ASSERT_GT(framesAtKey, 2);
    switch (c.whileAnimating) {
        case TEffect::Keeps:
            EXPECT_EQ(shown, Sequence(0, Frames()));
            // Escape comes six frames after the key. With the key at 3 frames, more than 6 in all
            // shows that the key did not end the run, with some slack for when Escape takes
            // effect.
            EXPECT_GT(Frames(), framesAtKey + 3);
            break;
        case TEffect::Stops:
            EXPECT_EQ(shown, Sequence(0, Frames()));
            // One more frame may already be on its way when the key is handled, but not two.
            EXPECT_LE(Frames(), framesAtKey + 1);
            break;
        case TEffect::Restarts: {
            ASSERT_GT(Frames(), framesAtKey + 3);
            // The search begins at the second frame because the first is itself a 0. The assertion
            // above on the number of frames keeps begin() + 1 within range.
            const auto restart = std::find(shown.begin() + 1, shown.end(), 0);
            ASSERT_NE(restart, shown.end()) << "no frame started over";
            const int at = static_cast<int>(restart - shown.begin());
            EXPECT_LE(at, framesAtKey + 1);
            EXPECT_EQ(std::vector<int>(shown.begin(), restart), Sequence(0, at));
            // For example, a key at 3 frames and 0 1 2 3 0 1 2 3 4 shown give at = 4, which is
            // within the one frame allowed. The parts are then Sequence(0, 4) and Sequence(0, 5).
            EXPECT_EQ(std::vector<int>(restart, shown.end()), Sequence(0, Frames() - at));
            break;
        }
    }
}

// Idle, the window's own keys leave no stop request behind; every other key does, and
// Enter starts the animation.
TEST_P(KeyTable, WhileIdle) {
    const TKeyCase& c = GetParam();
    AtFrame(3, [this] { Key(Qt::Key_Escape); });  // ends an animation the key may start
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

// Qt reports Shift+Tab as Key_Backtab, so those rows name that key. The keypad's Enter is a key of
// its own and carries KeypadModifier. Meta leaves Enter its effect, while Shift and Ctrl turn it
// into a key that stops.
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
    AtFrame(3, [this] {
        // All five arrow presses are marked as auto-repeats, without a first press, and none of
        // them may disturb the run.
        for (int i = 0; i < 5; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack.
            QApplication::sendEvent(form_->Button1, &press);
        }
        AtFrame(Frames() + 5, [this] {
            for (int i = 0; i < 5; ++i) {
                // Only the first press, i = 0, is a real one; the four after it are repeats and
                // must add nothing to the stop already requested.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"),
                                i > 0);
                QApplication::sendEvent(form_->Button1, &press);
            }
        });
    });
    ClickStart();
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames()));
    // The second trigger waits for five frames beyond the first at 3, so fewer than 8 would mean
    // that an arrow key had ended the run.
    EXPECT_GE(Frames(), 8);
    EXPECT_TRUE(StopRequested);
}

TEST_F(GuiTest, AKeyBeforeTheFirstStartLeavesNothingBehind) {
    Key(Qt::Key_Escape);
    // The request is left standing on purpose. START has to clear it, or the loop would end at its
    // first check and the frame count below would fall short.
    ASSERT_TRUE(StopRequested);
    AtFrame(5, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_GE(Frames(), 4);
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames()));
}

TEST_F(GuiTest, StartTwiceThenOneKeyEndsBoth) {
    AtFrame(3, [this] {
        // Armed before the nested click, so that a single Escape is in place for both STARTs
        // whether or not the inner click returns first.
        AtFrame(Frames() + 4, [this] { Key(Qt::Key_Escape); });
        ClickStart();
    });
    ClickStart();  // returns once the key has ended the animation
    const int frames = Frames();
    QTest::qWait(200);
    EXPECT_EQ(Frames(), frames);
    const std::vector<int> shown = ShownFrameNumbers();
    // A 0 after the first element can only come from a frame that started over.
    EXPECT_NE(std::find(shown.begin() + 1, shown.end(), 0), shown.end())
        << "the second START did not start over";
    // Idle again: one more key changes nothing.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Frames(), frames);
}

// One way to damage the texture, and the text its box must show. The message is a function because
// the text can contain the path, known only when the test runs.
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
    // The watch has to be in place before the click, which returns only after the box has been
    // closed.
    WatchForBoxes();
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(StopRequested) << "a key typed into the box reached the window";
    EXPECT_EQ(boxes_[0].title, Application->Title());
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_[0].text, c.message(texture));
    EXPECT_TRUE(form_->Image1->Picture().isNull()) << "the picture changed";
    EXPECT_EQ(Frames(), 0);

    // Ready for another START once the texture is back.
    std::filesystem::copy_file(kSample, texture, std::filesystem::copy_options::overwrite_existing);
    // The retry runs in the same window, so it also shows that the failure left START usable.
    AtFrame(3, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_GE(Frames(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Textures, ErrorBox,
    ::testing::Values(
        TErrorCase{"Missing", [](const std::string& t) { std::filesystem::remove(t); },
                   [](const std::string& t) {
                       // The expected path is normalised lexically, without touching the disk,
                       // where the file no longer exists.
                       return QString::fromStdString(
                           "Cannot open file \"" +
                           std::filesystem::path(t).lexically_normal().string() +
                           "\". No such file or directory.");
                   }},
        TErrorCase{"CutShort",
                   [](const std::string& t) {
                       // The right signature but only five bytes, fewer than the 14 of a bitmap's
                       // file header, so reading runs out of data.
                       bmp::WriteFile(t, {'B', 'M', 1, 2, 3});
                   },
                   [](const std::string&) { return QStringLiteral("Stream read error."); }},
        TErrorCase{
            "NotABitmap",
            [](const std::string& t) {
                // Long enough for a bitmap's headers, so it is the wrong signature that is
                // refused, not the length.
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
    AtFrame(4, [&] {
        // The running animation does not need the file any more; only the restart that Enter asks
        // for tries to load it and fails.
        std::filesystem::remove("t128_1.bmp");
        framesAtRestart = Frames();
        AtFrame(framesAtRestart + 6, [this] { Key(Qt::Key_Escape); });
        Key(Qt::Key_Return);
    });
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].framesWhenShown, framesAtRestart);
    EXPECT_EQ(boxes_[0].framesWhenClosed, framesAtRestart) << "frames were shown behind the box";
    EXPECT_GT(Frames(), framesAtRestart + 3) << "the animation did not go on";
    // Put back before the comparison, because the expected frames are computed from the texture
    // file.
    std::filesystem::copy_file(kSample, "t128_1.bmp");
    // One unbroken sequence: a restart that had reset the light before failing would show a second
    // 0.
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames())) << "the light did not carry on";
}

// A failed START leaves the stop request as it was, and keys typed into its box do not reach
// the window.
TEST_F(GuiTest, AFailedStartLeavesTheStopRequestAsItWas) {
    std::filesystem::remove("t128_1.bmp");
    WatchForBoxes();
    // The order matters. The first round needs a window with no request, and the second leaves its
    // request set.
    for (const bool keyBefore : {false, true}) {
        if (keyBefore) Key(Qt::Key_Escape);
        ClickStart();
        EXPECT_EQ(StopRequested, keyBefore) << (keyBefore ? "after a key" : "with no key");
    }
    EXPECT_EQ(boxes_.size(), 2u);
}

// A failed START leaves the stop request as it was: a key handled in the same dispatch still
// stops the animation once the box has been closed.
TEST_F(GuiTest, AKeyBeforeAFailedRestartStillStopsTheAnimation) {
    WatchForBoxes();
    int framesAtKey = -1;
    AtFrame(3, [&] {
        std::filesystem::remove("t128_1.bmp");
        framesAtKey = Frames();
        AtFrame(framesAtKey + 8, [this] { Key(Qt::Key_Escape); });  // should it go on
        // The letter requests the stop, and the Enter after it fails to load. A START that cleared
        // the request before loading would lose the letter and run on to the Escape.
        Key(Qt::Key_A);
        Key(Qt::Key_Return);
    });
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_LE(Frames(), framesAtKey + 1) << "the key before the failed START was lost";
}

// Space stops the animation when it goes down and presses START when it comes up: while it
// is held, nothing is shown.
TEST_F(GuiTest, HeldSpaceStopsAndStartsOnlyWhenLetGo) {
    int framesAtPress = -1;
    int framesAtRelease = -1;
    bool restartEnded = false;
    AtFrame(3, [&] {
        framesAtPress = Frames();
        Press(Qt::Key_Space);
        At(500, [&] {
            framesAtRelease = Frames();
            AtFrame(framesAtRelease + 4, [this] { Key(Qt::Key_Escape); });
            Release(Qt::Key_Space);
            restartEnded = true;
        });
    });
    ClickStart();
    // Space going down already ends the first animation, so ClickStart can return while the key is
    // still held. The wait also keeps the locals that the callbacks hold by reference alive until
    // the restart is over.
    ASSERT_TRUE(WaitFor([&] { return restartEnded; })) << "Space never started the animation";
    EXPECT_LE(framesAtRelease, framesAtPress + 1) << "frames were shown while Space was held";
    const std::vector<int> shown = ShownFrameNumbers();
    // Checked first because the iterator below starts at framesAtRelease, which must not lie
    // beyond the end.
    ASSERT_GE(Frames(), framesAtRelease + 4);
    EXPECT_EQ(std::vector<int>(shown.begin() + framesAtRelease, shown.end()),
              Sequence(0, Frames() - framesAtRelease))
        << "letting Space go did not start over";
}

// Through the window, a texture of another size is cut or padded to 128 x 128 before the
// frames are shaded into it: its top-left corner, or its own pixels beside white.
TEST_F(GuiTest, TexturesOfOtherSizesAreShownCutOrPadded) {
    struct Case {
        int width, height;
    };
    // Too small both ways, too large both ways, and one that is cut in width but padded in height.
    for (const Case c : {Case{64, 64}, Case{256, 256}, Case{200, 30}}) {
        const bmp::TPicture texture =
            fixtures::Pattern(c.width, c.height, fixtures::ManyColours(40));
        bmp::WriteFile("t128_1.bmp", bmp::Build(texture));
        // Frames of the previous size are dropped, so that the trigger at 4 and the sequence both
        // count from zero again.
        watcher_->frames.clear();
        AtFrame(4, [this] { Key(Qt::Key_Escape); });
        ClickStart();
        ASSERT_GE(Frames(), 4);
        EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames())) << c.width << " x " << c.height;
        // Pixel 127 exists only from a size of 128 up. The 200 x 30 texture is wide enough but not
        // high enough, so its corner is white.
        const bool covered = c.width > 127 && c.height > 127;
        const Colour corner = covered ? texture.At(127, 127) : 0xFFFFFF;
        // Each texture pixel fills a 2 x 2 block, so 255, 255 lies in the block of 127, 127. A
        // Colour keeps red in its lowest byte and blue in its third, the reverse of qRgb, so
        // 0x010000 becomes qRgb(0, 0, 1).
        EXPECT_EQ(watcher_->frames.back().pixel(255, 255),
                  qRgb(static_cast<int>(corner & 0xFF), static_cast<int>(corner >> 8 & 0xFF),
                       static_cast<int>(corner >> 16 & 0xFF)));
    }
}

TEST_F(GuiTest, ThousandsOfEnterPressesUseConstantStackAndMemory) {
    constexpr int kPresses = 3000;
    // Resident memory in kB, read from the line after the six characters of "VmRSS:"; stol skips
    // the blanks and stops at the unit. Without such a file it gives 0, so both readings are 0 and
    // the memory check passes.
    auto residentKb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        }
        return 0L;
    };
    long before = 0;
    AtFrame(2, [&] {
        // Measured with the animation already running, so what the first START allocates is not
        // counted as growth.
        before = residentKb();
        // Queued like the presses of a held-down key, for the frame loop's event processing.
        for (int i = 0; i < kPresses; ++i) {
            // postEvent takes ownership and deletes the event after delivery, so it must come from
            // new, unlike an event passed to sendEvent.
            QCoreApplication::postEvent(
                form_->Button1,
                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), i > 0));
        }
    });
    // Stop a while after the last press has been handled.
    QTimer poll;
    // An Escape armed in advance could end the run with presses still queued, so it is armed only
    // once all of them have been counted.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (watcher_->enterPresses < kPresses) return;
        // Stopped first, so that the Escape is armed once and not at every tick.
        poll.stop();
        AtFrame(Frames() + 4, [this] { Key(Qt::Key_Escape); });
    });
    poll.start(10);
    ClickStart();
    EXPECT_EQ(watcher_->enterPresses, kPresses);
    // 16 KiB over 3000 presses is about 5 bytes each, less than a nested call would need, so even
    // a shallow recursion per press would exceed it.
    EXPECT_LT(watcher_->shallowest - watcher_->deepest, 16u * 1024u) << "START nested";
    // AddressSanitizer holds freed memory back for a while (and checks for leaks itself).
    if (!kAddressSanitizer) {
        // The unit is kB, so the limit is 16 MiB, or about 5 kB for each press.
        EXPECT_LT(residentKb() - before, 16 * 1024);
    }
    const std::vector<int> shown = ShownFrameNumbers();
    EXPECT_NE(std::find(shown.begin() + 1, shown.end(), 0), shown.end()) << "did not start over";
}

// The picture control on its own, away from its window's corner: after a first picture, a
// second that differs from it in a few places reaches the screen whole, and nothing around
// the control is painted over.
struct TPictureChange {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // pixels whose colour changes
    // Applied with XOR: 0x000001 changes red by one step, 0xFFFFFF inverts the whole colour, and 0
    // changes nothing.
    Colour flip;                               // the bits that change in them
};
void PrintTo(const TPictureChange& c, std::ostream* out) { *out << c.name; }

// Not based on GuiTest: the control sits in a plain widget that the test builds itself.
class PictureControl : public ::testing::TestWithParam<TPictureChange> {};

TEST_P(PictureControl, ShowsEveryChangeAndPaintsNothingAroundIt) {
    QWidget window;
    window.resize(300, 280);
    // The window fills itself with one known colour, so that anything painted outside the control
    // stands out.
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0x12, 0x34, 0x56)));
    // The window is its parent and deletes it, so there is no delete here.
    auto* image = new TImage(&window);
    // The offsets are unequal and not zero, so mixing up window and control coordinates, or x and
    // y, shows. The size is twice the 128 x 128 picture.
    image->setGeometry(17, 9, 256, 256);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TBitmap picture(128, 128);
    for (int y = 0; y < 128; ++y) {
        // Neighbours differ in both directions, so a shifted or stale area cannot pass unnoticed.
        // The largest value, at 127, 127, is 0xFE80FC, which still fits in 24 bits.
        for (int x = 0; x < 128; ++x) picture.SetPixel(x, y, static_cast<Colour>(x * 0x020103 + y));
    }
    const qreal scale = window.devicePixelRatio();
    auto shows = [&](const TBitmap& bitmap) {
        // Painting happens in the event loop, so the screen is compared repeatedly while events
        // run, until it matches or the wait times out.
        return QTest::qWaitFor(
            [&] { return OnScreen(*image) == AtScale(ShownImage(bitmap), scale); });
    };
    image->SetPicture(picture);
    // The first picture must be on screen before the second is set. Otherwise both could end in
    // one paint, and repainting only the changes would go untested.
    ASSERT_TRUE(shows(picture));
    for (const auto& [x, y] : GetParam().changed) {
        picture.SetPixel(x, y, picture.Pixel(x, y) ^ GetParam().flip);
    }
    image->SetPicture(picture);
    ASSERT_TRUE(shows(picture)) << Difference(OnScreen(*image),
                                              AtScale(ShownImage(picture), scale));
    EXPECT_EQ(image->Picture(), ShownImage(picture));

    // The window's own colour all around the control.
    const auto* store = static_cast<const QImage*>(window.backingStore()->paintDevice());
    // The control in device pixels, rounded outwards. At a scale of 1.5 its left edge, 25.5,
    // becomes 25 and its right edge, 409.5, becomes 410, so pixels it covers only partly are not
    // taken for the window's.
    const QRect control =
        QRectF(QPointF(image->pos()) * scale, QSizeF(image->size()) * scale).toAlignedRect();
    for (int y = 0; y < store->height(); ++y) {
        for (int x = 0; x < store->width(); ++x) {
            if (control.contains(x, y)) continue;
            // An assertion, so that the first wrong pixel ends the test instead of thousands being
            // reported.
            ASSERT_EQ(store->pixel(x, y), qRgb(0x12, 0x34, 0x56))
                << "at (" << x << ", " << y << ")";
        }
    }
}

// The cases cover an identical second picture, the smallest step in one channel, both outer
// corners, the two ends of a row, and changes far apart, where a repainted area that is too small
// would leave old pixels.
INSTANTIATE_TEST_SUITE_P(
    Changes, PictureControl,
    ::testing::Values(TPictureChange{"Nothing", {}, 0},
                      TPictureChange{"BlueOfTheFirstPixel", {{0, 0}}, 0x010000},
                      TPictureChange{"RedOfTheLastPixel", {{127, 127}}, 0x000001},
                      TPictureChange{"BlueOfOneInTheMiddle", {{64, 30}}, 0x010000},
                      TPictureChange{"BothEndsOfOneRow", {{0, 64}, {127, 64}}, 0xFFFFFF},
                      TPictureChange{
                          "ScatteredPixels", {{5, 3}, {90, 40}, {41, 100}, {126, 1}}, 0x808080}),
    [](const auto& info) { return info.param.name; });

TEST(ApplicationTitle, IsTheProgramNameCutAtItsFirstFullStop) {
    // The folders go, then everything from the first full stop. The first character keeps its case
    // and the rest become lower case, so MyApp gives Myapp.
    for (const auto& [path, title] :
         {std::pair{"/usr/bin/tolmo", "tolmo"}, std::pair{"C:/Apps/TOLMO.EXE", "Tolmo"},
          std::pair{"Tolmo.Beta.exe", "Tolmo"}, std::pair{"MyApp", "Myapp"}, std::pair{"x", "x"}}) {
        EXPECT_EQ(TitleFromProgramPath(QString::fromUtf8(path)), QString::fromUtf8(title)) << path;
    }
    EXPECT_EQ(Application->Title(), "tolmo_gui_tests");
}

TEST(MessageText, GetsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    // The quote and the bracket sort before the full stop and get none, and neither does a stop
    // itself. The slash is the character directly after it and gets one, as letters and digits do.
    // An empty message stays empty.
    for (const auto& [message, shown] :
         {std::pair{"Stream read error", "Stream read error."},
          std::pair{"Ends with a stop.", "Ends with a stop."}, std::pair{"Quoted \"", "Quoted \""},
          std::pair{"Bracket)", "Bracket)"}, std::pair{"Slash/", "Slash/."},
          std::pair{"Digit 7", "Digit 7."}, std::pair{"", ""}}) {
        EXPECT_EQ(WithClosingFullStop(QString::fromUtf8(message)), QString::fromUtf8(shown))
            << message;
    }
}

}  // namespace
}  // namespace tolmo

// Takes the place of GoogleTest's stock main; what the fixture's runner returns becomes the exit
// code.
int main(int argc, char** argv) { return tolmo::fixtures::RunGuiTests(argc, argv); }
