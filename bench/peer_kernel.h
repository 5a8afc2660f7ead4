#pragma once

// What the same-work peers share: the relief they light, read from a file the benchmark
// writes (peer.relief), and a plain kernel that shades a frame of it. The peers stand for
// plain programs doing the same work as Tolmo, so nothing here comes from Tolmo's own code.
//
// peer.relief, 82,435 bytes:
//   heights  128 x 128: the height at (x, y) at y * 128 + x
//   light    128 x 128: the grey for offsets (a, b) at a * 128 + b
//   offset   513: the offset table from index -1 to 511
//   frame    128 x 128 x 3: the first frame's pixels as red, green, blue, top row first; its
//            one-pixel ring is the texture's, and stays
//   pause    2: the pause before each frame, in milliseconds, little-endian

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

namespace peer {

constexpr int kSide = 128;

struct TRelief {
    std::array<std::uint8_t, kSide * kSide> heights;
    std::array<std::uint8_t, kSide * kSide> light;
    std::array<std::uint8_t, 513> offset;
    std::array<std::uint8_t, kSide * kSide * 3> frame;
    unsigned pauseMs = 0;
};

inline bool ReadRelief(const std::string& path, TRelief& relief) {
    std::ifstream in(path, std::ios::binary);
    auto read = [&](auto& part) {
        in.read(reinterpret_cast<char*>(part.data()), static_cast<std::streamsize>(part.size()));
    };
    read(relief.heights);
    read(relief.light);
    read(relief.offset);
    read(relief.frame);
    std::array<std::uint8_t, 2> pause{};
    read(pause);
    relief.pauseMs = pause[0] | unsigned{pause[1]} << 8;
    return static_cast<bool>(in);
}

// The light, starting at (64, 64) and stepping (5, 3); a step turns once the light has left
// 0..128.
struct TLight {
    int x = 64, y = 64, stepX = 5, stepY = 3;

    void Move() {
        x += stepX;
        if (x > 128 || x < 0) stepX = -stepX;
        y += stepY;
        if (y > 128 || y < 0) stepY = -stepY;
    }
};

// Shades the frame inside its ring for the light at `light`: put(x, y, grey) for each pixel.
template <class Put>
void Shade(const TRelief& r, const TLight& light, Put put) {
    for (int y = 1; y < kSide - 1; ++y) {
        for (int x = 1; x < kSide - 1; ++x) {
            const int gx = static_cast<std::uint8_t>(r.heights[y * kSide + x + 1] -
                                                     r.heights[y * kSide + x - 1]);
            const int gy = static_cast<std::uint8_t>(r.heights[(y + 1) * kSide + x] -
                                                     r.heights[(y - 1) * kSide + x]);
            const int a = r.offset[gx + x + light.x + 1];
            const int b = r.offset[gy + y + light.y + 1];
            put(x, y, r.light[a * kSide + b]);
        }
    }
}

}  // namespace peer
