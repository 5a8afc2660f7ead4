#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bitmap/bitmap.h"
#include "testing/bmp_fixtures.h"

namespace tolmo {
namespace {

// The shipped texture is what tools/make_texture draws, give or take the last bit of a
// rounding that another maths library might place differently.
TEST(SampleTexture, IsWhatTheToolDraws) {
    fixtures::TTempDir dir;
    const std::string made = dir.File("made.bmp");
    std::string command = std::string("\"") + TOLMO_MAKE_TEXTURE + "\" \"" + made + "\"";
#ifdef _WIN32
    command = "\"" + command + "\"";  // cmd.exe takes off one pair of quotes around it all
#endif
    ASSERT_EQ(std::system(command.c_str()), 0);
    TBitmap shipped;
    shipped.LoadFromFile(TOLMO_SAMPLE_TEXTURE);
    TBitmap drawn;
    drawn.LoadFromFile(made);
    ASSERT_EQ(shipped.Width(), 128);
    ASSERT_EQ(shipped.Height(), 128);
    ASSERT_EQ(drawn.Width(), 128);
    ASSERT_EQ(drawn.Height(), 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            ASSERT_TRUE(fixtures::ChannelsWithin(shipped.Pixel(x, y), drawn.Pixel(x, y), 1))
                << "at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
}  // namespace tolmo
