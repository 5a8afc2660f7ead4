#include "shading.h"

namespace tolmo {

void MoveLight(TLightState& light) {
    constexpr int kTurnBelow = 0;
    constexpr int kTurnAbove = 128;
    light.LightX += light.StepX;
    if (light.LightX > kTurnAbove || light.LightX < kTurnBelow) light.StepX = -light.StepX;
    light.LightY += light.StepY;
    if (light.LightY > kTurnAbove || light.LightY < kTurnBelow) light.StepY = -light.StepY;
}

void TReliefSlopes::Prepare() {
    for (int y = kFirstShaded; y <= kLastShaded; ++y) {
        for (int x = kFirstShaded; x <= kLastShaded; ++x) {
            const auto gx = static_cast<std::uint8_t>(HeightMap[x + 1][y] - HeightMap[x - 1][y]);
            const auto gy = static_cast<std::uint8_t>(HeightMap[x][y + 1] - HeightMap[x][y - 1]);
            across_[Index(x, y)] = static_cast<std::uint16_t>(gx + x);
            down_[Index(x, y)] = static_cast<std::uint16_t>(gy + y);
        }
    }
}

}  // namespace tolmo
