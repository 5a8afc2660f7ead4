#include "effect/shading.h"

#include <algorithm>
#include <cstring>

namespace tolmo {
namespace {

// The light's part of the lookups, for one frame. The light is the same for the whole frame,
// so the offset-table lookups are done once per slope value rather than once per pixel; the
// `across` entries already point at their light-map row.
class TFrameLookups {
  public:
    explicit TFrameLookups(const TLightState& light) {
        const auto a = Lookups(light.LightX);
        const auto b = Lookups(light.LightY);
        for (std::size_t slope = 0; slope < kSlopes; ++slope) across_[slope] = LightMap[a[slope]];
        down_ = b;
    }

    // The grey level of pixel i of a row whose slopes are acrossRow and downRow.
    std::uint8_t Grey(const std::uint16_t* acrossRow, const std::uint16_t* downRow, int i) const {
        return across_[acrossRow[i]][down_[downRow[i]]];
    }

  private:
    static constexpr std::size_t kSlopes = TReliefSlopes::kMaxSlope + 1;

    // OffsetTable[slope + offset] for every slope. The light only leaves -2..130 if a caller
    // sets it so; indexes past the offset table then read as 0 rather than past its ends.
    static std::array<std::uint8_t, kSlopes> Lookups(int offset) {
        const int first =
            std::clamp(TOffsetTable::kFirst - offset, 0, TReliefSlopes::kMaxSlope + 1);
        const int last =
            std::clamp(TOffsetTable::kLast - offset, first - 1, TReliefSlopes::kMaxSlope);
        std::array<std::uint8_t, kSlopes> out{};
        for (int slope = first; slope <= last; ++slope) {
            out[static_cast<std::size_t>(slope)] = OffsetTable[slope + offset];
        }
        return out;
    }

    std::array<const std::uint8_t*, kSlopes> across_;
    std::array<std::uint8_t, kSlopes> down_;
};

}  // namespace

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

void ShadeFrame(TFrame frame, const TReliefSlopes& slopes, const TLightState& light) {
    const TFrameLookups lookups(light);
    constexpr std::size_t kRowBytes = std::size_t{kMapSize} * 3;
    for (int y = kFirstShaded; y <= kLastShaded; ++y) {
        const std::uint16_t* acrossRow = slopes.AcrossRow(y);
        const std::uint16_t* downRow = slopes.DownRow(y);
        // One 4-byte store per pixel: its spare byte is the next pixel's blue, which the next
        // store overwrites. The last pixel is stored bytewise to spare the ring.
        std::uint8_t* out =
            &frame[static_cast<std::size_t>(y) * kRowBytes + std::size_t{3} * kFirstShaded];
        for (int i = 0; i < kShadedSide - 1; ++i, out += 3) {
            const std::uint32_t quad = lookups.Grey(acrossRow, downRow, i) * 0x01010101u;
            std::memcpy(out, &quad, sizeof quad);
        }
        out[0] = out[1] = out[2] = lookups.Grey(acrossRow, downRow, kShadedSide - 1);
    }
}

}  // namespace tolmo
