// Draws the sample texture: a relief in the red channel with gentle rises and falls, a dome,
// terraced plateaus and a crater, framed by a ring of colour that stays visible around every
// frame. Writes a 128 x 128, 24-bit BMP to the file given.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "testing/bmp_builder.h"

using tolmo::Colour;

namespace {

constexpr int kSide = 128;

double Height(int x, int y) {
    const double fx = x, fy = y;
    double h = 60 + 0.25 * fx;  // a gentle rise from left to right
    // A dome, up-left.
    const double dome = std::hypot(fx - 38, fy - 40);
    if (dome < 24) h += 90 * std::cos(dome / 24 * std::numbers::pi / 2);
    // Terraces, down-right: four plateaus with steep edges.
    const double step = std::max(std::abs(fx - 88), std::abs(fy - 88));
    if (step < 30) h += 30 * (4 - static_cast<int>(step / 7.5));
    // A crater, up-right: a raised rim round a sunken floor.
    const double crater = std::hypot(fx - 96, fy - 30);
    if (crater < 18) h += crater < 11 ? -35 : 40 * std::sin((crater - 11) / 7 * std::numbers::pi);
    // A low ridge along the left-hand diagonal.
    const double ridge = std::abs((fx - 20) - (fy - 80) * 0.5) / 4;
    if (ridge < 1 && fy > 70) h += 25 * (1 - ridge);
    return std::clamp(h, 0.0, 255.0);
}

// A hue that runs once round the edge.
Colour RingColour(int x, int y) {
    const double angle = std::atan2(y - 63.5, x - 63.5) / (2 * std::numbers::pi) + 0.5;
    auto channel = [&](double offset) {
        const double v = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * (angle - offset));
        return static_cast<std::uint8_t>(std::lround(40 + 215 * v));
    };
    return tolmo::ColourOf(channel(0), channel(1.0 / 3), channel(2.0 / 3));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    tolmo::bmp::TPicture picture{kSide, kSide, {}};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool ring = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            const auto red = static_cast<std::uint8_t>(std::lround(Height(x, y)));
            // Inside, green and blue only tint the texture; the relief is the red channel.
            picture.pixels.push_back(ring ? RingColour(x, y) : tolmo::ColourOf(red, red / 2, 0x30));
        }
    }
    tolmo::bmp::WriteFile(argv[1], tolmo::bmp::Build(picture));
    return 0;
}
