#pragma once

// The frame shading written as plainly as it can be, straight from its definition: the
// shipped kernel must match it pixel for pixel.

#include <cstdint>

#include "canvas.h"
#include "tables.h"

namespace tolmo::testing {

template <PixelSink Canvas>
void ShadeFramePlain(Canvas& canvas, int lightX, int lightY) {
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) {
            const auto gx = static_cast<std::uint8_t>(HeightMap[x + 1][y] - HeightMap[x - 1][y]);
            const auto gy = static_cast<std::uint8_t>(HeightMap[x][y + 1] - HeightMap[x][y - 1]);
            const std::uint8_t a = OffsetTable[gx + x + lightX];
            const std::uint8_t b = OffsetTable[gy + y + lightY];
            const Colour c = LightMap[a][b];
            canvas.SetPixel(x, y, c | c << 8 | c << 16);
        }
    }
}

}  // namespace tolmo::testing
