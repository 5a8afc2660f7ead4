#pragma once

#include <cstddef>
#include <cstdint>

// Where a BMP file's header fields are: the one place that names them, for the reader and for
// the tests' builder. All little-endian.
namespace tolmo::bmp {

// The file header, 14 bytes: "BM", the file's size, two reserved words, the pixels' offset.
inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kFileSizeAt = 2;
inline constexpr std::size_t kOffBitsAt = 10;  // 0: the pixels follow the palette

// The info header, from its own first byte on, which is the file header's end; its first
// field, in every version, is its size.
inline constexpr std::size_t kInfoSizeField = 0;
// OS/2's 12-byte header: 16-bit fields.
inline constexpr std::size_t kCoreWidthField = 4;
inline constexpr std::size_t kCoreHeightField = 6;
inline constexpr std::size_t kCorePlanesField = 8;
inline constexpr std::size_t kCoreBitCountField = 10;
// The 40-byte header, and the 52-, 56-, 108- and 124-byte ones that begin with it.
inline constexpr std::size_t kWidthField = 4;  // 32-bit signed, as is the height
inline constexpr std::size_t kHeightField = 8;
inline constexpr std::size_t kPlanesField = 12;
inline constexpr std::size_t kBitCountField = 14;
inline constexpr std::size_t kCompressionField = 16;
inline constexpr std::size_t kColorsUsedField = 32;
inline constexpr std::size_t kColorsImportantField = 36;
// The red, green and blue masks: inside the headers from 52 bytes on, and right after the
// 40-byte one where its compression says there are bit fields.
inline constexpr std::size_t kMasksField = 40;

// The info header's compression codes, of which the reader takes these.
enum TCompression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,  // bit fields with an alpha mask after the three colour masks
};

// Where an info header's field is in the file, after the file header.
constexpr std::size_t InFile(std::size_t infoField) { return kFileHeaderSize + infoField; }

}  // namespace tolmo::bmp
