#pragma once

// Writes Windows and OS/2 bitmaps of every kind the reader accepts, from a small picture:
// for the tests, the fuzzer's seed corpus, the benchmarks and the sample texture.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/colour.h"
#include "bitmap/bmp_layout.h"

namespace tolmo::bmp {

struct TPicture {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;  // top row first

    Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct TLayout {
    std::uint32_t headerSize = 40;  // 12 (OS/2), 40, 52, 56, 108 or 124
    int bitsPerPixel = 24;
    std::uint32_t compression = kRgb;
    bool topDown = false;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue, with kBitFields
    // Palette entries written for 1- to 8-bit pictures; 0 writes as many as the picture
    // needs. Colours used by the picture must come first.
    int paletteEntries = 0;
};

// Channels of fewer than 8 bits are packed by rounding c * (2^n - 1) / 255.
std::vector<std::uint8_t> Build(const TPicture& picture, const TLayout& layout = {});

// Writes only the headers of a 24-bit bottom-up image and makes the file `width` x `height`
// pixels long by extending it, so that the pixel data takes no disk space; `topLeft` is
// written where the top-left pixels of the image are stored.
void WriteSparse24(const std::string& fileName, int width, int height, const TPicture& topLeft);

void WriteFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes);

void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

}  // namespace tolmo::bmp
