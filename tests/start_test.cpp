#include "app/start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bitmap/errors.h"
#include "effect/tables.h"
#include "testing/bmp_fixtures.h"

namespace tolmo {
namespace {

using fixtures::ManyColours;
using fixtures::Pattern;
using fixtures::TTempDir;
using fixtures::WriteHugeTexture;

// The working image is 128 x 128 whatever the texture's size: a smaller one is padded with
// white, of which only its own part is sampled; a larger one is cut to its top-left corner.
TEST(PrepareStart, SamplesTheTextureAndCutsTheWorkingImageTo128) {
    TTempDir dir;
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{64, 64}, Case{128, 128}, Case{256, 256}, Case{200, 3}}) {
        const bmp::TPicture texture = Pattern(c.width, c.height, ManyColours(300));
        bmp::WriteFile(dir.File("t.bmp"), bmp::Build(texture));
        TAnimation animation;
        PrepareStart(animation, dir.File("t.bmp"));
        const TBitmap& work = animation.WorkBitmap;
        ASSERT_EQ(work.Width(), 128);
        ASSERT_EQ(work.Height(), 128);
        ASSERT_EQ(work.KeptWidth(), 128);
        ASSERT_EQ(work.KeptHeight(), 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const bool inside = x < c.width && y < c.height;
                const Colour expected = inside ? texture.At(x, y) : 0xFFFFFF;
                ASSERT_EQ(work.Pixel(x, y), expected)
                    << c.width << " x " << c.height << ": (" << x << ", " << y << ")";
                ASSERT_EQ(HeightMap[x][y], inside ? (expected & 0xFF) : 255u);
            }
        }
        // Frames can be shaded into it.
        EXPECT_EQ(FrameOf(animation.WorkBitmap).data(), animation.WorkBitmap.ScanLine(0));
    }
}

TEST(PrepareStart, AHugeTextureGivesItsTopLeftCorner) {
    TOLMO_SKIP_WHERE_FILES_END_AT_2_GIB();
    TTempDir dir;
    const bmp::TPicture topLeft = WriteHugeTexture(dir.File("huge.bmp"));
    TAnimation animation;
    PrepareStart(animation, dir.File("huge.bmp"));
    EXPECT_EQ(animation.WorkBitmap.Width(), 128);
    EXPECT_EQ(animation.WorkBitmap.Height(), 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) ASSERT_EQ(animation.WorkBitmap.Pixel(x, y), topLeft.At(x, y));
    }
}

TEST(PrepareStart, BuildsTheTablesAndStartsTheLight) {
    TTempDir dir;
    bmp::WriteFile(dir.File("t.bmp"), bmp::Build(Pattern(128, 128, {0x000040, 0x000080})));
    std::fill_n(&LightMap[0][0], kMapSize * kMapSize, std::uint8_t{99});
    TAnimation animation;
    animation.Light = TLightState{1, 2, -5, -3};
    PrepareStart(animation, dir.File("t.bmp"));
    EXPECT_EQ(LightMap[64][64], 63);
    EXPECT_EQ(LightMap[0][0], 0);
    EXPECT_EQ(OffsetTable[65], 1);
    EXPECT_EQ(animation.Light.LightX, 64);
    EXPECT_EQ(animation.Light.LightY, 64);
    EXPECT_EQ(animation.Light.StepX, 5);
    EXPECT_EQ(animation.Light.StepY, 3);
}

// A texture that cannot be loaded ends the START before anything is built: the tables, the
// working image and the light of the running animation stay as they were.
TEST(PrepareStart, AFailedLoadChangesNothing) {
    TTempDir dir;
    bmp::WriteFile(dir.File("good.bmp"), bmp::Build(Pattern(128, 128, ManyColours(50))));
    bmp::WriteFile(dir.File("bad.bmp"), {'B', 'M', 0});
    TAnimation animation;
    PrepareStart(animation, dir.File("good.bmp"));
    animation.Light = TLightState{9, 8, -5, 3};
    const TBitmap work = animation.WorkBitmap;
    std::fill_n(&HeightMap[0][0], kMapSize * kMapSize, std::uint8_t{7});
    std::fill_n(&LightMap[0][0], kMapSize * kMapSize, std::uint8_t{7});
    EXPECT_THROW(PrepareStart(animation, dir.File("bad.bmp")), EPlatformError);
    EXPECT_EQ(animation.WorkBitmap, work);
    EXPECT_EQ(animation.Light.LightX, 9);
    EXPECT_EQ(HeightMap[5][5], 7);
    EXPECT_EQ(LightMap[64][64], 7);
}

}  // namespace
}  // namespace tolmo
