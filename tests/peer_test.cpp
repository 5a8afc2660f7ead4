// The benchmarks' same-work peers do Tolmo's work: their plain kernel, on the relief the
// benchmark writes for them, shades the frames the program shows, in order, and they pause
// between frames as long as the program does.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "bench/peer_kernel.h"
#include "testing/plain_shading.h"

namespace tolmo {
namespace {

TEST(SameWorkPeer, ShadesTheProgramsFramesInOrderAtItsPace) {
    const std::string relief =
        (std::filesystem::temp_directory_path() / "tolmo-peer-test.relief").string();
    fixtures::WritePeerRelief(TOLMO_SAMPLE_TEXTURE, relief);
    peer::TRelief read{};
    ASSERT_TRUE(peer::ReadRelief(relief, read));
    std::filesystem::remove(relief);
    EXPECT_EQ(read.pauseMs, kFramePauseMs);

    // A whole cycle of the light, and a little more.
    const auto expected = fixtures::PlainFrames(TOLMO_SAMPLE_TEXTURE, 200);
    fixtures::TFrameBuffer frame;
    for (int y = 0; y < peer::kSide; ++y) {
        for (int x = 0; x < peer::kSide; ++x) {
            const std::uint8_t* rgb =
                &read.frame[static_cast<std::size_t>(y * peer::kSide + x) * 3];
            frame.SetPixel(x, y, ColourOf(rgb[0], rgb[1], rgb[2]));
        }
    }
    peer::TLight light;
    for (std::size_t i = 0; i < expected.size(); ++i, light.Move()) {
        peer::Shade(read, light, [&frame](int x, int y, std::uint8_t grey) {
            frame.SetPixel(x, y, ColourOf(grey, grey, grey));
        });
        ASSERT_EQ(frame, expected[i]) << "frame " << i;
    }
}

}  // namespace
}  // namespace tolmo
