#pragma once

#include <cstdint>
#include <span>

namespace tolmo {

// The sample texture, assets/t128_1.bmp, built into the program.
extern const std::span<const std::uint8_t> kSampleTexture;

}  // namespace tolmo
