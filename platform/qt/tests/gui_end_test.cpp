// Closing the window ends the program, idle or animating. These run the application's own
// event loop to its end, after which Qt's modal loops return at once, so they have a test
// program of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/qt/tests/gui_fixture.h"

namespace tolmo {
namespace {

using fixtures::GuiTest;

// Runs the application's event loop, as Run does, until it ends or the deadline has passed;
// true when it ended by itself.
bool EventLoopEnds(fixtures::TDeadline deadline = {}) {
    bool timedOut = false;
    QTimer::singleShot(deadline.RemainingMs(), qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    return QApplication::exec() == 0 && !timedOut;
}

class ProgramEnd : public GuiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramEnd, ClosingTheWindowEndsTheProgram) {
    const bool animating = GetParam();
    int framesAtClose = -1;
    auto close = [&] {
        framesAtClose = Frames();
        Window().close();
        // While animating, the window stays until the frame loop has ended.
        EXPECT_EQ(Window().isVisible(), animating);
    };
    if (animating) {
        WhenTheLoopRuns([this] { ClickStart(); });
        AtFrame(3, close);
    } else {
        WhenTheLoopRuns(close);
    }
    EXPECT_TRUE(EventLoopEnds()) << "the program did not end";
    // The frame shaded before the close may still be painted; none is shaded after it.
    EXPECT_LE(Frames(), framesAtClose + 1) << "frames went on after the close";
    EXPECT_FALSE(Window().isVisible());
}

INSTANTIATE_TEST_SUITE_P(IdleOrAnimating, ProgramEnd, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "Animating" : "Idle"; });

}  // namespace
}  // namespace tolmo

int main(int argc, char** argv) { return tolmo::fixtures::RunGuiTests(argc, argv); }
