// The program on its Win32 platform, on a real display: the window as the form builds it, the
// frames it paints, read back from the screen, and the keyboard as the system delivers it
// (SendInput). The first tests run the form in this process, some of them without the screen
// (key messages built by the test, a paint into memory); the last ones run tolmo.exe
// itself and look at its windows from outside, as a user's tools would.
//
// An event loop runs the whole time, the test's own, the frame loop's or a message box's, so
// the test's steps run from a timer that every one of them dispatches: each step waits for a
// condition, and a deadline ends a test that never meets it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form1.h"
#include "base/system_text.h"
#include "platform/win32/win32_native.h"
#include "testing/bmp_builder.h"
#include "testing/window_fixtures.h"

namespace tolmo {
namespace {

using fixtures::SampleTexture;
using fixtures::TDeadline;
using fixtures::TTempDir;
using TPicture = std::vector<std::uint32_t>;  // 0x00RRGGBB, top row first

// What `control` shows on the screen, `width` x `height` pixels from its top-left corner: read
// through its own window when it is this process's, through the whole screen otherwise.
TPicture OnScreen(HWND control, int width, int height) {
    DWORD process = 0;
    GetWindowThreadProcessId(control, &process);
    const bool own = process == GetCurrentProcessId();
    POINT corner{0, 0};
    if (!own) ClientToScreen(control, &corner);
    HDC screen = GetDC(own ? control : nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, corner.x, corner.y, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    TPicture picture(pixels, pixels + static_cast<std::size_t>(width) * height);
    for (std::uint32_t& pixel : picture) pixel &= 0xFFFFFF;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(own ? control : nullptr, screen);
    return picture;
}

// The number of the expected frame a square picture shows, every pixel a block of the same
// whole number of the picture's pixels, or -1 (for a picture whose side is no whole multiple
// of the frame's, too).
int FrameNumber(const TPicture& picture) {
    int side = 0;
    while (static_cast<std::size_t>(side) * side < picture.size()) ++side;
    if (static_cast<std::size_t>(side) * side != picture.size() || side % kMapSize != 0) {
        return -1;
    }
    const auto frame = fixtures::FrameOfBlocks(side / kMapSize, [&](int x, int y) {
        const std::uint32_t rgb = picture[static_cast<std::size_t>(y) * side + x];
        return ColourOf(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb));
    });
    return frame ? fixtures::FrameNumber(*frame) : -1;
}

// Real key strokes, as the keyboard gives them: to the window that has the focus.
struct TStroke {
    WORD key;
    bool up;
};
void Type(std::initializer_list<TStroke> strokes) {
    std::vector<INPUT> inputs;
    for (const TStroke& stroke : strokes) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = stroke.key;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC));
        const bool extended = (stroke.key >= VK_PRIOR && stroke.key <= VK_DOWN) ||
                              stroke.key == VK_INSERT || stroke.key == VK_DELETE;
        input.ki.dwFlags =
            (stroke.up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}
// A key pressed and let go with `held` down around it.
void Press(WORD key, const std::vector<WORD>& held = {}) {
    for (WORD modifier : held) Type({{modifier, false}});
    Type({{key, false}, {key, true}});
    for (auto it = held.rbegin(); it != held.rend(); ++it) Type({{*it, true}});
}

// The test's steps, run in turn from a timer that every event loop of this thread dispatches.
// A step returns true once it is done; the next runs at the following tick.
class TScript {
  public:
    using TStep = std::function<bool()>;

    TScript& Then(TStep step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // A step that does `action` and is done at once.
    TScript& Do(std::function<void()> action) {
        return Then([action = std::move(action)] {
            action();
            return true;
        });
    }
    // Runs every step; false when the deadline came first. `unwind` ends whatever loop the
    // program is in when that happens.
    bool Run(const std::function<void()>& unwind) {
        current_ = this;
        deadline_ = TDeadline();
        const UINT_PTR timer = SetTimer(nullptr, 0, 1, &Tick);
        while (next_ < steps_.size() && !late_) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Application->ProcessMessages();
        }
        if (late_) unwind();
        KillTimer(nullptr, timer);
        current_ = nullptr;
        return !late_;
    }
    std::size_t StepsDone() const { return next_; }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TScript* self = current_;
        if (self == nullptr || self->running_ || self->next_ >= self->steps_.size()) return;
        if (self->deadline_.Passed()) {
            self->late_ = true;
            StopRequested = true;  // out of a frame loop
            return;
        }
        self->running_ = true;
        if (self->steps_[self->next_]()) ++self->next_;
        self->running_ = false;
    }

    static inline TScript* current_ = nullptr;
    std::vector<TStep> steps_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool late_ = false;
    TDeadline deadline_;
};

// What a closed main window leaves in the thread's queue, its quit message among it, which no
// loop of the next test may take for its own.
void DropLeftMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::string TextOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return Utf8FromWide(text);
}
// A message box's title and text, as its own controls hold them.
std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

// The window as the form builds it at each screen density that the tests run at (WINE_DPI in
// tests/CMakeLists.txt): the layout at 96 dots per inch scaled by the density over 96, and its
// 8-point font made for that density.
struct TWindowLayout {
    int dpi;
    LONG fontHeight;
    SIZE client;
    TBounds picture;
    TBounds button;
};
constexpr TWindowLayout kLayouts[] = {
    {96, -11, {341, 258}, {0, 0, 256, 256}, {262, 8, 75, 25}},
    {120, -13, {426, 323}, {0, 0, 320, 320}, {328, 10, 94, 31}},
    {144, -16, {512, 387}, {0, 0, 384, 384}, {393, 12, 113, 38}},
    {192, -21, {682, 516}, {0, 0, 512, 512}, {524, 16, 150, 50}},
};
const TWindowLayout* LayoutAt(int dpi) {
    for (const TWindowLayout& layout : kLayouts) {
        if (layout.dpi == dpi) return &layout;
    }
    return nullptr;
}

// The screen's dots per inch, checked against what the test's prefix was asked for.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (const char* asked = std::getenv("WINE_DPI")) {
        EXPECT_EQ(dpi, std::atoi(asked)) << "the screen is not as dense as asked";
    }
    return dpi;
}

// Where `control` lies in its top-level window's client area, in the screen's pixels.
TBounds PlacedIn(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, GetAncestor(control, GA_ROOT), reinterpret_cast<POINT*>(&r), 2);
    return TBounds{r.left, r.top, r.right - r.left, r.bottom - r.top};
}
SIZE ClientSizeOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}
// The font a control shows its text in, as it was made, and how wide its text is in it.
LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}
int TextWidthOf(HWND control) {
    const std::wstring text = WideFromUtf8(TextOf(control));
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous =
        SelectObject(screen, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return extent.cx;
}

// The form in this process, its paints watched: each picture the picture control paints is
// read back from the screen.
class Win32Gui : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<TApplication>("tolmo.exe");
        Application->Initialize();
        Application->CreateForm(Form1);
        ASSERT_EQ(FaceOf(Form1->Native().Font()), "Tahoma")
            << "Tahoma is missing from this Wine prefix, which drew the form in another face: "
               "the tests' prefix gets it from fonts-wine (platform/win32/tests/in_wine_prefix.sh)";
        image_ = Image();
        watched_ = this;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(image_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch)));
        Form1->Show();
        SetForegroundWindow(Form());
    }
    void TearDown() override {
        watched_ = nullptr;
        app_.reset();
        DropLeftMessages();
    }

    // The face a font really draws with, whatever it was asked for.
    static std::string FaceOf(HFONT font) {
        HDC screen = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(screen, font);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(screen, LF_FACESIZE, face);
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
        return Utf8FromWide(face);
    }

    // Runs the script; the animation is stopped if the deadline comes first.
    void Run(TScript& script) {
        ASSERT_TRUE(script.Run([] { StopRequested = true; }))
            << "timed out at step " << script.StepsDone();
    }

    int Paints() const { return static_cast<int>(painted_.size()); }
    // Which expected frame each paint showed, -1 for none of them.
    std::vector<int> PaintedFrameNumbers(int from = 0) const {
        return {painted_.begin() + from, painted_.end()};
    }
    HWND Form() const { return Form1->Native().Handle(); }
    HWND Button() const { return Form1->Button1->Native().Handle(); }
    HWND Image() const { return Form1->Image1->Native().Handle(); }

    // A step: waits until `count` more pictures have been painted than when it first ran.
    TScript::TStep PaintsMore(int count) {
        auto start = std::make_shared<int>(-1);
        return [this, start, count] {
            if (*start < 0) *start = Paints();
            return Paints() >= *start + count;
        };
    }

    fixtures::TWorkingFolder dir_;
    std::unique_ptr<TApplication> app_;
    std::vector<int> painted_;
    std::vector<int> paintedSides_;  // the picture's width at each paint

  private:
    static LRESULT CALLBACK Watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const LRESULT result = CallWindowProcW(original_, window, message, wParam, lParam);
        if (message != WM_PAINT || watched_ == nullptr) return result;
        RECT client{};
        GetClientRect(window, &client);
        const int frame = FrameNumber(OnScreen(window, client.right, client.bottom));
        // From the first frame on: before it the control shows the window's colour.
        if (frame >= 0 || !watched_->painted_.empty()) {
            watched_->painted_.push_back(frame);
            watched_->paintedSides_.push_back(client.right);
        }
        return result;
    }

    static inline Win32Gui* watched_ = nullptr;
    static inline WNDPROC original_ = nullptr;
    HWND image_ = nullptr;
};

TEST_F(Win32Gui, WindowAsTheFormBuildsIt) {
    const int dpi = ScreenDpi();
    const TWindowLayout* layout = LayoutAt(dpi);
    ASSERT_NE(layout, nullptr) << "no layout known for " << dpi << " dots per inch";
    EXPECT_EQ(Form1->Native().Dpi(), static_cast<UINT>(dpi));

    EXPECT_EQ(TextOf(Form()), "Tolmo");
    const SIZE client = ClientSizeOf(Form());
    EXPECT_EQ(client.cx, layout->client.cx);
    EXPECT_EQ(client.cy, layout->client.cy);
    const LONG_PTR style = GetWindowLongPtrW(Form(), GWL_STYLE);
    EXPECT_TRUE((style & WS_THICKFRAME) && (style & WS_MAXIMIZEBOX) && (style & WS_SYSMENU));
    EXPECT_TRUE(GetWindowLongPtrW(Form(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(Form(), GW_OWNER), nullptr) << "the window owns its taskbar button";

    EXPECT_EQ(PlacedIn(Image()), layout->picture);
    EXPECT_EQ(PlacedIn(Button()), layout->button);
    EXPECT_EQ(TextOf(Button()), "START");

    // The button's text in the form's font: Tahoma, 8 points, with room to spare.
    const LOGFONTW font = FontOf(Button());
    EXPECT_EQ(std::wstring(font.lfFaceName), L"Tahoma");
    EXPECT_EQ(font.lfHeight, layout->fontHeight);
    EXPECT_LT(2 * TextWidthOf(Button()), layout->button.Width);

    TScript script;
    script.Then([&] { return GetFocus() == Button(); });
    Run(script);
    // Until the first frame the picture area shows the window's colour.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceRgb = std::uint32_t{GetRValue(face)} << 16 |
                                  std::uint32_t{GetGValue(face)} << 8 | GetBValue(face);
    const TPicture shown = OnScreen(Image(), layout->picture.Width, layout->picture.Height);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), faceRgb), static_cast<long>(shown.size()));
}

TEST_F(Win32Gui, StartPaintsThePlainKernelsFramesUntilAKey) {
    int paintsAtStop = 0;
    TScript script;
    script.Then([] { return GetFocus() != nullptr; })
        .Do([] { Press(VK_RETURN); })
        .Then(PaintsMore(6))
        .Do([&] {
            Press(VK_ESCAPE);
            paintsAtStop = Paints();
        })
        // Idle again: whatever was pending has been dispatched, and nothing more is shown.
        .Then([] { return StopRequested; });
    Run(script);
    EXPECT_EQ(Paints(), paintsAtStop);
    const std::vector<int> numbers = PaintedFrameNumbers();
    ASSERT_GE(numbers.size(), 6u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], static_cast<int>(i)) << "paint " << i << " is not frame " << i;
    }
}

// The window's monitor going from 96 to 192 dots per inch and back while an animation runs, as
// Windows tells the window (WM_DPICHANGED, with the rectangle it suggests there): the window
// takes the rectangle, its layout and its font follow the density, every frame is shown in
// exact blocks at its size, and the animation goes on, START keeping the focus.
TEST_F(Win32Gui, FollowsItsMonitorsDensityWhileAnimating) {
    if (Form1->Native().Dpi() != 96) GTEST_SKIP() << "for a screen of 96 dots per inch";
    struct TSeen {
        RECT suggested;
        RECT window;
        SIZE client;
        TBounds picture;
        TBounds button;
        LONG fontHeight;
        int textWidth;
        bool focused;
        bool animating;
        int paintsBefore;
        SIZE asked;  // the window's size at the new density, as it answers WM_GETDPISCALEDSIZE
    };
    std::vector<TSeen> seen;
    const auto change = [&](int dpi) {
        // Elsewhere, as where the window went to another monitor, and of the layout's size
        // there with the frame the system draws: a message sent to the window alone leaves
        // the frame as it is.
        const TWindowLayout& layout = *LayoutAt(dpi);
        RECT now{};
        GetWindowRect(Form(), &now);
        const SIZE client = ClientSizeOf(Form());
        const LONG left = now.left + 40, top = now.top + 30;
        RECT suggested{left, top, left + now.right - now.left - client.cx + layout.client.cx,
                       top + now.bottom - now.top - client.cy + layout.client.cy};
        // Asked first, as Windows asks a window for the size it suggests.
        SIZE asked{now.right - now.left, now.bottom - now.top};
        SendMessageW(Form(), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi),
                     reinterpret_cast<LPARAM>(&asked));
        SendMessageW(Form(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        seen.push_back({suggested, {}, {}, {}, {}, 0, 0, false, false, Paints(), asked});
    };
    const auto look = [&] {
        TSeen& now = seen.back();
        GetWindowRect(Form(), &now.window);
        now.client = ClientSizeOf(Form());
        now.picture = PlacedIn(Image());
        now.button = PlacedIn(Button());
        now.fontHeight = FontOf(Button()).lfHeight;
        now.textWidth = TextWidthOf(Button());
        now.focused = GetFocus() == Button();
        now.animating = !StopRequested;
    };
    TScript script;
    script.Then([] { return GetFocus() != nullptr; })
        .Do([] { Press(VK_RETURN); })
        .Then(PaintsMore(3))
        .Do([&] { change(192); })
        .Then(PaintsMore(3))
        .Do([&] {
            look();
            change(96);
        })
        .Then(PaintsMore(3))
        .Do([&] {
            look();
            Press(VK_ESCAPE);
        })
        .Then([] { return StopRequested; });
    Run(script);

    ASSERT_EQ(seen.size(), 2u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const TSeen& at = seen[i];
        const TWindowLayout& layout = *LayoutAt(i == 0 ? 192 : 96);
        SCOPED_TRACE(layout.dpi);
        // The frame Windows draws at that density around the layout's client area.
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_STYLE)),
                                 FALSE, static_cast<DWORD>(GetWindowLongPtrW(Form(), GWL_EXSTYLE)),
                                 static_cast<UINT>(layout.dpi));
        EXPECT_EQ(at.asked.cx, layout.client.cx + frame.right - frame.left);
        EXPECT_EQ(at.asked.cy, layout.client.cy + frame.bottom - frame.top);
        EXPECT_TRUE(EqualRect(&at.window, &at.suggested)) << "not in the suggested rectangle";
        EXPECT_EQ(at.client.cx, layout.client.cx);
        EXPECT_EQ(at.client.cy, layout.client.cy);
        EXPECT_EQ(at.picture, layout.picture);
        EXPECT_EQ(at.button, layout.button);
        EXPECT_EQ(at.fontHeight, layout.fontHeight) << "the font was not made for the density";
        EXPECT_LT(2 * at.textWidth, at.button.Width);
        EXPECT_TRUE(at.focused) << "START lost the focus";
        EXPECT_TRUE(at.animating) << "the animation stopped";
    }
    // Each paint the expected frame in exact blocks of the picture's size then: a frame once,
    // or twice where the picture was repainted as it grew or shrank.
    const std::vector<int> numbers = PaintedFrameNumbers();
    int expected = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int side = static_cast<int>(i) >= seen[0].paintsBefore &&
                                 static_cast<int>(i) < seen[1].paintsBefore
                             ? 512
                             : 256;
        EXPECT_EQ(paintedSides_[i], side) << "paint " << i;
        if (i > 0 && numbers[i] == numbers[i - 1]) continue;
        EXPECT_EQ(numbers[i], expected++) << "paint " << i;
    }
    EXPECT_GE(expected, 9);
}

// Each key, pressed while an animation runs: whether it stops the animation, and that START
// keeps the focus. A modifier is a key of its own, so the modifiers of a case go down before
// START is pressed, with the mouse's message.
struct TWin32KeyCase {
    const char* name;
    WORD key;
    std::vector<WORD> held;
    bool stops;
};
void PrintTo(const TWin32KeyCase& key, std::ostream* out) { *out << key.name; }

class Win32GuiKeys : public Win32Gui, public ::testing::WithParamInterface<TWin32KeyCase> {};

TEST_P(Win32GuiKeys, WhileAnimatingFollowTheKeyTable) {
    const TWin32KeyCase& key = GetParam();
    int paintsAtKey = 0;
    bool stopped = false;
    TScript script;
    script.Then([] { return GetFocus() != nullptr; })
        .Do([&] {
            for (WORD modifier : key.held) Type({{modifier, false}});
        })
        // At the next tick, the modifiers' key-downs have been dispatched.
        .Do([&] { PostMessageW(Button(), BM_CLICK, 0, 0); })
        .Then(PaintsMore(2))
        .Do([&] {
            Type({{key.key, false}, {key.key, true}});
            paintsAtKey = Paints();
        })
        // A key that stops leaves the loop within the pass that dispatched it; one that does
        // not lets the frames go on.
        .Then([&] { return StopRequested || Paints() >= paintsAtKey + 3; })
        .Do([&] {
            stopped = StopRequested;
            for (auto it = key.held.rbegin(); it != key.held.rend(); ++it) Type({{*it, true}});
            // Ends the animation, or the system menu's keyboard mode that Alt and F10 open.
            Press(VK_ESCAPE);
        })
        .Then([] { return StopRequested; });
    Run(script);
    EXPECT_EQ(stopped, key.stops);
    if (key.stops) {
        EXPECT_EQ(Paints(), paintsAtKey) << "frames after the key";
    }
    EXPECT_EQ(GetFocus(), Button());
    // The frames went on without a restart, one after the other.
    const std::vector<int> numbers = PaintedFrameNumbers();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], static_cast<int>(i)) << "paint " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32GuiKeys,
                         ::testing::Values(TWin32KeyCase{"Tab", VK_TAB, {}, false},
                                           TWin32KeyCase{"ShiftTab", VK_TAB, {VK_SHIFT}, false},
                                           TWin32KeyCase{"CtrlTab", VK_TAB, {VK_CONTROL}, true},
                                           TWin32KeyCase{"Left", VK_LEFT, {}, false},
                                           TWin32KeyCase{"Right", VK_RIGHT, {}, false},
                                           TWin32KeyCase{"Up", VK_UP, {}, false},
                                           TWin32KeyCase{"Down", VK_DOWN, {}, false},
                                           TWin32KeyCase{"ShiftUp", VK_UP, {VK_SHIFT}, false},
                                           TWin32KeyCase{"CtrlDown", VK_DOWN, {VK_CONTROL}, false},
                                           TWin32KeyCase{"AltLeft", VK_LEFT, {VK_MENU}, true},
                                           TWin32KeyCase{"ShiftEnter", VK_RETURN, {VK_SHIFT}, true},
                                           TWin32KeyCase{"Escape", VK_ESCAPE, {}, true},
                                           TWin32KeyCase{"A", 'A', {}, true},
                                           TWin32KeyCase{"Shift", VK_SHIFT, {}, true},
                                           TWin32KeyCase{"F10", VK_F10, {}, true},
                                           TWin32KeyCase{"Alt", VK_MENU, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32Gui, SpaceStopsAndStartRunsOnceWhenItIsLetGo) {
    int paintsAtSpace = 0;
    bool downWhileHeld = false;
    TScript script;
    script.Then([] { return GetFocus() != nullptr; })
        .Do([] { Press(VK_RETURN); })
        .Then(PaintsMore(3))
        .Do([&] {
            // Held: the keyboard repeats the key-down.
            Type({{VK_SPACE, false}, {VK_SPACE, false}, {VK_SPACE, false}, {VK_SPACE, false}});
            paintsAtSpace = Paints();
        })
        .Do([&] {
            downWhileHeld = Form1->Button1->Down();
            Type({{VK_SPACE, true}});
        })
        .Then(PaintsMore(3))
        .Do([] { Press(VK_ESCAPE); })
        .Then([] { return StopRequested; });
    Run(script);
    EXPECT_TRUE(downWhileHeld) << "START looks pressed while Space holds it";
    EXPECT_FALSE(Form1->Button1->Down());
    // The first animation up to Space, then one START from the first frame again.
    EXPECT_EQ(PaintedFrameNumbers(0).front(), 0);
    const std::vector<int> after = PaintedFrameNumbers(paintsAtSpace);
    ASSERT_GE(after.size(), 3u);
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i], static_cast<int>(i)) << "paint " << i << " after Space";
    }
}

// The window closed during an animation stays until the frame loop has ended, then closes.
TEST_F(Win32Gui, AltF4WhileAnimatingStopsAndCloses) {
    // Whether the window was still there once the close that came during the animation had
    // been handled.
    static bool animating = false;
    static std::optional<bool> stayedAfterClose;
    static WNDPROC formProcedure = nullptr;
    stayedAfterClose.reset();
    const auto start = Form1->Button1->OnClick;
    Form1->Button1->OnClick = [start](TObject* sender) {
        animating = true;
        start(sender);
        animating = false;
    };
    struct TWatch {
        static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
            const bool first = message == WM_CLOSE && animating && !stayedAfterClose;
            const LRESULT result = CallWindowProcW(formProcedure, window, message, wParam, lParam);
            if (first) stayedAfterClose = IsWindow(window) != FALSE;
            return result;
        }
    };
    formProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Form(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWatch::Procedure)));
    TScript script;
    script.Then([] { return GetFocus() != nullptr; })
        .Do([] { Press(VK_RETURN); })
        .Then(PaintsMore(2))
        .Do([] { Press(VK_F4, {VK_MENU}); })
        .Then([] { return Form1->Native().Handle() == nullptr; });
    Run(script);
    ASSERT_TRUE(stayedAfterClose.has_value()) << "no close while animating";
    EXPECT_TRUE(*stayedAfterClose) << "the window went while its frame loop still ran";
    EXPECT_EQ(Application->Native().exitCode, 0) << "closing the main window ends the event loop";
}

// The form's window made but not shown, in whatever font the prefix has: the key messages it
// is handed and the picture it paints, checked without the screen. START only counts its
// clicks.
class Win32Window : public ::testing::Test {
  protected:
    void SetUp() override {
        app_ = std::make_unique<TApplication>("tolmo.exe");
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Button1->OnClick = [this](TObject*) { ++clicks_; };
        StopRequested = false;
    }
    void TearDown() override {
        HoldKeys({});
        app_.reset();
        DropLeftMessages();
    }

    // The thread's keyboard state as a message sent with `held` down leaves it.
    static void HoldKeys(const std::vector<WORD>& held) {
        BYTE state[256] = {};
        for (const WORD key : held) state[key] = 0x80;
        SetKeyboardState(state);
    }
    // A key message for START, the control with the focus, as the event loop hands it over.
    static MSG KeyMessage(UINT message, WPARAM key, LPARAM flags) {
        MSG built{};
        built.hwnd = Form1->Button1->Native().Handle();
        built.message = message;
        built.wParam = key;
        built.lParam = flags;
        return built;
    }
    static void Dispatch(UINT message, WPARAM key, LPARAM flags,
                         const std::vector<WORD>& held = {}) {
        HoldKeys(held);
        Form1->Native().PreviewKey(KeyMessage(message, key, flags));
    }

    fixtures::TWorkingFolder dir_;
    std::unique_ptr<TApplication> app_;
    int clicks_ = 0;
};

// A key message's lParam: a repeat count of 1, with bit 29 for Alt, bit 30 for a key that was
// down before, bit 31 for a key going up.
constexpr LPARAM kPressed = 0x00000001;
constexpr LPARAM kRepeated = 0x40000001;
constexpr LPARAM kLetGo = static_cast<LPARAM>(0xC0000001u);
constexpr LPARAM kAltPressed = 0x20000001;
constexpr LPARAM kAltLetGo = static_cast<LPARAM>(0xE0000001u);

TEST_F(Win32Window, KeyMessagesTranslateAsTheyWereSent) {
    constexpr auto kF4 = static_cast<TKey>(vkF1 + 3);
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        LPARAM flags;
        std::vector<WORD> held;
        TKeyStroke expected;
    };
    for (const Case& c : {
             Case{"a key-down", WM_KEYDOWN, 'A', kPressed, {}, {'A', {}, true, false}},
             Case{"its repeat", WM_KEYDOWN, 'A', kRepeated, {}, {'A', {}, true, true}},
             Case{"its key-up, never a repeat", WM_KEYUP, 'A', kLetGo, {}, {'A', {}, false, false}},
             Case{"Alt+F4 down",
                  WM_SYSKEYDOWN,
                  VK_F4,
                  kAltPressed,
                  {VK_MENU},
                  {kF4, {.Alt = true}, true, false}},
             Case{"Alt+F4 up",
                  WM_SYSKEYUP,
                  VK_F4,
                  kAltLetGo,
                  {VK_MENU},
                  {kF4, {.Alt = true}, false, false}},
             Case{"F10 down", WM_SYSKEYDOWN, VK_F10, kPressed, {}, {vkF10, {}, true, false}},
             Case{"Shift down",
                  WM_KEYDOWN,
                  VK_SHIFT,
                  kPressed,
                  {VK_SHIFT},
                  {vkShift, {.Shift = true}, true, false}},
             Case{"Shift up", WM_KEYUP, VK_SHIFT, kLetGo, {}, {vkShift, {}, false, false}},
             Case{"a key after Shift was let go",
                  WM_KEYDOWN,
                  'A',
                  kPressed,
                  {},
                  {'A', {}, true, false}},
             Case{"Ctrl+Right repeated",
                  WM_KEYDOWN,
                  VK_RIGHT,
                  kRepeated,
                  {VK_CONTROL},
                  {vkRight, {.Ctrl = true}, true, true}},
         }) {
        HoldKeys(c.held);
        const TKeyStroke stroke = KeyStrokeOf(KeyMessage(c.message, c.key, c.flags));
        EXPECT_EQ(stroke.Key, c.expected.Key) << c.name;
        EXPECT_EQ(stroke.Shift, c.expected.Shift) << c.name;
        EXPECT_EQ(stroke.WentDown, c.expected.WentDown) << c.name;
        EXPECT_EQ(stroke.Repeat, c.expected.Repeat) << c.name;
    }
    // A modifier pressed and let go an odd number of times is toggled (the low bit of its
    // state), not held: the arrow after it is a plain arrow.
    for (const WORD modifier : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
        BYTE state[256] = {};
        state[modifier] = 0x01;
        SetKeyboardState(state);
        const TKeyStroke stroke = KeyStrokeOf(KeyMessage(WM_KEYDOWN, VK_LEFT, kPressed));
        EXPECT_EQ(stroke.Shift, TShiftState{}) << "modifier " << modifier << ", toggled";
    }
}

// A key the form takes goes no further: Space through the event loop presses START and
// clicks it once as the form lets it go, and never reaches the button itself, which would
// press itself (taking the mouse, as a button held down does) and could click again.
TEST_F(Win32Window, AKeyTheFormTookIsNotDispatchedToTheControl) {
    const HWND button = Form1->Button1->Native().Handle();
    PostMessageW(button, WM_KEYDOWN, VK_SPACE, kPressed);
    Application->ProcessMessages();
    EXPECT_TRUE(Form1->Button1->Down());
    EXPECT_NE(GetCapture(), button) << "the button took Space as its own press";
    PostMessageW(button, WM_KEYUP, VK_SPACE, kLetGo);
    Application->ProcessMessages();
    EXPECT_EQ(clicks_, 1);
    ReleaseCapture();
}

// Through the form's dispatch: Space held presses START and clicks it once as it is let go;
// WM_SYSKEYDOWN is a key-down like any; Enter after Shift was let go is Enter.
TEST_F(Win32Window, KeyMessagesReachTheFormAsTheKeysTheyAre) {
    Dispatch(WM_KEYDOWN, VK_SPACE, kPressed);
    EXPECT_TRUE(Form1->Button1->Down());
    Dispatch(WM_KEYDOWN, VK_SPACE, kRepeated);
    Dispatch(WM_KEYUP, VK_SPACE, kLetGo);
    EXPECT_EQ(clicks_, 1) << "Space let go did not click START";
    EXPECT_FALSE(Form1->Button1->Down());

    StopRequested = false;
    Dispatch(WM_SYSKEYDOWN, 'X', kAltPressed, {VK_MENU});
    EXPECT_TRUE(StopRequested) << "Alt+X did not reach the form as a key-down";
    Dispatch(WM_SYSKEYUP, 'X', kAltLetGo, {VK_MENU});

    Dispatch(WM_KEYDOWN, VK_SHIFT, kPressed, {VK_SHIFT});
    Dispatch(WM_KEYUP, VK_SHIFT, kLetGo);
    Dispatch(WM_KEYDOWN, VK_RETURN, kPressed);
    EXPECT_EQ(clicks_, 2) << "Enter after Shift was let go was taken as Shift+Enter";
}

// A text longer than the layout has room for widens the button, and the window by as much,
// never the picture; the stored layout comes back with a text that fits it.
TEST_F(Win32Window, AButtonIsWidenedToHoldItsText) {
    const TWindowLayout* layout = LayoutAt(ScreenDpi());
    ASSERT_NE(layout, nullptr);
    const HWND form = Form1->Native().Handle();
    const HWND button = Form1->Button1->Native().Handle();
    const HWND picture = Form1->Image1->Native().Handle();
    Form1->Button1->SetCaption("START, and START again, and again");
    const TBounds widened = PlacedIn(button);
    EXPECT_GT(widened.Width, layout->button.Width);
    EXPECT_LT(TextWidthOf(button), widened.Width) << "the text is wider than its button";
    EXPECT_EQ(widened.Left, layout->button.Left);
    EXPECT_EQ(widened.Height, layout->button.Height);
    EXPECT_EQ(ClientSizeOf(form).cx, layout->client.cx + widened.Width - layout->button.Width);
    EXPECT_EQ(ClientSizeOf(form).cy, layout->client.cy);
    EXPECT_EQ(PlacedIn(picture), layout->picture);

    Form1->Button1->SetCaption("START");
    EXPECT_EQ(PlacedIn(button), layout->button);
    EXPECT_EQ(ClientSizeOf(form).cx, layout->client.cx);
}

// The picture control painted into memory at scale 1, 256 x 256: every pixel of the picture a
// 2 x 2 block in its place, not flipped, not smoothed, none short.
TEST_F(Win32Window, PaintsEachPixelAsATwoByTwoBlock) {
    TBitmap picture(kMapSize, kMapSize);
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const auto n = static_cast<std::uint32_t>(x * 131 + y * 7919);
            picture.SetPixel(x, y, (n * 2654435761u) & 0xFFFFFF);
        }
    }
    TImageNative& image = Form1->Image1->Native();
    SetWindowPos(image.Handle(), nullptr, 0, 0, 2 * kMapSize, 2 * kMapSize,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Form1->Image1->SetPicture(picture);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {
        sizeof info.bmiHeader, 2 * kMapSize, -2 * kMapSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, target);
    image.Paint(memory);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int wrong = 0;
    for (int y = 0; y < 2 * kMapSize; ++y) {
        for (int x = 0; x < 2 * kMapSize; ++x) {
            const std::uint32_t rgb = pixels[y * 2 * kMapSize + x] & 0xFFFFFF;
            const Colour painted =
                ColourOf(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                         static_cast<std::uint8_t>(rgb));
            if (painted != picture.Pixel(x / 2, y / 2) && wrong++ < 3) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    SelectObject(memory, previous);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// The icon the error box shows, found by the timer that the box's own event loop runs.
HICON BoxIcon(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            return reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        }
    }
    return nullptr;
}
std::optional<HICON> shownIcon;
void CALLBACK CloseTheBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(L"#32770", nullptr);
    if (box == nullptr || shownIcon) return;
    shownIcon = BoxIcon(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(Win32Window, TheErrorBoxShowsTheErrorIcon) {
    const fixtures::TWatchdog watchdog(TDeadline(), "the error box");
    shownIcon.reset();
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, &CloseTheBox);
    Application->HandleException(std::runtime_error("Stream read error"));
    KillTimer(nullptr, timer);
    ASSERT_TRUE(shownIcon.has_value()) << "no box";
    EXPECT_EQ(*shownIcon, LoadIconW(nullptr, IDI_ERROR));
    EXPECT_NE(*shownIcon, LoadIconW(nullptr, IDI_WARNING));
}

// The program built beside the tests, or another copy of it, such as an unpacked zip's.
std::filesystem::path Program() {
    const char* other = std::getenv("TOLMO_PROGRAM");
    return other != nullptr ? other : TOLMO_PROGRAM;
}

// tolmo.exe itself, run in a folder of the test's own and looked at from outside.
class Win32Program : public ::testing::Test {
  protected:
    ~Win32Program() override {
        if (process_.hProcess != nullptr) {
            TerminateProcess(process_.hProcess, 1);
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
    }

    void Start() {
        std::wstring command = L"\"" + Program().wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   dir_.Path().wstring().c_str(), &startup, &process_));
        ASSERT_TRUE(Within([&] { return (form_ = WindowOf(L"TolmoForm")) != nullptr; }))
            << "no window";
        button_ = FindWindowExW(form_, nullptr, L"Button", nullptr);
    }

    // A visible top-level window of the program, of the class given.
    HWND WindowOf(const wchar_t* className) const {
        TSearch search{process_.dwProcessId, className, nullptr};
        EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    struct TSearch {
        DWORD process;
        const wchar_t* className;
        HWND found;
    };
    static BOOL CALLBACK Visit(HWND window, LPARAM out) {
        auto& s = *reinterpret_cast<TSearch*>(out);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (process != s.process || std::wstring_view(name) != s.className ||
            !IsWindowVisible(window)) {
            return TRUE;
        }
        s.found = window;
        return FALSE;
    }

    static bool Within(const std::function<bool()>& condition) {
        const TDeadline deadline;
        while (!condition()) {
            if (deadline.Passed()) return false;
            ::Sleep(10);
        }
        return true;
    }
    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

    // START pressed; the error box it shows, its title and text, closed again.
    void ExpectBox(const std::string& text) {
        PostMessageW(button_, BM_CLICK, 0, 0);
        HWND box = nullptr;
        ASSERT_TRUE(Within([&] { return (box = WindowOf(L"#32770")) != nullptr; })) << "no box";
        EXPECT_EQ(TextOf(box), "tolmo");  // the program file's name, as the title rule has it
        EXPECT_EQ(BoxText(box), text);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(Within([&] { return WindowOf(L"#32770") == nullptr; }));
    }
    void CloseAndExpectEnd() {
        PostMessageW(form_, WM_CLOSE, 0, 0);
        ASSERT_TRUE(Within([&] { return Ended(); })) << "the program did not end";
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        EXPECT_EQ(code, 0u);
    }

    TTempDir dir_;
    PROCESS_INFORMATION process_{};
    HWND form_ = nullptr;
    HWND button_ = nullptr;
};

TEST_F(Win32Program, ErrorBoxesNameTheFileAndTheReason) {
    const std::string texture =
        fixtures::SystemFullPath(Utf8FromWide((dir_.Path() / "t128_1.bmp").wstring()));
    Start();
    EXPECT_EQ(TextOf(form_), "Tolmo");
    // Missing.
    ExpectBox("Cannot open file \"" + texture + "\". " +
              WithClosingFullStop(SystemErrorText(ERROR_FILE_NOT_FOUND)));
    // Not a bitmap.
    std::ofstream(dir_.Path() / "t128_1.bmp", std::ios::binary) << "not a bitmap at all";
    ExpectBox("Bitmap image is not valid.");
    // Open in another program that lets nobody else in.
    std::filesystem::remove(dir_.Path() / "t128_1.bmp");
    std::filesystem::copy_file(SampleTexture(), dir_.Path() / "t128_1.bmp");
    HANDLE locked = CreateFileW((dir_.Path() / "t128_1.bmp").wstring().c_str(), GENERIC_READ, 0,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    ExpectBox("Cannot open file \"" + texture + "\". " +
              WithClosingFullStop(SystemErrorText(ERROR_SHARING_VIOLATION)));
    CloseHandle(locked);
    CloseAndExpectEnd();
}

// The program file's resources: the icon at the sizes the shell asks for, the manifest, the
// version information.
TEST(Win32ProgramFile, CarriesItsIconManifestAndVersion) {
    HMODULE file = LoadLibraryExW(Program().wstring().c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(file, nullptr);
    auto resource = [&](LPCWSTR id, LPCWSTR type) -> std::string {
        HRSRC found = FindResourceW(file, id, type);
        if (found == nullptr) return {};
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(file, found)));
        return std::string(bytes, SizeofResource(file, found));
    };

    // The icon directory: a count, then 14 bytes for each picture, its width first (0 for 256).
    const std::string icons = resource(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_GE(icons.size(), 6u);
    std::vector<int> widths;
    for (std::size_t at = 6; at + 14 <= icons.size(); at += 14) {
        widths.push_back(static_cast<unsigned char>(icons[at]));
    }
    for (int side : {16, 20, 24, 32, 40, 48, 64, 128}) {
        EXPECT_NE(std::find(widths.begin(), widths.end(), side), widths.end()) << side;
    }
    // The 256-pixel picture, whose width is written as 0, stored as PNG.
    const auto large = std::find(widths.begin(), widths.end(), 0);
    ASSERT_NE(large, widths.end()) << "no 256-pixel picture";
    const std::size_t entry = 6 + 14 * static_cast<std::size_t>(large - widths.begin());
    const auto id = static_cast<WORD>(static_cast<unsigned char>(icons[entry + 12]) |
                                      static_cast<unsigned char>(icons[entry + 13]) << 8);
    EXPECT_EQ(resource(MAKEINTRESOURCEW(id), RT_ICON).substr(0, 8), "\x89PNG\r\n\x1A\n");

    const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    // Per monitor, version 2 with version 1 after it, for Windows 10; dpiAware for those
    // before it.
    EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"),
              std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                            "WindowsSettings\">true</dpiAware>"),
              std::string::npos);

    const std::string version = resource(MAKEINTRESOURCEW(1), RT_VERSION);
    auto has = [&](const std::wstring& text) {
        return version.find(std::string(reinterpret_cast<const char*>(text.data()),
                                        text.size() * sizeof(wchar_t))) != std::string::npos;
    };
    EXPECT_TRUE(has(L"ProductName") && has(L"Tolmo"));
    EXPECT_TRUE(has(L"FileDescription"));
    EXPECT_TRUE(has(L"CompanyName") && has(L"The Tolmo developers"));
    EXPECT_TRUE(has(L"LegalCopyright") && has(L"The Tolmo developers. MIT licence."));
    FreeLibrary(file);
}

// tolmo.exe as Windows runs it, aware of each monitor's density as its manifest asks, and laid
// out for the screen it opens on. (The frames it shows there, in exact blocks of the picture's
// size: ClosingWhileAnimatingEndsTheProgram.)
TEST_F(Win32Program, IsLaidOutForItsScreen) {
    const int dpi = ScreenDpi();
    const TWindowLayout* layout = LayoutAt(dpi);
    ASSERT_NE(layout, nullptr) << "no layout known for " << dpi << " dots per inch";
    Start();
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(form_)),
              DPI_AWARENESS_PER_MONITOR_AWARE)
        << "the window is not aware of its monitor's density";
    EXPECT_EQ(GetDpiForWindow(form_), static_cast<UINT>(dpi));
    const SIZE client = ClientSizeOf(form_);
    EXPECT_EQ(client.cx, layout->client.cx);
    EXPECT_EQ(client.cy, layout->client.cy);
    HWND picture = FindWindowExW(form_, nullptr, L"TolmoPicture", nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(PlacedIn(picture), layout->picture);
    EXPECT_EQ(PlacedIn(button_), layout->button);
    CloseAndExpectEnd();
}

TEST_F(Win32Program, ClosingWhileAnimatingEndsTheProgram) {
    std::filesystem::copy_file(SampleTexture(), dir_.Path() / "t128_1.bmp");
    Start();
    HWND picture = FindWindowExW(form_, nullptr, L"TolmoPicture", nullptr);
    ASSERT_NE(picture, nullptr);
    PostMessageW(button_, BM_CLICK, 0, 0);
    // The first frames on the screen, in exact blocks of the picture's size: the animation
    // runs.
    const int side = PlacedIn(picture).Width;
    ASSERT_TRUE(Within([&] { return FrameNumber(OnScreen(picture, side, side)) >= 2; }))
        << "no frames shown in exact blocks of " << side / kMapSize;
    CloseAndExpectEnd();
}

}  // namespace
}  // namespace tolmo
