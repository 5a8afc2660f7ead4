/*
 * Draws the icon by running the effect once over a computed dome, then scales the picture to other
 * sizes. DrawIcon overwrites the shared HeightMap, builds the tables, shades one frame and turns
 * its greys into warm RGBA with a round alpha mask. Resize uses none of that shared state and
 * works on a square picture alone, weighting colour by alpha.
 */
#include "tools/icon_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "effect/shading.h"
#include "effect/tables.h"

namespace tolmo {

// One frame of the effect over a dome, the light a little up and to the left of the middle.
TIconImage DrawIcon() {
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const double r = std::hypot(x - 60.0, y - 60.0) / 38.0;
            // Half a sphere stretched to a height of 110: 110 at (60, 60), 95 at half the radius,
            // and 0 from the rim outwards, where the root's argument would turn negative.
            const double h = r < 1 ? 110.0 * std::sqrt(1 - r * r) : 0.0;
            HeightMap[x][y] = static_cast<std::uint8_t>(std::lround(h));
        }
    }
    BuildLightMap();
    BuildOffsetTable();
    TReliefSlopes slopes;
    slopes.Prepare();
    std::array<std::uint8_t, kFrameBytes> frame{};
    ShadeFrame(frame, slopes, TLightState{70, 70, 5, 3});

    TIconImage image{kMapSize, {}};
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const int grey = frame[(static_cast<std::size_t>(y) * kMapSize + x) * 3];  // 0..63
            // Inside the spot's disc: the grey brightened and warmed; outside it: clear.
            const double edge = std::hypot(x - 63.5, y - 63.5);
            const bool inside = edge < 62 && x > 0 && y > 0 && x < 127 && y < 127;
            // Lifts black off zero: grey 0 ends as 40, 34, 25, and grey 63 gives a red of 254.
            const double v = std::min(255.0, 40.0 + grey * 3.4);
            for (const double channel : {v, v * 0.86, v * 0.62}) {
                image.rgba.push_back(static_cast<std::uint8_t>(std::lround(channel)));
            }
            image.rgba.push_back(inside ? 255 : 0);
        }
    }
    return image;
}

TIconImage Resize(const TIconImage& from, int side) {
    TIconImage to{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side) * 4)};
    const double scale = static_cast<double>(from.side) / side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int x0 = static_cast<int>(x * scale), y0 = static_cast<int>(y * scale);
            // The end is exclusive. From 128 to 48, columns 0 and 1 take source columns 0-1 and
            // 2-4, leaving no gap; when enlarging, both ends can truncate to the same column, so
            // max keeps one.
            const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * scale));
            const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * scale));
            std::array<double, 4> sum{};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p =
                        &from.rgba[(static_cast<std::size_t>(sy) * from.side + sx) * 4];
                    const double alpha = p[3] / 255.0;
                    // Clear pixels still hold a colour, so weighting by alpha keeps it from
                    // bleeding into the edge.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * alpha;
                    sum[3] += alpha;
                }
            }
            const double count = (x1 - x0) * (y1 - y0);
            std::uint8_t* q = &to.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha gives straight colour again; a wholly clear area
                // has no sum to divide by and becomes black.
                q[c] = static_cast<std::uint8_t>(sum[3] > 0 ? std::lround(sum[c] / sum[3]) : 0);
            }
            q[3] = static_cast<std::uint8_t>(std::lround(255.0 * sum[3] / count));
        }
    }
    return to;
}

}  // namespace tolmo
