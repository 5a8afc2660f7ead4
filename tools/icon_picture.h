#pragma once

// The program's icon, drawn with its own effect: a dome lit by the light spot, the rising side
// catching the light and the falling side black, inside the spot's round edge.

#include <cstdint>
#include <vector>

namespace tolmo {

// Straight RGBA, top row first.
struct TIconImage {
    int side = 0;
    std::vector<std::uint8_t> rgba;
};

// The icon at the effect's own size, 128 pixels.
TIconImage DrawIcon();

// The icon at `side` pixels: each pixel repeated for larger sizes, areas averaged (with their
// coverage) for smaller ones.
TIconImage Resize(const TIconImage& from, int side);

}  // namespace tolmo
