#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "effect/tables.h"

namespace tolmo {

// The animation pauses this long before each frame.
inline constexpr unsigned kFramePauseMs = 50;

// Where the light stands and how it moves; one per START, started afresh each time.
struct TLightState {
    int LightX = 64;
    int LightY = 64;
    int StepX = 5;
    int StepY = 3;
};

// Steps the light and reverses a step once its offset has left 0..128. The offset is not
// clamped: the next frame is shaded at the overshooting value.
void MoveLight(TLightState& light);

// A frame writes columns 1..126 of rows 1..126 and leaves the one-pixel ring alone.
inline constexpr int kFirstShaded = 1;
inline constexpr int kLastShaded = kMapSize - 2;
inline constexpr int kShadedSide = kLastShaded - kFirstShaded + 1;

// The relief's part of every lookup, worked out once per START because the relief does not
// change while animating: for each shaded pixel, gx + x and gy + y, where gx and gy are the
// height differences across and down taken as unsigned bytes. A frame then only adds the
// light's offsets.
class TReliefSlopes {
  public:
    // The largest gx + x or gy + y: a difference of 255 at column or row 126.
    static constexpr int kMaxSlope = 255 + kLastShaded;

    // Reads the current HeightMap; call again whenever it is resampled.
    void Prepare();

    const std::uint16_t* AcrossRow(int y) const { return &across_[Index(kFirstShaded, y)]; }
    const std::uint16_t* DownRow(int y) const { return &down_[Index(kFirstShaded, y)]; }

  private:
    static std::size_t Index(int x, int y) {
        return static_cast<std::size_t>(y - kFirstShaded) * kShadedSide +
               static_cast<std::size_t>(x - kFirstShaded);
    }

    std::array<std::uint16_t, std::size_t{kShadedSide} * kShadedSide> across_{};
    std::array<std::uint16_t, std::size_t{kShadedSide} * kShadedSide> down_{};
};

// The 128 x 128 working image as a frame is drawn into it: its rows one after another, top row
// first, each pixel 3 bytes in blue, green, red order.
inline constexpr std::size_t kFrameBytes = std::size_t{kMapSize} * kMapSize * 3;
using TFrame = std::span<std::uint8_t, kFrameBytes>;

// Shades one frame: pixel (x, y) of rows and columns 1..126 gets the grey LightMap[a][b], with
// a = OffsetTable[gx + x + LightX] and b = OffsetTable[gy + y + LightY], written row by row.
// The outer ring is left as it is.
void ShadeFrame(TFrame frame, const TReliefSlopes& slopes, const TLightState& light);

}  // namespace tolmo
