/*
 * Checks the shaded frame and the light's path against values worked out by hand and against a
 * plain kernel. SetRelief fills the global HeightMap, Prepare turns those heights into slopes, and
 * ShadeFrame combines slopes, light position and the two global tables into pixels. Any change of
 * relief must therefore be followed by Prepare before the next frame is shaded. MoveLight is
 * tested on its own too, because its range and period decide which table entries a running
 * animation reaches.
 */
#include "effect/shading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "testing/plain_shading.h"

namespace tolmo {
namespace {

using fixtures::TFrameBuffer;

// Heights are requested column by column, one call per cell, so a generator such as a seeded
// random source gives the same relief on each run. Slopes prepared earlier do not follow the
// change.
void SetRelief(const std::function<std::uint8_t(int x, int y)>& height) {
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) HeightMap[x][y] = height(x, y);
    }
}

class ShadeFrameTest : public ::testing::Test {
  protected:
    // Both tables are globals, so they are rebuilt before each test rather than relied on from
    // whatever ran earlier.
    void SetUp() override {
        BuildLightMap();
        BuildOffsetTable();
    }

    // Shades one frame over the current relief with the light at (lightX, lightY).
    TFrameBuffer Shade(int lightX, int lightY) {
        // Prepare takes no relief argument: it works from the global HeightMap, so SetRelief has
        // to come first.
        slopes_.Prepare();
        TFrameBuffer frame(0x5A);
        ShadeFrame(frame.Frame(), slopes_, TLightState{lightX, lightY, 5, 3});
        return frame;
    }

    // The multiplication copies the level into all three colour bytes: 63 becomes 0x3F3F3F.
    static Colour Grey(int level) { return static_cast<Colour>(level) * 0x010101u; }

    TReliefSlopes slopes_;
};

// With no slope and the light at 64, column x looks up offset entry x + 64, which is x again, so
// the frame is LightMap itself. Pixel (1, 64) lies 63 from the centre and gets level 0; (64, 2)
// lies 62 away and gets 1.
TEST_F(ShadeFrameTest, FlatReliefShowsTheSpotCentredInTheFirstFrame) {
    SetRelief([](int, int) { return std::uint8_t{77}; });
    const TFrameBuffer frame = Shade(64, 64);
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) ASSERT_EQ(frame.Pixel(x, y), Grey(LightMap[x][y]));
    }
    EXPECT_EQ(frame.Pixel(64, 64), Grey(63));
    EXPECT_EQ(frame.Pixel(1, 64), Grey(0));
    EXPECT_EQ(frame.Pixel(64, 2), Grey(1));
}

TEST_F(ShadeFrameTest, LightAtEitherEndOfItsRangeDarkensTheFarColumns) {
    SetRelief([](int, int) { return std::uint8_t{0}; });
    struct Case {
        int lightX, firstBlack, lastBlack;
    };
    // At LightX 129, column 62 reads offset 191, giving light map column 127, which is 63 from the
    // centre and already black; from column 63 on the offset is past 191 and maps to 0. At -1,
    // columns up to 65 map to 0 and column 66 maps to 1, black as well. The row plays no part, so
    // the same columns are black for each LightY.
    for (const Case c : {Case{129, 62, 126}, Case{-1, 1, 66}}) {
        for (int lightY : {-2, 1, 64, 130}) {
            const TFrameBuffer frame = Shade(c.lightX, lightY);
            for (int y = 1; y <= 126; ++y) {
                for (int x = c.firstBlack; x <= c.lastBlack; ++x) {
                    ASSERT_EQ(frame.Pixel(x, y), 0u) << "LightX " << c.lightX << ", LightY "
                                                     << lightY << " at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

TEST_F(ShadeFrameTest, RisingSlopesAreLitAndFallingSlopesAreBlack) {
    struct Case {
        std::uint8_t left, right;  // heights in columns 0..9 and 10..127
        Colour row64[4];           // pixels (8..11, 64)
    };
    // A slope is the right neighbour minus the left, kept in a byte, so the step shows in columns
    // 9 and 10. Rising, column 9 reads light map column 9 + 1 = 10, 54 from the centre, level 9.
    // Falling, the slope -1 becomes 255 and 255 + 9 + 64 = 328 lies beyond 191, so the pixel is
    // black.
    for (const Case c : {Case{0, 1, {7, 9, 10, 10}}, Case{1, 0, {7, 0, 0, 10}}}) {
        SetRelief([&](int x, int) { return x < 10 ? c.left : c.right; });
        const TFrameBuffer frame = Shade(64, 64);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(frame.Pixel(8 + i, 64), Grey(static_cast<int>(c.row64[i])))
                << "heights " << int{c.left} << " then " << int{c.right} << ", column " << 8 + i;
        }
    }
}

TEST_F(ShadeFrameTest, NeverTouchesTheOuterRing) {
    std::mt19937 random(7);
    SetRelief([&](int, int) { return static_cast<std::uint8_t>(random()); });
    slopes_.Prepare();
    TFrameBuffer frame;
    for (int y = 0; y < kMapSize; ++y) {
        // Each position gets its own colour, and none of them is a grey, so a shaded pixel landing
        // on the ring cannot match what was there.
        for (int x = 0; x < kMapSize; ++x) frame.SetPixel(x, y, 0xA0B0C0u + Colour(x * 128 + y));
    }
    const TFrameBuffer before = frame;
    TLightState light;
    // 200 moves take the light to both ends of its range on both axes.
    for (int i = 0; i < 200; ++i) {
        ShadeFrame(frame.Frame(), slopes_, light);
        MoveLight(light);
    }
    for (int i = 0; i < kMapSize; ++i) {
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 127}, std::pair{0, i}, {127, i}}) {
            ASSERT_EQ(frame.Pixel(x, y), before.Pixel(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// Every light position of a whole cycle, over reliefs that exercise every kind of slope,
// must come out exactly as the plain kernel draws it, pixel by pixel.
TEST_F(ShadeFrameTest, MatchesThePlainKernelOverAWholeCycle) {
    std::mt19937 random(2024);
    const std::vector<std::pair<const char*, std::function<std::uint8_t(int, int)>>> reliefs = {
        {"flat", [](int, int) { return std::uint8_t{200}; }},
        {"smooth", [](int x, int y) { return static_cast<std::uint8_t>(x + 2 * y); }},
        {"random", [&](int, int) { return static_cast<std::uint8_t>(random()); }},
        {"steps",
         [](int x, int y) { return static_cast<std::uint8_t>(((x / 7 + y / 5) % 3) * 120); }},
    };
    for (const auto& [name, relief] : reliefs) {
        SetRelief(relief);
        // Once per relief is enough, since the heights stay fixed while the light moves.
        slopes_.Prepare();
        TFrameBuffer shipped;
        TFrameBuffer plain;
        TLightState light;
        for (int frame = 0; frame < 1144; ++frame) {
            ShadeFrame(shipped.Frame(), slopes_, light);
            fixtures::ShadeFramePlain(plain.Frame(), light.LightX, light.LightY);
            ASSERT_EQ(shipped, plain) << name << " relief, frame " << frame << ", light ("
                                      << light.LightX << ", " << light.LightY << ")";
            // The light moves after both kernels have drawn, so they share one position per frame.
            MoveLight(light);
        }
    }
}

TEST_F(ShadeFrameTest, LightOutsideItsRangeReadsNothingPastTheTable) {
    SetRelief([](int x, int) { return static_cast<std::uint8_t>(x * 40); });
    // These positions lie far outside the table's index range, and the pixels must come out black,
    // just as for an index that maps to 0.
    const TFrameBuffer frame = Shade(100000, -100000);
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) ASSERT_EQ(frame.Pixel(x, y), 0u);
    }
}

struct LightRun {
    std::vector<int> x, y;  // one value per frame, from the first frame on
};

LightRun RunLight(int frames) {
    LightRun run;
    TLightState light;
    for (int i = 0; i < frames; ++i) {
        // The position is recorded before the move, so entry i is the light after i moves and
        // entry 0 is the start.
        run.x.push_back(light.LightX);
        run.y.push_back(light.LightY);
        MoveLight(light);
    }
    return run;
}

TEST(MoveLight, BouncesAtTheEndsOfItsRange) {
    const LightRun run = RunLight(200);
    // Frames are counted from 1.
    EXPECT_EQ(run.x[0], 64);
    EXPECT_EQ(run.x[1], 69);
    // 13 moves of 5 lead from 64 to 129, then 26 moves back lead to -1 at entry 39. Down the
    // frame, 22 moves of 3 reach 130 and 44 more reach -2.
    EXPECT_EQ(run.x[13], 129);
    EXPECT_EQ(run.x[14], 124);
    EXPECT_EQ(run.x[39], -1);
    EXPECT_EQ(run.x[40], 4);
    EXPECT_EQ(run.y[1], 67);
    EXPECT_EQ(run.y[22], 130);
    EXPECT_EQ(run.y[23], 127);
    EXPECT_EQ(run.y[66], -2);
    EXPECT_EQ(run.y[67], 1);
    for (int i = 0; i < 200; ++i) {
        ASSERT_GE(run.x[i], -1);
        ASSERT_LE(run.x[i], 129);
        ASSERT_GE(run.y[i], -2);
        ASSERT_LE(run.y[i], 130);
    }
}

TEST(MoveLight, RepeatsEvery52FramesAcrossAnd88Down) {
    for (const auto& [period, stepX, stepY] : {std::tuple{52, 5, 0}, std::tuple{88, 0, 3}}) {
        TLightState light;
        for (int i = 1; i <= period; ++i) {
            MoveLight(light);
            // Position alone would not do: after 26 moves LightX is 64 again but heading left. A
            // full cycle also needs the starting step.
            const bool xBack = light.LightX == 64 && light.StepX == 5;
            const bool yBack = light.LightY == 64 && light.StepY == 3;
            ASSERT_EQ(stepX ? xBack : yBack, i == period) << "after " << i << " moves";
        }
    }
    // 1144 is the least common multiple of 52 and 88, the first moment at which both axes are back
    // at the start together.
    TLightState light;
    for (int i = 0; i < 1144; ++i) MoveLight(light);
    EXPECT_EQ(light.LightX, 64);
    EXPECT_EQ(light.LightY, 64);
    EXPECT_EQ(light.StepX, 5);
    EXPECT_EQ(light.StepY, 3);
}

}  // namespace
}  // namespace tolmo
