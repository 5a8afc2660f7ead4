#pragma once

#include <array>
#include <concepts>
#include <cstdint>

#include "base/colour.h"

namespace tolmo {

inline constexpr int kMapSize = 128;

// The relief: the red channel of the texture's top-left 128 x 128 pixels, indexed
// HeightMap[x][y], so that the heights of one column are consecutive.
extern std::uint8_t HeightMap[kMapSize][kMapSize];

// The light spot, LightMap[a][b]: 63 at (64, 64), one level darker per unit of rounded
// distance, and 0 on row 0 and column 0, where every lookup that falls off the map lands.
extern std::uint8_t LightMap[kMapSize][kMapSize];

// Turns a displaced coordinate k (-1..511) into a light-map index: k - 64 for 64..191, else 0.
// Stored with an offset of one, so that index -1 is readable.
class TOffsetTable {
  public:
    static constexpr int kFirst = -1;
    static constexpr int kLast = 511;

    std::uint8_t operator[](int k) const { return entries_[static_cast<std::size_t>(k - kFirst)]; }
    std::uint8_t& operator[](int k) { return entries_[static_cast<std::size_t>(k - kFirst)]; }

  private:
    std::array<std::uint8_t, kLast - kFirst + 1> entries_{};
};

extern TOffsetTable OffsetTable;

// Whatever answers a pixel query: the working image, or a made-up texture in a test.
template <class T>
concept PixelSource = requires(const T& texture, int x, int y) {
    { texture.Pixel(x, y) } -> std::convertible_to<Colour>;
};

// Fills the whole HeightMap from the texture's pixel query: rows 0..127, columns 0..127.
// A point beyond the texture reads as 0xFFFFFFFF, so its height is 255.
template <PixelSource Texture>
void SampleHeights(const Texture& texture) {
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            HeightMap[x][y] = static_cast<std::uint8_t>(Colour{texture.Pixel(x, y)} & 0xFF);
        }
    }
}

void BuildLightMap();

// Writes entries 64..191; the others are never written and stay 0.
void BuildOffsetTable();

}  // namespace tolmo
