#pragma once

// The frame shading written as plainly as it can be, straight from its definition, into a
// plain array: the shipped kernel must match it pixel for pixel, and is timed against it.

#include <array>
#include <cstdint>

#include "base/colour.h"
#include "effect/shading.h"
#include "effect/tables.h"

namespace tolmo::fixtures {

inline std::size_t FrameOffset(int x, int y) {
    return (static_cast<std::size_t>(y) * kMapSize + static_cast<std::size_t>(x)) * 3;
}

inline void ShadeFramePlain(TFrame frame, int lightX, int lightY) {
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) {
            const auto gx = static_cast<std::uint8_t>(HeightMap[x + 1][y] - HeightMap[x - 1][y]);
            const auto gy = static_cast<std::uint8_t>(HeightMap[x][y + 1] - HeightMap[x][y - 1]);
            const std::uint8_t a = OffsetTable[gx + x + lightX];
            const std::uint8_t b = OffsetTable[gy + y + lightY];
            const std::uint8_t c = LightMap[a][b];
            std::uint8_t* pixel = &frame[FrameOffset(x, y)];
            pixel[0] = pixel[1] = pixel[2] = c;
        }
    }
}

// A 128 x 128 frame on its own, in the working image's layout, with a pixel query for checks.
struct TFrameBuffer {
    explicit TFrameBuffer(std::uint8_t fill = 0) { bytes.fill(fill); }

    TFrame Frame() { return bytes; }
    Colour Pixel(int x, int y) const { return ReadBgr(&bytes[FrameOffset(x, y)]); }
    void SetPixel(int x, int y, Colour colour) { WriteBgr(&bytes[FrameOffset(x, y)], colour); }
    bool operator==(const TFrameBuffer&) const = default;

    std::array<std::uint8_t, kFrameBytes> bytes;
};

}  // namespace tolmo::fixtures
