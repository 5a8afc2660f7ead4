#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/qt/tests/gui_fixture.h"

namespace tolmo {
namespace {

using fixtures::AsImage;
using fixtures::AtScale;
using fixtures::Difference;
using fixtures::GuiTest;
using fixtures::OnScreen;
using fixtures::SampleTexture;
using fixtures::Sequence;

TEST_F(GuiTest, WindowHasItsStoredLayoutAndKeepsItWhenResized) {
    EXPECT_EQ(Window().windowTitle(), "Tolmo");
    EXPECT_EQ(Window().size(), QSize(341, 258));
    EXPECT_EQ(Button().text(), "START");
    EXPECT_TRUE(Image().Picture().isNull());
    // Until the first frame the picture area shows the window's colour.
    QCoreApplication::processEvents();
    QImage shown = OnScreen(Image());
    if (shown.isNull()) shown = Image().grab().toImage();  // no image backing store here
    const QRgb window = Window().palette().window().color().rgb();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            ASSERT_EQ(shown.pixel(x, y), window) << "at " << x << ", " << y;
        }
    }
    for (const QSize size : {QSize(341, 258), QSize(800, 600), QSize(100, 80)}) {
        Window().resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(Image().geometry(), QRect(0, 0, 256, 256));
        EXPECT_EQ(Button().geometry(), QRect(262, 8, 75, 25));
    }
    EXPECT_TRUE(Button().hasFocus());
    EXPECT_EQ(Image().focusPolicy(), Qt::NoFocus);
}

TEST_F(GuiTest, WindowCarriesTheProgramsIcon) {
    const QIcon icon = Window().windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.tolmoproject.Tolmo");
}

// Under Fusion, which shows a focus frame only once the keyboard has moved the focus, START
// shows it whenever the window is active, also after a click.
TEST_F(GuiTest, StartShowsTheKeyboardFocusCue) {
    ASSERT_EQ(QApplication::style()->name().toLower(), "fusion");
    auto render = [this] {
        QCoreApplication::processEvents();
        return Button().grab().toImage();
    };
    const QImage shown = render();
    Window().setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage withoutCue = render();
    EXPECT_NE(shown, withoutCue) << "START shows no focus cue";

    AtFrame(2, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    ASSERT_TRUE(Button().hasFocus());
    EXPECT_EQ(render(), shown) << "the focus cue went with the click";
}

TEST_F(GuiTest, ScreenReadersSeeAWindowAndAPicture) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tolmo");
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&Image());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), "Lit relief");
    EXPECT_FALSE(picture->text(QAccessible::Description).isEmpty());
    QAccessibleInterface* start = QAccessible::queryAccessibleInterface(&Button());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->role(), QAccessible::Button);
    EXPECT_EQ(start->text(QAccessible::Name), "START");
}

TEST_F(GuiTest, StartAnimatesTheEffectsFramesUntilAKeyStopsIt) {
    AtFrame(6, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    const int shownAtStop = Frames();
    // Whatever was pending has been dispatched, and nothing more is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frames(), shownAtStop) << "a frame was shown after the stop";
    ASSERT_GE(shownAtStop, 5);
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, shownAtStop));

    // The last frame stays, each pixel shown as a 2 x 2 block: what the picture area shows
    // is the last expected frame, pixel for pixel, both on screen and when it is grabbed.
    // Every frame before it reached the screen whole, though only its changes were repainted.
    std::vector<QImage> expected;
    for (int i = 0; i < shownAtStop; ++i)
        expected.push_back(AsImage(fixtures::ExpectedFrames()[i]));
    EXPECT_EQ(Image().Picture(), expected.back());
    // Where the screen's pixels are not whole multiples of ours, the picture is sampled;
    // PartialRepaintsLeaveWhatAWholeRepaintShows holds it to a whole repaint there.
    const qreal scale = Window().devicePixelRatio();
    if (scale != std::floor(scale)) return;
    const QImage grabbed = Image().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Difference(grabbed, AtScale(expected.back(), scale)), "");
    const std::vector<QImage>& screens = watcher_->screens;
    for (std::size_t i = 1; i < screens.size(); ++i) {
        ASSERT_EQ(Difference(screens[i], AtScale(expected[i - 1], scale)), "")
            << "frame " << i - 1 << " on screen";
    }
    EXPECT_EQ(Difference(OnScreen(Image()), AtScale(expected.back(), scale)), "")
        << "the last frame on screen";
}

// What the form receives of Qt's key events: the virtual key, Shift, Ctrl and Alt, and the
// auto-repeat mark, once for each event.
class TKeyRecorder : public TForm {
  public:
    struct TSeen {
        bool down;
        TKey key;
        TShiftState shift;
        bool repeat;
        bool operator==(const TSeen&) const = default;
    };

    TKeyRecorder() {
        KeyPreview = true;
        button = Own(std::make_unique<TButton>(*this));
        button->OnClick = [this](TObject*) { ++clicks; };
        button->SetFocus();
    }
    bool KeyDown(TKey key, TShiftState shift, bool repeat) override {
        seen.push_back({true, key, shift, repeat});
        return take;
    }
    bool KeyUp(TKey key, TShiftState shift, bool repeat) override {
        seen.push_back({false, key, shift, repeat});
        return take;
    }

    TButton* button;
    std::vector<TSeen> seen;
    bool take = true;
    int clicks = 0;
};

void PrintTo(const TKeyRecorder::TSeen& s, std::ostream* out) {
    *out << (s.down ? "down " : "up ") << s.key << (s.shift.Shift ? " Shift" : "")
         << (s.shift.Ctrl ? " Ctrl" : "") << (s.shift.Alt ? " Alt" : "")
         << (s.repeat ? " repeat" : "");
}

class KeyTranslation : public ::testing::Test {
  protected:
    void SetUp() override {
        form_.Show();
        QApplication::setActiveWindow(&form_.Native());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_.Native()));
        ASSERT_TRUE(form_.button->Native().hasFocus());
    }
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(type, key, modifiers, text, repeat);
        QApplication::sendEvent(&form_.button->Native(), &event);
    }

    TKeyRecorder form_;
};

TEST_F(KeyTranslation, QtKeysReachTheFormAsVirtualKeysWithTheirModifiers) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        TKey key;
        TShiftState shift;
    };
    const Case cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, vkTab, {}},
        {Qt::Key_Backtab, Qt::ShiftModifier, vkTab, {.Shift = true}},
        {Qt::Key_Tab, Qt::ControlModifier, vkTab, {.Ctrl = true}},
        {Qt::Key_Return, Qt::NoModifier, vkReturn, {}},
        {Qt::Key_Enter, Qt::KeypadModifier, vkReturn, {}},
        {Qt::Key_Return, Qt::MetaModifier, vkReturn, {}},
        {Qt::Key_Space, Qt::NoModifier, vkSpace, {}},
        {Qt::Key_Escape, Qt::NoModifier, vkEscape, {}},
        {Qt::Key_Left, Qt::NoModifier, vkLeft, {}},
        {Qt::Key_Up, Qt::AltModifier, vkUp, {.Alt = true}},
        {Qt::Key_Right, Qt::ControlModifier, vkRight, {.Ctrl = true}},
        {Qt::Key_Down, Qt::ShiftModifier, vkDown, {.Shift = true}},
        {Qt::Key_A, Qt::NoModifier, 'A', {}},
        {Qt::Key_7, Qt::NoModifier, '7', {}},
        {Qt::Key_F10, Qt::NoModifier, vkF10, {}},
        {Qt::Key_F4, Qt::AltModifier, static_cast<TKey>(vkF1 + 3), {.Alt = true}},
        {Qt::Key_Menu, Qt::NoModifier, vkApps, {}},
        {Qt::Key_Meta, Qt::MetaModifier, vkLWin, {}},
        {Qt::Key_Dead_Acute, Qt::NoModifier, vkUnknown, {}},
    };
    for (const bool take : {true, false}) {
        form_.take = take;
        for (const Case& c : cases) {
            form_.seen.clear();
            Send(QEvent::KeyPress, c.qtKey, c.modifiers);
            Send(QEvent::KeyPress, c.qtKey, c.modifiers, true);
            Send(QEvent::KeyRelease, c.qtKey, c.modifiers, true);
            Send(QEvent::KeyRelease, c.qtKey, c.modifiers);
            const std::vector<TKeyRecorder::TSeen> expected = {{true, c.key, c.shift, false},
                                                               {true, c.key, c.shift, true},
                                                               {false, c.key, c.shift, true},
                                                               {false, c.key, c.shift, false}};
            EXPECT_EQ(form_.seen, expected) << "Qt key " << std::hex << c.qtKey;
        }
    }
}

// A modifier's own key goes down with its modifier held and comes up with it let go, as the
// keyboard's state has it after each.
TEST_F(KeyTranslation, AModifiersOwnKeyCarriesTheStateAfterIt) {
    for (const auto& [qtKey, modifier, key, held] :
         {std::tuple{Qt::Key_Shift, Qt::ShiftModifier, vkShift, TShiftState{.Shift = true}},
          std::tuple{Qt::Key_Control, Qt::ControlModifier, vkControl, TShiftState{.Ctrl = true}},
          std::tuple{Qt::Key_Alt, Qt::AltModifier, vkMenu, TShiftState{.Alt = true}}}) {
        form_.seen.clear();
        // Qt's events for these carry the state before them, as X11 reports it.
        Send(QEvent::KeyPress, qtKey, Qt::NoModifier);
        Send(QEvent::KeyRelease, qtKey, modifier);
        const std::vector<TKeyRecorder::TSeen> expected = {{true, key, held, false},
                                                           {false, key, {}, false}};
        EXPECT_EQ(form_.seen, expected) << "Qt key " << std::hex << qtKey;
    }
}

// A key the form takes goes no further: Space does not click the button. One it leaves
// reaches the button, whose own Space clicks it.
TEST_F(KeyTranslation, WhatTheFormTakesTheButtonNeverSees) {
    for (const bool take : {true, false}) {
        form_.take = take;
        form_.clicks = 0;
        Send(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        Send(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
        EXPECT_EQ(form_.clicks, take ? 0 : 1) << (take ? "taken" : "left");
    }
}

class ErrorBox : public GuiTest, public ::testing::WithParamInterface<fixtures::TBrokenTexture> {};

TEST_P(ErrorBox, ShowsTheMessageAndLeavesTheWindowReady) {
    const fixtures::TBrokenTexture& c = GetParam();
    const std::string texture = dir_.File("t128_1.bmp");
    c.spoil(texture);
    WatchForBoxes();
    ClickStart();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(StopRequested) << "a key typed into the box reached the window";
    EXPECT_EQ(boxes_[0].title.toStdString(), Application->Title());
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes_[0].text.toStdString(), c.text(texture));
    EXPECT_TRUE(Image().Picture().isNull()) << "the picture changed";
    EXPECT_EQ(Frames(), 0);

    // Ready for another START once the texture is back.
    std::filesystem::copy_file(SampleTexture(), texture,
                               std::filesystem::copy_options::overwrite_existing);
    AtFrame(3, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    EXPECT_GE(Frames(), 3);
}

INSTANTIATE_TEST_SUITE_P(Textures, ErrorBox, ::testing::ValuesIn(fixtures::BrokenTextures()),
                         fixtures::BrokenTextureName);

TEST_F(GuiTest, AFailedRestartHoldsTheAnimationWhileItsBoxIsOpenThenGoesOn) {
    WatchForBoxes(60);
    int framesAtRestart = -1;
    AtFrame(4, [&] {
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
    std::filesystem::copy_file(SampleTexture(), "t128_1.bmp");
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, Frames())) << "the light did not carry on";
}

// A failed START leaves the stop request as it was, and keys typed into its box do not reach
// the window.
// The picture control on its own, away from its window's corner: after a first picture, a
// second that differs from it in a few places reaches the screen whole, and nothing around
// the control is painted over.
struct TPictureChange {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // pixels whose colour changes
    Colour flip;                               // the bits that change in them
};
void PrintTo(const TPictureChange& c, std::ostream* out) { *out << c.name; }

class PictureControl : public ::testing::TestWithParam<TPictureChange> {};

// The widths of the runs of one colour along the middle row and the middle column of a
// picture on screen, whose neighbouring pixels all differ.
std::set<int> BlockWidths(const QImage& shown) {
    std::set<int> widths;
    auto runs = [&](int length, const std::function<QRgb(int)>& pixel) {
        int start = 0;
        for (int i = 1; i <= length; ++i) {
            if (i == length || pixel(i) != pixel(start)) {
                widths.insert(i - start);
                start = i;
            }
        }
    };
    runs(shown.width(), [&](int x) { return shown.pixel(x, shown.height() / 2); });
    runs(shown.height(), [&](int y) { return shown.pixel(shown.width() / 2, y); });
    return widths;
}

TEST_P(PictureControl, ShowsEveryChangeAndPaintsNothingAroundIt) {
    QWidget window;
    window.resize(300, 280);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(0x12, 0x34, 0x56)));
    auto* image = new TImageNative(&window);
    image->setGeometry(17, 9, 256, 256);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TBitmap picture(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) picture.SetPixel(x, y, static_cast<Colour>(x * 0x020103 + y));
    }
    // Where the screen has a whole number of pixels to a pixel, the picture on screen is the
    // bitmap, every pixel repeated; elsewhere it is sampled, and must be what painting the
    // same picture whole gives.
    const qreal scale = window.devicePixelRatio();
    auto shows = [&](const TBitmap& bitmap) {
        if (scale == std::floor(scale)) {
            return QTest::qWaitFor(
                [&] { return OnScreen(*image) == AtScale(AsImage(bitmap), scale); });
        }
        QCoreApplication::processEvents();
        const QImage partly = OnScreen(*image);
        image->repaint();
        return partly == OnScreen(*image);
    };
    image->SetPicture(picture);
    ASSERT_TRUE(shows(picture));
    // Every pixel a block of the screen's pixels: 2 x scale of them where that is whole, and
    // elsewhere one rounding of the 128 pixels' edges, so two neighbouring widths at most.
    const std::set<int> widths = BlockWidths(OnScreen(*image));
    ASSERT_FALSE(widths.empty());
    EXPECT_LE(*widths.rbegin() - *widths.begin(), 1) << "blocks of " << widths.size() << " widths";
    if (scale == std::floor(scale)) {
        EXPECT_EQ(widths, std::set<int>{static_cast<int>(2 * scale)});
    }
    for (const auto& [x, y] : GetParam().changed) {
        picture.SetPixel(x, y, picture.Pixel(x, y) ^ GetParam().flip);
    }
    image->SetPicture(picture);
    ASSERT_TRUE(shows(picture)) << Difference(OnScreen(*image), AtScale(AsImage(picture), scale));
    EXPECT_EQ(image->Picture(), AsImage(picture));

    // The window's own colour all around the control.
    const auto* store = static_cast<const QImage*>(window.backingStore()->paintDevice());
    const QRect control =
        QRectF(QPointF(image->pos()) * scale, QSizeF(image->size()) * scale).toAlignedRect();
    for (int y = 0; y < store->height(); ++y) {
        for (int x = 0; x < store->width(); ++x) {
            if (control.contains(x, y)) continue;
            ASSERT_EQ(store->pixel(x, y), qRgb(0x12, 0x34, 0x56))
                << "at (" << x << ", " << y << ")";
        }
    }
}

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

// A window event that asks for what is on screen again, as the window system sends when the
// window is uncovered: Qt shows its backing store again, repainting what is marked dirty.
void Expose(QWidget& window) {
    QExposeEvent expose(QRegion(QRect(QPoint(0, 0), window.windowHandle()->size())));
    QCoreApplication::sendEvent(window.windowHandle(), &expose);
    QCoreApplication::processEvents();
}

// What the X server shows of the picture area, on a real display; null elsewhere.
QImage ScreenGrab(const QWidget& control) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    const QWidget& window = *control.window();
    const QPoint at = control.mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), control.width(), control.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// After frames repainted in part and an expose, the picture on screen is what painting the
// same frame whole gives, whatever the screen's scale; where the screen has a whole number
// of pixels to a pixel, that is the frame itself, every pixel repeated.
TEST_F(GuiTest, PartialRepaintsLeaveWhatAWholeRepaintShows) {
    AtFrame(20, [this] { Key(Qt::Key_Escape); });
    ClickStart();
    ASSERT_GE(Frames(), 20);
    QCoreApplication::processEvents();
    const QImage beforeExpose = OnScreen(Image());
    Expose(Window());
    const QImage partial = OnScreen(Image());
    EXPECT_EQ(Difference(beforeExpose, partial), "") << "the expose changed the picture";
    const QImage partialOnDisplay = ScreenGrab(Image());
    Window().repaint();
    Expose(Window());
    EXPECT_EQ(Difference(partial, OnScreen(Image())), "");
    if (!partialOnDisplay.isNull()) {
        ASSERT_TRUE(WaitFor([&] {
            return Difference(partialOnDisplay, ScreenGrab(Image())) == "";
        })) << Difference(partialOnDisplay, ScreenGrab(Image()));
    }
    const qreal scale = Window().devicePixelRatio();
    if (scale == std::floor(scale)) {
        EXPECT_EQ(Difference(partial, AtScale(Image().Picture(), scale)), "");
    }
}

TEST(ApplicationTitle, LowersEveryLetterAfterTheFirstBeyondAsciiToo) {
    EXPECT_EQ(TitleFromProgramPath("/opt/T\xC3\x96LMO.EXE"), "T\xC3\xB6lmo");
    EXPECT_EQ(TitleFromProgramPath("\xC3\x96LMO"), "\xC3\x96lmo");
    EXPECT_EQ(Application->Title(), "tolmo_gui_tests");
}

}  // namespace
}  // namespace tolmo

int main(int argc, char** argv) { return tolmo::fixtures::RunGuiTests(argc, argv); }
