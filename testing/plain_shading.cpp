#include "testing/plain_shading.h"

namespace tolmo::fixtures {

void ShadeFramePlain(TFrame frame, int lightX, int lightY) {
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

}  // namespace tolmo::fixtures
