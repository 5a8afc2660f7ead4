#pragma once

#include <cstdint>

namespace tolmo {

// A colour as every layer reads and writes it: 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

// What a pixel read returns for a point outside the image.
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

constexpr Colour ColourOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}
constexpr std::uint8_t RedOf(Colour colour) { return static_cast<std::uint8_t>(colour); }
constexpr std::uint8_t GreenOf(Colour colour) { return static_cast<std::uint8_t>(colour >> 8); }
constexpr std::uint8_t BlueOf(Colour colour) { return static_cast<std::uint8_t>(colour >> 16); }

// A 24-bit pixel as BMP rows and the working image store it: blue, green, red.
constexpr Colour ReadBgr(const std::uint8_t* bgr) { return ColourOf(bgr[2], bgr[1], bgr[0]); }
constexpr void WriteBgr(std::uint8_t* bgr, Colour colour) {
    bgr[0] = BlueOf(colour);
    bgr[1] = GreenOf(colour);
    bgr[2] = RedOf(colour);
}

// The bytes one row of a BMP file takes: its pixels' bits, padded to whole 4-byte words.
constexpr std::uint64_t BmpRowStride(std::uint64_t width, std::uint64_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace tolmo
