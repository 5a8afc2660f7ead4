// The window's behaviour on the fake platform, with no display: the layout, the key table,
// START and its restart, a START that fails, and the close during an animation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/form1.h"
#include "effect/tables.h"
#include "platform/fake/fake_native.h"
#include "testing/window_fixtures.h"

namespace tolmo {
namespace {

using fixtures::SampleTexture;
using fixtures::Sequence;
using fixtures::TFrameBuffer;
// Several runs of frames one after another, each starting over: Runs({3, 2}) is 0 1 2 0 1.
std::vector<int> Runs(std::initializer_list<int> lengths) {
    std::vector<int> numbers;
    for (const int length : lengths) {
        const std::vector<int> run = Sequence(0, length);
        numbers.insert(numbers.end(), run.begin(), run.end());
    }
    return numbers;
}

class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StopRequested = false;
        application_.Initialize();
        application_.CreateForm(Form1);
        form_ = Form1;
        form_->Show();
    }
    std::vector<TBitmap>& Pictures() const { return form_->Image1->Native().pictures; }
    int Frames() const { return static_cast<int>(Pictures().size()); }
    TApplicationNative& App() { return fake::App(); }

    void Down(TKey key, TShiftState shift = {}, bool repeat = false) {
        fake::KeyDown(*form_, key, shift, repeat);
    }
    void Up(TKey key, TShiftState shift = {}, bool repeat = false) {
        fake::KeyUp(*form_, key, shift, repeat);
    }
    // Stops the animation with Escape once `frames` frames have been shown.
    void StopAtFrame(int frames) {
        fake::AtFrame(frames, [this] { Down(vkEscape); });
    }
    // Clicks START and dispatches, as the event loop would; returns once START has returned.
    void ClickStart() {
        fake::Click(*form_->Button1);
        Application->ProcessMessages();
    }

    // The index of the expected frame each shown frame is, -1 where it is none of them.
    std::vector<int> ShownFrameNumbers(
        const std::vector<TFrameBuffer>& expected = fixtures::ExpectedFrames()) const {
        std::vector<int> numbers;
        for (const TBitmap& shown : Pictures()) {
            TFrameBuffer frame;
            const bool whole = shown.KeptWidth() == kMapSize && shown.KeptHeight() == kMapSize;
            if (whole) std::memcpy(frame.bytes.data(), shown.ScanLine(0), frame.bytes.size());
            numbers.push_back(whole ? fixtures::FrameNumber(frame, expected) : -1);
        }
        return numbers;
    }

    fixtures::TWorkingFolder dir_;
    TApplication application_{"/opt/tolmo/bin/tolmo_form_tests"};
    TForm1* form_ = nullptr;
};

TEST_F(FormTest, WindowHasItsStoredLayout) {
    const TFormNative& window = form_->Native();
    EXPECT_EQ(window.caption, "Tolmo");
    EXPECT_EQ(window.clientWidth, 341);
    EXPECT_EQ(window.clientHeight, 258);
    EXPECT_EQ(window.fontName, "Tahoma");
    EXPECT_EQ(window.fontPoints, 8);
    EXPECT_TRUE(form_->KeyPreview);
    EXPECT_EQ(form_->Image1->Native().bounds, (TBounds{0, 0, 256, 256}));
    EXPECT_TRUE(Pictures().empty());
    EXPECT_EQ(form_->Button1->Native().bounds, (TBounds{262, 8, 75, 25}));
    EXPECT_EQ(form_->Button1->Native().caption, "START");
    EXPECT_TRUE(form_->Button1->Native().focused);
    EXPECT_EQ(Application->MainForm(), form_);
    EXPECT_EQ(Application->Title(), "tolmo_form_tests");
}

// The loop's order: pause, dispatch, check, shade, show. A key dispatched after a frame's
// pause ends the loop before another frame is shaded.
TEST_F(FormTest, StartShowsThePlainKernelsFramesUntilAKeyStopsIt) {
    StopAtFrame(6);
    ClickStart();
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 6));
    EXPECT_EQ(App().pauses, 7);
    EXPECT_TRUE(StopRequested);
    EXPECT_TRUE(form_->Button1->Native().focused);
    // Idle again: a key changes nothing.
    Down(vkEscape);
    Application->ProcessMessages();
    EXPECT_EQ(Frames(), 6);
}

enum class TEffect { Keeps, Stops, Restarts };

struct TKeyCase {
    const char* name;
    TKey key;
    TShiftState shift;
    TEffect effect;
};
void PrintTo(const TKeyCase& c, std::ostream* out) { *out << c.name; }

constexpr TShiftState kShift{.Shift = true};
constexpr TShiftState kCtrl{.Ctrl = true};
constexpr TShiftState kAlt{.Alt = true};

class KeyTable : public FormTest, public ::testing::WithParamInterface<TKeyCase> {};

// The key goes down and up after the third frame; Escape follows three frames later, unless
// the key itself stopped the animation.
TEST_P(KeyTable, WhileAnimating) {
    const TKeyCase& c = GetParam();
    bool stopRequestedAfterKey = false;
    fake::AtFrame(3, [&] {
        Down(c.key, c.shift);
        Up(c.key, c.shift);
        fake::AtFrame(4, [&] { stopRequestedAfterKey = StopRequested; });
        StopAtFrame(6);
    });
    ClickStart();
    EXPECT_TRUE(form_->Button1->Native().focused);
    EXPECT_FALSE(form_->Button1->Down());
    switch (c.effect) {
        case TEffect::Keeps:
            EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 6));
            EXPECT_FALSE(stopRequestedAfterKey) << "the key left a stop request";
            break;
        case TEffect::Stops:
            EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 3));
            break;
        case TEffect::Restarts:
            EXPECT_EQ(ShownFrameNumbers(), Runs({3, 3}));
            break;
    }
}

// Idle, the window's own keys leave no stop request behind, every other key does, and a
// key that presses START starts the animation. Either way the next START animates as usual.
TEST_P(KeyTable, WhileIdle) {
    const TKeyCase& c = GetParam();
    StopAtFrame(3);  // ends an animation the key may start
    Down(c.key, c.shift);
    Up(c.key, c.shift);
    Application->ProcessMessages();
    EXPECT_TRUE(form_->Button1->Native().focused);
    switch (c.effect) {
        case TEffect::Keeps:
        case TEffect::Stops:
            EXPECT_EQ(StopRequested, c.effect == TEffect::Stops);
            EXPECT_EQ(Frames(), 0);
            break;
        case TEffect::Restarts:
            EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 3));
            break;
    }
    App().triggers.clear();
    StopAtFrame(Frames() + 4);
    ClickStart();
    const std::vector<int> shown = ShownFrameNumbers();
    EXPECT_EQ(std::vector<int>(shown.end() - 4, shown.end()), Sequence(0, 4));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        TKeyCase{"Tab", vkTab, {}, TEffect::Keeps},
        TKeyCase{"ShiftTab", vkTab, kShift, TEffect::Keeps},
        TKeyCase{"CtrlTab", vkTab, kCtrl, TEffect::Stops},
        TKeyCase{"AltShiftTab", vkTab, {.Shift = true, .Alt = true}, TEffect::Stops},
        TKeyCase{"Left", vkLeft, {}, TEffect::Keeps},
        TKeyCase{"Right", vkRight, {}, TEffect::Keeps}, TKeyCase{"Up", vkUp, {}, TEffect::Keeps},
        TKeyCase{"ShiftDown", vkDown, kShift, TEffect::Keeps},
        TKeyCase{"CtrlLeft", vkLeft, kCtrl, TEffect::Keeps},
        TKeyCase{"CtrlShiftUp", vkUp, {.Shift = true, .Ctrl = true}, TEffect::Keeps},
        TKeyCase{"AltLeft", vkLeft, kAlt, TEffect::Stops},
        TKeyCase{"Enter", vkReturn, {}, TEffect::Restarts},
        TKeyCase{"ShiftEnter", vkReturn, kShift, TEffect::Stops},
        TKeyCase{"CtrlEnter", vkReturn, kCtrl, TEffect::Stops},
        TKeyCase{"AltEnter", vkReturn, kAlt, TEffect::Stops},
        TKeyCase{"Space", vkSpace, {}, TEffect::Restarts},
        TKeyCase{"CtrlSpace", vkSpace, kCtrl, TEffect::Restarts},
        TKeyCase{"Escape", vkEscape, {}, TEffect::Stops},
        TKeyCase{"Letter", 'A', {}, TEffect::Stops}, TKeyCase{"Digit", '7', {}, TEffect::Stops},
        TKeyCase{"Shift", vkShift, kShift, TEffect::Stops},
        TKeyCase{"Control", vkControl, kCtrl, TEffect::Stops},
        TKeyCase{"Alt", vkMenu, kAlt, TEffect::Stops}, TKeyCase{"F10", vkF10, {}, TEffect::Stops},
        TKeyCase{"AltF4", static_cast<TKey>(vkF1 + 3), kAlt, TEffect::Stops},
        TKeyCase{"ContextMenu", vkApps, {}, TEffect::Stops},
        TKeyCase{"UnknownKey", vkUnknown, {}, TEffect::Stops}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Keys as a keyboard sends them over time: each event is dispatched on its own, while idle;
// any START they cause is stopped after two frames.
struct TKeyEvent {
    bool down;
    TKey key;
    TShiftState shift;
    bool repeat;
};
struct TSequenceCase {
    const char* name;
    std::vector<TKeyEvent> events;
    int starts;           // how many times START runs
    int startsBeforeEnd;  // of those, how many before the last event
    bool stopRequested;   // when it never runs
};
void PrintTo(const TSequenceCase& c, std::ostream* out) { *out << c.name; }

class KeySequence : public FormTest, public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(KeySequence, StartsAsOftenAsTheKeysPressIt) {
    const TSequenceCase& c = GetParam();
    auto starts = [this] {
        const std::vector<int> shown = ShownFrameNumbers();
        return static_cast<int>(std::count(shown.begin(), shown.end(), 0));
    };
    int startsBeforeEnd = 0;
    for (const TKeyEvent& e : c.events) {
        startsBeforeEnd = starts();
        StopAtFrame(Frames() + 2);
        e.down ? Down(e.key, e.shift, e.repeat) : Up(e.key, e.shift, e.repeat);
        Application->ProcessMessages();
        App().triggers.clear();
        EXPECT_TRUE(e.down || e.repeat || !form_->Button1->Down()) << "START still looks pressed";
    }
    EXPECT_EQ(starts(), c.starts);
    EXPECT_EQ(startsBeforeEnd, c.startsBeforeEnd);
    if (c.starts == 0) {
        EXPECT_EQ(StopRequested, c.stopRequested);
    }
}

constexpr TKeyEvent Press(TKey key, TShiftState shift = {}) { return {true, key, shift, false}; }
constexpr TKeyEvent Repeat(TKey key, TShiftState shift = {}) { return {true, key, shift, true}; }
constexpr TKeyEvent Release(TKey key, TShiftState shift = {}) { return {false, key, shift, false}; }
// Some keyboards' auto-repeat sends a release before each repeated press.
constexpr TKeyEvent RepeatedRelease(TKey key) { return {false, key, {}, true}; }

INSTANTIATE_TEST_SUITE_P(
    Keyboard, KeySequence,
    ::testing::Values(
        TSequenceCase{"SpacePressedAndLetGo", {Press(vkSpace), Release(vkSpace)}, 1, 0, false},
        TSequenceCase{"SpaceHeld",
                      {Press(vkSpace), Repeat(vkSpace), Repeat(vkSpace), Release(vkSpace)},
                      1,
                      0,
                      false},
        TSequenceCase{"SpaceHeldWithRepeatedReleases",
                      {Press(vkSpace), RepeatedRelease(vkSpace), Repeat(vkSpace),
                       RepeatedRelease(vkSpace), Repeat(vkSpace), Release(vkSpace)},
                      1,
                      0,
                      false},
        TSequenceCase{"SpaceLetGoWithoutAPress", {Release(vkSpace)}, 0, 0, false},
        TSequenceCase{"SpaceHeldAlone", {Press(vkSpace), Repeat(vkSpace)}, 0, 0, true},
        TSequenceCase{"EnterHeld",
                      {Press(vkReturn), Repeat(vkReturn), Repeat(vkReturn), Release(vkReturn)},
                      3,
                      3,
                      false},
        TSequenceCase{"CtrlRightHeld",
                      {Press(vkControl, kCtrl), Press(vkRight, kCtrl), Repeat(vkRight, kCtrl),
                       Release(vkRight, kCtrl)},
                      0,
                      0,
                      true},
        TSequenceCase{"CtrlHeldThenRightArrow",
                      {Press(vkRight, kCtrl), Repeat(vkRight, kCtrl), Release(vkRight, kCtrl)},
                      0,
                      0,
                      false},
        TSequenceCase{"ShiftTab",
                      {Press(vkShift, kShift), Press(vkTab, kShift), Release(vkTab, kShift),
                       Release(vkShift)},
                      0,
                      0,
                      true}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A key held down while START is clicked: the new animation runs until the key's next
// repeat, which stops it as any key-down does.
TEST_F(FormTest, AKeyHeldAcrossAStartStopsItAtItsNextRepeat) {
    for (const TKeyEvent held : {Press('A'), Press(vkShift, kShift)}) {
        Down(held.key, held.shift);
        const int before = Frames();
        const TKeyEvent repeat = Repeat(held.key, held.shift);
        fake::AtFrame(before + 3, [&] { Down(repeat.key, repeat.shift, repeat.repeat); });
        StopAtFrame(before + 30);  // where the repeat does not stop it
        ClickStart();
        App().triggers.clear();
        Up(held.key, held.shift);
        const std::vector<int> shown = ShownFrameNumbers();
        EXPECT_EQ(std::vector<int>(shown.begin() + before, shown.end()), Runs({3}))
            << "held key " << held.key;
    }
}

// START while animating starts the animation over in the running loop, however often: the
// event dispatch never goes deeper than the frame loop's own.
TEST_F(FormTest, StartDuringAnAnimationStartsItOverInPlace) {
    fake::AtFrame(3, [this] {
        for (int i = 0; i < 3000; ++i) Down(vkReturn, {}, i > 0);
        fake::AtFrame(3 + 4, [this] {
            fake::Click(*form_->Button1);
            StopAtFrame(3 + 4 + 2);
        });
    });
    ClickStart();
    EXPECT_EQ(ShownFrameNumbers(), Runs({3, 4, 2}));
    EXPECT_TRUE(StopRequested);
    // One key ended every START: idle again.
    Application->ProcessMessages();
    EXPECT_EQ(Frames(), 9);
}

// A texture of another size is cut or padded to 128 x 128 before the frames are shaded into
// it: its top-left corner, or its own pixels beside white.
TEST_F(FormTest, TexturesOfOtherSizesAreCutOrPadded) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{64, 64}, Case{256, 256}, Case{200, 30}, Case{0, 0}}) {
        const bmp::TPicture texture =
            fixtures::Pattern(c.width, c.height, fixtures::ManyColours(40));
        bmp::WriteFile("t128_1.bmp",
                       c.width == 0 ? std::vector<std::uint8_t>{} : bmp::Build(texture));
        Pictures().clear();
        App().frames = 0;
        StopAtFrame(4);
        ClickStart();
        EXPECT_EQ(ShownFrameNumbers(fixtures::PlainFrames("t128_1.bmp", 4)), Sequence(0, 4))
            << c.width << " x " << c.height;
        const bool covered = c.width > 127 && c.height > 127;
        EXPECT_EQ(Pictures().back().Pixel(127, 127), covered ? texture.At(127, 127) : 0xFFFFFF);
    }
}

class FailedStart : public FormTest,
                    public ::testing::WithParamInterface<fixtures::TBrokenTexture> {};

// The box shows the loader's error with the application's title and the closing full stop;
// nothing is shown or built, the stop request stays as it was, and the window is ready for
// another START. (The texts themselves are the loader's tests' business.)
TEST_P(FailedStart, ShowsTheErrorAndLeavesTheWindowReady) {
    const fixtures::TBrokenTexture& c = GetParam();
    const std::string texture = dir_.File("t128_1.bmp");
    c.spoil(texture);
    TBitmap bitmap;
    const std::string error = fixtures::LoadError(bitmap, "t128_1.bmp");
    ASSERT_NE(error, "loaded");
    for (const bool keyBefore : {false, true}) {
        if (keyBefore) Down('A');
        ClickStart();
        EXPECT_EQ(StopRequested, keyBefore);
    }
    ASSERT_EQ(App().boxes.size(), 2u);
    EXPECT_EQ(App().boxes[0].title, "tolmo_form_tests");
    EXPECT_TRUE(App().boxes[0].owned) << "the box is not the window's";
    EXPECT_EQ(App().boxes[0].text, WithClosingFullStop(error));
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(App().pauses, 0);

    std::filesystem::copy_file(SampleTexture(), texture,
                               std::filesystem::copy_options::overwrite_existing);
    StopAtFrame(3);
    ClickStart();
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 3));
}

INSTANTIATE_TEST_SUITE_P(Textures, FailedStart, ::testing::ValuesIn(fixtures::BrokenTextures()),
                         fixtures::BrokenTextureName);

// A restart whose texture cannot be loaded shows its box, and the animation goes on as it was.
TEST_F(FormTest, AFailedRestartLetsTheAnimationGoOn) {
    fake::AtFrame(4, [this] {
        std::filesystem::remove("t128_1.bmp");
        Down(vkReturn);
        StopAtFrame(10);
    });
    ClickStart();
    ASSERT_EQ(App().boxes.size(), 1u);
    EXPECT_EQ(App().boxes[0].framesWhenShown, 4);
    std::filesystem::copy_file(SampleTexture(), "t128_1.bmp");
    EXPECT_EQ(ShownFrameNumbers(), Sequence(0, 10)) << "the light did not carry on";
}

// A key handled in the same dispatch as a failed restart still stops the animation.
TEST_F(FormTest, AKeyBeforeAFailedRestartStillStopsTheAnimation) {
    fake::AtFrame(3, [this] {
        std::filesystem::remove("t128_1.bmp");
        Down('A');
        Down(vkReturn);
        StopAtFrame(10);  // should it go on
    });
    ClickStart();
    EXPECT_EQ(App().boxes.size(), 1u);
    EXPECT_EQ(Frames(), 3) << "the key before the failed START was lost";
}

class ProgramEnd : public FormTest, public ::testing::WithParamInterface<bool> {};

// Idle, the close button ends the program at once. While animating, the window stays until
// the frame loop has ended, which it does at its next check, and no frame is shaded after.
TEST_P(ProgramEnd, ClosingTheWindowEndsTheProgram) {
    const bool animating = GetParam();
    bool visibleAfterClose = false;
    auto close = [&] {
        fake::CloseButton(*form_);
        fake::Post([&] { visibleAfterClose = form_->Visible(); });
    };
    if (animating) {
        fake::Click(*form_->Button1);
        fake::AtFrame(3, close);
    } else {
        close();
    }
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(form_->Visible());
    EXPECT_EQ(Frames(), animating ? 3 : 0);
    EXPECT_EQ(visibleAfterClose, animating);
    EXPECT_FALSE(StopRequested) << "the close came with no key";
}

// A window the system cannot make shows its error in a box of its own, and the program then
// ends with a failure instead of running.
TEST(FormCreation, AWindowThatCannotBeMadeShowsItsErrorAndTheProgramFails) {
    TApplication application("/opt/tolmo/bin/tolmo");
    application.Initialize();
    fake::App().failNextWindow = true;
    TForm1* form = nullptr;
    application.CreateForm(form);
    EXPECT_EQ(form, nullptr);
    ASSERT_EQ(fake::App().boxes.size(), 1u);
    EXPECT_EQ(fake::App().boxes[0].title, "tolmo");
    EXPECT_EQ(fake::App().boxes[0].text.rfind("Cannot create the window. ", 0), 0u);
    EXPECT_FALSE(fake::App().boxes[0].owned);
    EXPECT_NE(application.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(IdleOrAnimating, ProgramEnd, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "Animating" : "Idle"; });

TEST_F(FormTest, TitleIsTheProgramNameCutAtItsFirstFullStop) {
    using TCase = std::pair<const char*, const char*>;
    const TCase cases[] = {{"/usr/bin/tolmo", "tolmo"},
                           {"/opt/TOLMO.EXE", "Tolmo"},
                           {"Tolmo.Beta.exe", "Tolmo"},
                           {"MyApp", "Myapp"},
                           {"x", "x"},
                           {"/usr/bin/.hidden", ""},
                           {"", ""},
                           // A first character of two, three and four bytes stays whole.
                           {"/opt/\xC3\x96LMO.EXE", "\xC3\x96lmo"},
                           {"/opt/\xE2\x82\xACLMO.EXE", "\xE2\x82\xAClmo"},
                           {"/opt/\xF0\x9F\x94\xA6LMO", "\xF0\x9F\x94\xA6lmo"}};
    // A backslash separates folders on Windows, and is part of a file's name elsewhere.
#ifdef _WIN32
    const TCase systemCases[] = {{"C:\\Program Files\\Tolmo\\TOLMO.EXE", "Tolmo"},
                                 {"C:\\Tolmo.1/bin\\tolmo.exe", "tolmo"},
                                 {"C:/Tolmo.1\\bin/TOLMO", "Tolmo"}};
#else
    const TCase systemCases[] = {{"/opt/Tolmo.1/TOLMO\\BETA", "Tolmo\\beta"}};
#endif
    for (const auto& table : {std::span<const TCase>(cases), std::span<const TCase>(systemCases)}) {
        for (const auto& [path, title] : table)
            EXPECT_EQ(TitleFromProgramPath(path), title) << path;
    }
}

TEST(MessageText, GetsAFullStopOnlyAfterCharactersThatSortAfterIt) {
    for (const auto& [message, shown] :
         {std::pair{"Stream read error", "Stream read error."},
          std::pair{"Ends with a stop.", "Ends with a stop."}, std::pair{"Quoted \"", "Quoted \""},
          std::pair{"Bracket)", "Bracket)"}, std::pair{"Slash/", "Slash/."},
          std::pair{"Digit 7", "Digit 7."}, std::pair{"Accent \xC3\xA9", "Accent \xC3\xA9."},
          std::pair{"", ""}}) {
        EXPECT_EQ(WithClosingFullStop(message), shown) << message;
    }
}

}  // namespace
}  // namespace tolmo
