#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "canvas.h"
#include "tables.h"

namespace tolmo {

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
        return static_cast<std::size_t>((y - kFirstShaded) * kShadedSide + (x - kFirstShaded));
    }

    std::array<std::uint16_t, kShadedSide * kShadedSide> across_{};
    std::array<std::uint16_t, kShadedSide * kShadedSide> down_{};
};

namespace detail {

// The light's part of the lookups, for one frame. The light is the same for the whole frame,
// so the offset-table lookups are done once per slope value rather than once per pixel; the
// `across` entries already hold the start of their light-map row.
class TFrameLookups {
  public:
    explicit TFrameLookups(const TLightState& light) {
        Fill(across_, light.LightX, kMapSize);
        Fill(down_, light.LightY, 1);
    }

    // The grey level of pixel i of a row whose slopes are acrossRow and downRow.
    std::uint8_t Grey(const std::uint16_t* acrossRow, const std::uint16_t* downRow, int i) const {
        return (&LightMap[0][0])[across_[acrossRow[i]] + down_[downRow[i]]];
    }

  private:
    static constexpr std::size_t kSlopes = TReliefSlopes::kMaxSlope + 1;

    // out[slope] = OffsetTable[slope + offset] * scale. The light only leaves -2..130 if a
    // caller sets it so; indexes past the offset table then read as 0 rather than past its ends.
    template <class Entry>
    static void Fill(std::array<Entry, kSlopes>& out, int offset, int scale) {
        const int first =
            std::clamp(TOffsetTable::kFirst - offset, 0, TReliefSlopes::kMaxSlope + 1);
        const int last =
            std::clamp(TOffsetTable::kLast - offset, first - 1, TReliefSlopes::kMaxSlope);
        out.fill(0);
        for (int slope = first; slope <= last; ++slope) {
            out[static_cast<std::size_t>(slope)] =
                static_cast<Entry>(OffsetTable[slope + offset] * scale);
        }
    }

    std::array<std::uint16_t, kSlopes> across_;
    std::array<std::uint8_t, kSlopes> down_;
};

template <ScanLineSink Canvas>
void ShadeScanLines(Canvas& canvas, const TReliefSlopes& slopes, const TFrameLookups& lookups) {
    for (int y = kFirstShaded; y <= kLastShaded; ++y) {
        const std::uint16_t* acrossRow = slopes.AcrossRow(y);
        const std::uint16_t* downRow = slopes.DownRow(y);
        // One 4-byte store per pixel: its spare byte is the next pixel's blue, which the next
        // store overwrites. The last pixel is stored bytewise to spare the ring.
        std::uint8_t* out = canvas.ScanLine(y) + 3 * kFirstShaded;
        for (int i = 0; i < kShadedSide - 1; ++i, out += 3) {
            const std::uint32_t quad = lookups.Grey(acrossRow, downRow, i) * 0x01010101u;
            std::memcpy(out, &quad, sizeof quad);
        }
        out[0] = out[1] = out[2] = lookups.Grey(acrossRow, downRow, kShadedSide - 1);
    }
}

template <PixelSink Canvas>
void ShadePixels(Canvas& canvas, const TReliefSlopes& slopes, const TFrameLookups& lookups) {
    for (int y = kFirstShaded; y <= kLastShaded; ++y) {
        const std::uint16_t* acrossRow = slopes.AcrossRow(y);
        const std::uint16_t* downRow = slopes.DownRow(y);
        for (int i = 0; i < kShadedSide; ++i) {
            const Colour grey = lookups.Grey(acrossRow, downRow, i);
            canvas.SetPixel(kFirstShaded + i, y, grey * 0x010101u);
        }
    }
}

}  // namespace detail

// Shades one frame into a 128 x 128 canvas: pixel (x, y) of rows and columns 1..126 gets the
// grey LightMap[a][b], with a = OffsetTable[gx + x + LightX], b = OffsetTable[gy + y + LightY],
// written row by row. The outer ring is left as it is.
template <PixelSink Canvas>
void ShadeFrame(Canvas& canvas, const TReliefSlopes& slopes, const TLightState& light) {
    const detail::TFrameLookups lookups(light);
    if constexpr (ScanLineSink<Canvas>) {
        if (canvas.Width() >= kMapSize && canvas.Height() >= kMapSize) {
            detail::ShadeScanLines(canvas, slopes, lookups);
            return;
        }
    }
    detail::ShadePixels(canvas, slopes, lookups);
}

}  // namespace tolmo
