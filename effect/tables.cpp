/*
 * Holds the lookup tables the shading reads and fills the two that need no texture; both must be
 * filled before a frame is shaded.
 */
#include "effect/tables.h"

#include <cmath>

namespace tolmo {

std::uint8_t HeightMap[kMapSize][kMapSize];
std::uint8_t LightMap[kMapSize][kMapSize];
TOffsetTable OffsetTable;

void BuildLightMap() {
    constexpr int kCentre = 64;
    constexpr int kPeak = 63;
    for (int a = 0; a < kMapSize; ++a) {
        for (int b = 0; b < kMapSize; ++b) {
            const int d = (a - kCentre) * (a - kCentre) + (b - kCentre) * (b - kCentre);
            // The root of a whole number is never exactly halfway between two integers.
            const long r = std::lround(std::sqrt(static_cast<double>(d)));
            // At a = 64, b = 0 the distance is 64; unclamped, 63 - 64 would wrap to 255.
            LightMap[a][b] = static_cast<std::uint8_t>(r < kPeak ? kPeak - r : 0);
        }
    }
}

void BuildOffsetTable() {
    for (int i = 0; i < kMapSize; ++i) {
        OffsetTable[64 + i] = static_cast<std::uint8_t>(i);
    }
}

}  // namespace tolmo
