/*
 * Checks the three global tables that shading reads: the light spot, the offsets that map a
 * shading index into it, and the heights sampled from a texture. Each test first calls the builder
 * of the table it examines, then compares the entries with values reached by a separate route. The
 * tables depend on one another's conventions: offset 0 stands for outside the spot, which works
 * because row 0 and column 0 of the light map are dark.
 */
#include "effect/tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace tolmo {
namespace {

// A texture whose every pixel comes from a function of its position.
struct TPatternTexture {
    int width;
    int height;
    std::function<Colour(int x, int y)> colourAt;

    Colour Pixel(int x, int y) const {
        // The bounds test comes first, so colourAt is not called for a position outside the
        // texture, and a 0 x 0 texture never calls it.
        if (x < 0 || y < 0 || x >= width || y >= height) return kInvalidColour;
        return colourAt(x, y);
    }
};

TEST(LightMap, ListedValues) {
    BuildLightMap();
    struct Case {
        int a, b, level;
    };
    // The level is 63 less the rounded distance from (64, 64), and never below 0. For (66, 65) the
    // distance is sqrt(5) = 2.24, rounded to 2, level 61; (127, 127) is about 89 away and stays at
    // 0.
    for (const Case c : {Case{64, 64, 63}, Case{65, 64, 62}, Case{65, 65, 62}, Case{66, 65, 61},
                         Case{64, 2, 1}, Case{64, 1, 0}, Case{127, 127, 0}, Case{2, 64, 1},
                         // sqrt(8) = 2.83 rounds up to 3, where cutting it off would give 2
                         Case{66, 66, 60}}) {
        EXPECT_EQ(LightMap[c.a][c.b], c.level) << "at (" << c.a << ", " << c.b << ")";
    }
}

TEST(LightMap, IsSymmetricDarkAtTheEdgesAndWithinRange) {
    BuildLightMap();
    for (int a = 0; a < kMapSize; ++a) {
        EXPECT_EQ(LightMap[a][0], 0);
        EXPECT_EQ(LightMap[0][a], 0);
        for (int b = 0; b < kMapSize; ++b) {
            ASSERT_EQ(LightMap[a][b], LightMap[b][a]) << "at (" << a << ", " << b << ")";
            ASSERT_LE(LightMap[a][b], 63);
        }
    }
}

// Whole-number rounding of the distance, worked out without a square root: r is the
// rounded root of d exactly when (2r - 1)^2 <= 4d < (2r + 1)^2.
TEST(LightMap, EveryEntryIsTheRoundedDistanceFromTheCentre) {
    BuildLightMap();
    for (int a = 0; a < kMapSize; ++a) {
        for (int b = 0; b < kMapSize; ++b) {
            const int d = (a - 64) * (a - 64) + (b - 64) * (b - 64);
            // For (66, 66), d is 8 and 4d is 32: 1, 9 and 25 pass, 49 does not, so r ends at 3 and
            // the level is 60. A tie cannot occur, because the square of an odd number never
            // equals a multiple of 4.
            int r = 0;
            while ((2 * r + 1) * (2 * r + 1) <= 4 * d) ++r;
            ASSERT_EQ(LightMap[a][b], r < 63 ? 63 - r : 0) << "at (" << a << ", " << b << ")";
        }
    }
}

// The index is slope + pixel + light. With slopes 0 to 255, pixels 1 to 126 and the light between
// -2 and 130, it runs from 0 + 1 - 2 = -1 to 255 + 126 + 130 = 511, which is why both of those
// entries are checked.
TEST(OffsetTable, MapsOnlyTheLightMapsRangeAndZeroElsewhere) {
    BuildOffsetTable();
    for (int k = TOffsetTable::kFirst; k <= TOffsetTable::kLast; ++k) {
        const int expected = (k >= 64 && k <= 191) ? k - 64 : 0;
        ASSERT_EQ(OffsetTable[k], expected) << "entry " << k;
    }
    // The edges where an off-by-one would hide in the picture.
    EXPECT_EQ(OffsetTable[-1], 0);
    EXPECT_EQ(OffsetTable[63], 0);
    EXPECT_EQ(OffsetTable[64], 0);
    EXPECT_EQ(OffsetTable[65], 1);
    EXPECT_EQ(OffsetTable[191], 127);
    EXPECT_EQ(OffsetTable[192], 0);
    EXPECT_EQ(OffsetTable[511], 0);
}

struct SamplingCase {
    const char* name;
    TPatternTexture texture;
    // A plain function pointer, so a lambda used here must capture nothing.
    int (*expectedHeight)(int x, int y);
};

// GoogleTest finds this overload through the namespace of SamplingCase and prints the name when a
// case fails, so it has to stay in that namespace.
void PrintTo(const SamplingCase& c, std::ostream* out) { *out << c.name; }

class SampleHeightsTest : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(SampleHeightsTest, TakesTheRedChannelAndWhiteBeyondTheTexture) {
    const SamplingCase& c = GetParam();
    SampleHeights(c.texture);
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            ASSERT_EQ(HeightMap[x][y], c.expectedHeight(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// A texture whose red, green and blue all differ, so that a wrong channel shows.
Colour Mixed(int x, int y) {
    // The cast keeps the low 8 bits of the red sum: at (100, 10) it is 310, stored as 54. MixedRed
    // must wrap in the same way.
    return ColourOf(static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(x),
                    static_cast<std::uint8_t>(y));
}
int MixedRed(int x, int y) { return (x * 3 + y) & 0xFF; }

// Sizes below, at and above 128 show that missing columns or rows become 255 and that a larger
// texture gives its top-left corner. Narrow is short in one direction only, so swapped axes would
// show. The last lambda makes the case names part of the test names, so they must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Textures, SampleHeightsTest,
    ::testing::Values(
        SamplingCase{"PureBlue",
                     {128, 128, [](int, int) { return Colour{0x00FF0000}; }},
                     [](int, int) { return 0; }},
        SamplingCase{"PureRed",
                     {128, 128, [](int, int) { return Colour{0x000000FF}; }},
                     [](int, int) { return 255; }},
        SamplingCase{"Grey",
                     {128, 128, [](int, int) { return Colour{0x00575757}; }},
                     [](int, int) { return 0x57; }},
        SamplingCase{"Mixed128", {128, 128, Mixed}, MixedRed},
        SamplingCase{"Small64",
                     {64, 64, Mixed},
                     [](int x, int y) { return x < 64 && y < 64 ? MixedRed(x, y) : 255; }},
        SamplingCase{
            "Narrow", {3, 200, Mixed}, [](int x, int y) { return x < 3 ? MixedRed(x, y) : 255; }},
        SamplingCase{"Large256", {256, 256, Mixed}, MixedRed},
        SamplingCase{"Empty", {0, 0, Mixed}, [](int, int) { return 255; }}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace tolmo
