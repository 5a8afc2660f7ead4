#pragma once

#include <cstdint>

namespace tolmo {

// A colour as every layer reads and writes it: 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

// What a pixel read returns for a point outside the image.
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

}  // namespace tolmo
