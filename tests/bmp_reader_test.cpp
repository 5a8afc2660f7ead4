#include "bitmap/bmp_reader.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "bitmap/errors.h"
#include "testing/bmp_fixtures.h"

namespace tolmo {
namespace {

using bmp::TLayout;
using bmp::TPicture;
using fixtures::kCorners;
using fixtures::ManyColours;
using fixtures::Pattern;

TDecodedBmp Decode(const std::vector<std::uint8_t>& bytes, int keep = 128) {
    const TMemorySource source(bytes);
    return DecodeBmp(source, keep, keep);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}
std::vector<std::uint8_t> With16(std::vector<std::uint8_t> bytes, std::size_t at, std::uint16_t v) {
    bmp::PutU16(bytes, at, v);
    return bytes;
}
std::vector<std::uint8_t> With32(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
    bmp::PutU32(bytes, at, v);
    return bytes;
}

std::uint32_t DataOffset(const std::vector<std::uint8_t>& bytes) {
    const std::size_t at = bmp::kOffBitsAt;
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The part of `picture` that a 128 x 128 decode keeps.
std::vector<Colour> TopLeft(const TPicture& picture, int keep = 128) {
    std::vector<Colour> kept;
    for (int y = 0; y < std::min(picture.height, keep); ++y) {
        for (int x = 0; x < std::min(picture.width, keep); ++x) kept.push_back(picture.At(x, y));
    }
    return kept;
}

TLayout Layout(std::uint32_t headerSize, int bpp, std::uint32_t compression = bmp::kRgb,
               std::array<std::uint32_t, 3> masks = {}, bool topDown = false) {
    return TLayout{headerSize, bpp, compression, topDown, masks, 0};
}

// -----------------------------------------------------------------------------------------------
// Headers: what each version gives, what is tolerated and what is rejected
// -----------------------------------------------------------------------------------------------

// The palette's length comes from the colours used, never from the colours important, and
// a data offset of 0 puts the pixels right after the palette.
TEST(DecodeBmp, PlacesPaletteAndPixelsByTheRightFields) {
    const TPicture picture = Pattern(5, 3, ManyColours(5));
    const auto eightBit = bmp::Build(picture, Layout(40, 8));
    ASSERT_EQ(DataOffset(eightBit), 14u + 40u + 5u * 4u);
    const auto os2 = bmp::Build(picture, Layout(12, 8));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    for (const Case& c : {
             Case{"four colours important",
                  With32(eightBit, bmp::InFile(bmp::kColorsImportantField), 4)},
             Case{"one colour important",
                  With32(eightBit, bmp::InFile(bmp::kColorsImportantField), 1)},
             Case{"data offset 0", With32(eightBit, bmp::kOffBitsAt, 0)},
             Case{"data offset 0, four important",
                  With32(With32(eightBit, bmp::kOffBitsAt, 0),
                         bmp::InFile(bmp::kColorsImportantField), 4)},
             Case{"24 bits, data offset 0", With32(bmp::Build(picture), bmp::kOffBitsAt, 0)},
         }) {
        EXPECT_EQ(Decode(c.bytes).pixels, picture.pixels) << c.name;
    }
    // Without a colour count, an OS/2 palette at offset 0 is taken as a full 256 entries,
    // so the pixels are read from past the end of the file.
    EXPECT_THROW(Decode(With32(os2, bmp::kOffBitsAt, 0)), EPlatformError);
}

// Keeping nothing still measures the image, and reads no pixel.
TEST(DecodeBmp, KeepingNothingGivesTheSizeAlone) {
    for (const TLayout& layout : {Layout(40, 24), Layout(40, 8, bmp::kRle8)}) {
        const std::vector<std::uint8_t> bytes = bmp::Build(Pattern(7, 5, ManyColours(9)), layout);
        const TMemorySource source(bytes);
        for (const auto& [keepWidth, keepHeight] : {std::pair{0, 0}, std::pair{128, 0}}) {
            const TDecodedBmp image = DecodeBmp(source, keepWidth, keepHeight);
            EXPECT_EQ(image.width, 7);
            EXPECT_EQ(image.height, 5);
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}

TEST(DecodeBmp, EmptyInputGivesAnEmptyImage) {
    const TDecodedBmp image = Decode({});
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_TRUE(image.pixels.empty());
}

// A rejected file: the message the user sees, and the check that rejected it.
struct Broken {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
    const char* cause;
};

void PrintTo(const Broken& c, std::ostream* out) { *out << c.name; }

std::vector<std::uint8_t> Valid8() {
    return bmp::Build(Pattern(5, 3, ManyColours(20)), Layout(40, 8));
}
std::vector<std::uint8_t> Valid24() { return bmp::Build(Pattern(5, 3, ManyColours(20))); }
// Taller than the 128 rows kept, without the last byte of the rows that are not: at the top
// of the file when the rows run top-down, at its end when they run bottom-up.
std::vector<std::uint8_t> TallCutInTheRowsNotKept(bool topDown) {
    const auto bytes =
        bmp::Build(Pattern(2, 200, ManyColours(4)), Layout(40, 24, bmp::kRgb, {}, topDown));
    return Cut(bytes, bytes.size() - 1);
}
// A 32-bit image one row high, whose row holds at least as many bytes as a decode keeps.
std::vector<std::uint8_t> WideRow32() {
    return bmp::Build(Pattern(200, 1, ManyColours(20)), Layout(40, 32));
}

class RejectBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(RejectBroken, WithItsMessage) {
    const Broken& c = GetParam();
    try {
        Decode(c.bytes);
        FAIL() << "decoded";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.Cause(), c.cause);
    }
}

const std::vector<std::uint8_t> kRle =
    bmp::Build(Pattern(6, 4, ManyColours(4)), Layout(40, 8, bmp::kRle8));
const std::array<std::uint32_t, 3> k565 = {0xF800, 0x07E0, 0x001F};

INSTANTIATE_TEST_SUITE_P(
    Files, RejectBroken,
    ::testing::Values(
        Broken{"OneByte", {'B'}, kStreamReadError, "a read past the end of the file"},
        Broken{"ThirteenBytes", Cut(Valid8(), 13), kStreamReadError,
               "a read past the end of the file"},
        Broken{"ThirteenBytesBadSignature", Cut(With16(Valid8(), 0, 0x5858), 13), kStreamReadError,
               "a read past the end of the file"},
        Broken{"FileHeaderOnly", Cut(Valid8(), 14), kStreamReadError,
               "a read past the end of the file"},
        Broken{"SeventeenBytes", Cut(Valid8(), 17), kStreamReadError,
               "a read past the end of the file"},
        // Past the 14-byte file header a wrong signature is a wrong signature.
        Broken{"FourteenBytesBadSignature", Cut(With16(Valid8(), 0, 0x5858), 14), kInvalidBitmap,
               "no BM signature"},
        Broken{"FifteenBytesBadSignature", Cut(With16(Valid8(), 0, 0x4D42 ^ 0x0100), 15),
               kInvalidBitmap, "no BM signature"},
        Broken{"SeventeenBytesBadSignature", Cut(With16(Valid8(), 0, 0x5858), 17), kInvalidBitmap,
               "no BM signature"},
        Broken{"EighteenBytesBadSignature", Cut(With16(Valid8(), 0, 0x5858), 18), kInvalidBitmap,
               "no BM signature"},
        Broken{"InfoHeaderCut", Cut(Valid8(), 30), kStreamReadError,
               "a read past the end of the file"},
        Broken{"Os2HeaderCut", Cut(bmp::Build(Pattern(2, 2, kCorners), Layout(12, 24)), 20),
               kStreamReadError, "a read past the end of the file"},
        Broken{"PaletteCut", Cut(Valid8(), DataOffset(Valid8()) - 2), kStreamReadError,
               "a read past the end of the file"},
        Broken{"MasksCut",
               Cut(bmp::Build(Pattern(2, 2, kCorners), Layout(40, 16, bmp::kBitFields, k565)), 60),
               kStreamReadError, "a read past the end of the file"},
        Broken{"PixelsCutByOneByte", Cut(Valid24(), Valid24().size() - 1), kStreamReadError,
               "the file ends before its rows do"},
        Broken{"TopDownCutInTheRowsNotKept", TallCutInTheRowsNotKept(true), kStreamReadError,
               "the file ends before its rows do"},
        Broken{"BottomUpCutInTheRowsNotKept", TallCutInTheRowsNotKept(false), kStreamReadError,
               "the file ends before its rows do"},
        Broken{"PixelsMissing", Cut(Valid24(), 54), kStreamReadError,
               "the file ends before its rows do"},
        Broken{"DataOffsetPastTheEnd", With32(Valid24(), bmp::kOffBitsAt, 0x7FFFFFFF),
               kStreamReadError, "the file ends before its rows do"},
        Broken{"RunLengthStreamCut", Cut(kRle, kRle.size() - 6), kStreamReadError,
               "the file ends before its run-length data does"},
        Broken{"HugeDimensions",
               With32(With32(Valid24(), bmp::InFile(bmp::kWidthField), 3000000),
                      bmp::InFile(bmp::kHeightField), 2000000),
               kStreamReadError, "the file ends before its rows do"},
        Broken{"LargestDimensions",
               With16(With32(With32(Valid24(), bmp::InFile(bmp::kWidthField), INT_MAX),
                             bmp::InFile(bmp::kHeightField), INT_MAX),
                      bmp::InFile(bmp::kBitCountField), 32),
               kStreamReadError, "the file ends before its rows do"},
        // 2^27 pixels of 32 bits make a row of 2^32 bytes, which must not wrap to 0 and let
        // the first row be read from what little the file holds.
        Broken{"RowOf2To32Bytes", With32(WideRow32(), bmp::InFile(bmp::kWidthField), 1u << 27),
               kStreamReadError, "the file ends before its rows do"},
        Broken{"RowOf2To32BytesTopDown",
               With32(With32(WideRow32(), bmp::InFile(bmp::kWidthField), 1u << 27),
                      bmp::InFile(bmp::kHeightField), static_cast<std::uint32_t>(-1)),
               kStreamReadError, "the file ends before its rows do"},
        Broken{"BadSignature", With16(Valid8(), 0, 0x4142), kInvalidBitmap, "no BM signature"},
        Broken{"PlanesTwo", With16(Valid8(), bmp::InFile(bmp::kPlanesField), 2), kInvalidBitmap,
               "planes other than 1"},
        Broken{"PlanesZero", With16(Valid8(), bmp::InFile(bmp::kPlanesField), 0), kInvalidBitmap,
               "planes other than 1"},
        Broken{"HeaderSize66", With32(Valid8(), bmp::InFile(bmp::kInfoSizeField), 66),
               kInvalidBitmap, "a header size outside the list"},
        Broken{"HeaderSize64", With32(Valid8(), bmp::InFile(bmp::kInfoSizeField), 64),
               kInvalidBitmap, "a header size outside the list"},
        Broken{"HeaderSizeHuge", With32(Valid8(), bmp::InFile(bmp::kInfoSizeField), 0xFFFFFFFF),
               kInvalidBitmap, "a header size outside the list"},
        Broken{"BitCount3", With16(Valid8(), bmp::InFile(bmp::kBitCountField), 3), kInvalidBitmap,
               "a bit depth outside the list"},
        Broken{"BitCount64", With16(Valid8(), bmp::InFile(bmp::kBitCountField), 64), kInvalidBitmap,
               "a bit depth outside the list"},
        Broken{"BitCount30000", With16(Valid8(), bmp::InFile(bmp::kBitCountField), 30000),
               kInvalidBitmap, "a bit depth outside the list"},
        Broken{"BitCountZero", With16(Valid8(), bmp::InFile(bmp::kBitCountField), 0),
               kInvalidBitmap, "a bit depth outside the list"},
        Broken{"CompressionJpeg", With32(Valid24(), bmp::InFile(bmp::kCompressionField), 4),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"CompressionPng", With32(Valid24(), bmp::InFile(bmp::kCompressionField), 5),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"CompressionUnknown", With32(Valid24(), bmp::InFile(bmp::kCompressionField), 99),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"Rle8At24Bits", With32(Valid24(), bmp::InFile(bmp::kCompressionField), 1),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"Rle4At8Bits", With32(Valid8(), bmp::InFile(bmp::kCompressionField), 2),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"BitFieldsAt8Bits", With32(Valid8(), bmp::InFile(bmp::kCompressionField), 3),
               kInvalidBitmap, "a compression the bit depth does not allow"},
        Broken{"WidthZero", With32(Valid8(), bmp::InFile(bmp::kWidthField), 0), kInvalidBitmap,
               "a width below 1"},
        Broken{"WidthNegative",
               With32(Valid8(), bmp::InFile(bmp::kWidthField), static_cast<std::uint32_t>(-5)),
               kInvalidBitmap, "a width below 1"},
        Broken{"HeightZero", With32(Valid8(), bmp::InFile(bmp::kHeightField), 0), kInvalidBitmap,
               "a height of 0 or beyond 2^31 - 1"},
        Broken{"HeightIntMin", With32(Valid8(), bmp::InFile(bmp::kHeightField), 0x80000000),
               kInvalidBitmap, "a height of 0 or beyond 2^31 - 1"},
        Broken{"TopDownRunLength",
               With32(kRle, bmp::InFile(bmp::kHeightField), static_cast<std::uint32_t>(-4)),
               kInvalidBitmap, "top-down rows with run-length compression"},
        Broken{"MaskWithAGap",
               With32(bmp::Build(Pattern(2, 2, kCorners), Layout(40, 16, bmp::kBitFields, k565)),
                      54, 0xF0F0),
               kInvalidBitmap, "a channel mask with a gap"},
        Broken{"MaskWiderThanThePixel",
               With32(bmp::Build(Pattern(2, 2, kCorners), Layout(40, 16, bmp::kBitFields, k565)),
                      54, 0x1F0000),
               kInvalidBitmap, "a channel mask wider than the pixel"},
        Broken{"DataOffsetInsideTheHeader", With32(Valid24(), bmp::kOffBitsAt, 20), kInvalidBitmap,
               "a data offset inside the header"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Fields that some writers get wrong and that the pixels do not depend on.
TEST(DecodeBmp, ToleratesFieldsThePixelsDoNotNeed) {
    const TPicture picture = Pattern(5, 3, ManyColours(20));
    const auto valid = bmp::Build(picture, Layout(40, 8));
    for (const auto& bytes : {
             With32(valid, bmp::kFileSizeAt, 0x7FFFFFF0),  // file size
             With32(valid, 34, 0x7FFFFFF0),                // image size
             With32(valid, 38, 0xFFFFFFFF),                // pixels per metre
             With32(valid, bmp::InFile(bmp::kColorsUsedField),
                    305402420),  // more colours than the file holds
             With32(valid, bmp::InFile(bmp::kColorsUsedField),
                    0),  // "all 256", but the palette is short
         }) {
        EXPECT_EQ(Decode(bytes).pixels, picture.pixels);
    }
    // Pixel data that starts later than the palette ends.
    std::vector<std::uint8_t> gap = valid;
    const std::uint32_t offset = DataOffset(gap);
    gap.insert(gap.begin() + offset, 8, 0xAA);
    bmp::PutU32(gap, bmp::kOffBitsAt, offset + 8);
    EXPECT_EQ(Decode(gap).pixels, picture.pixels);
}

// -----------------------------------------------------------------------------------------------
// Pixel formats, and what is read of them
// -----------------------------------------------------------------------------------------------

struct RoundTrip {
    const char* name;
    TLayout layout;
    std::vector<Colour> colours;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class DecodeVariant : public ::testing::TestWithParam<RoundTrip> {};

// Small pictures have padded rows; large ones have rows and columns past the kept part.
TEST_P(DecodeVariant, GivesBackThePicture) {
    const RoundTrip& c = GetParam();
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{130, 131}}) {
        const TPicture picture = Pattern(width, height, c.colours);
        const TDecodedBmp image = Decode(bmp::Build(picture, c.layout));
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.keptWidth, std::min(width, 128));
        EXPECT_EQ(image.keptHeight, std::min(height, 128));
        EXPECT_EQ(image.pixels, TopLeft(picture)) << width << " x " << height;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, DecodeVariant,
    ::testing::Values(
        RoundTrip{"Os2_1bit", Layout(12, 1), {0x123456, 0xFEDCBA}},
        RoundTrip{"Os2_4bit", Layout(12, 4), ManyColours(16)},
        RoundTrip{"Os2_8bit", Layout(12, 8), ManyColours(256)},
        RoundTrip{"Os2_24bit", Layout(12, 24), ManyColours(300)},
        RoundTrip{"Info_1bit", Layout(40, 1), {0x00FF00, 0x0000FF}},
        RoundTrip{"Info_2bit", Layout(40, 2), ManyColours(4)},
        RoundTrip{"Info_4bit_ShortPalette", Layout(40, 4), ManyColours(12)},
        RoundTrip{"Info_8bit", Layout(40, 8), ManyColours(256)},
        RoundTrip{"Info_8bit_ShortPalette", Layout(40, 8), ManyColours(5)},
        RoundTrip{"Info_16bit_555", Layout(40, 16), kCorners},
        RoundTrip{"Info_24bit", Layout(40, 24), ManyColours(300)},
        RoundTrip{"Info_32bit", Layout(40, 32), ManyColours(300)},
        RoundTrip{"Info_Rle8", Layout(40, 8, bmp::kRle8), ManyColours(7)},
        RoundTrip{"Info_Rle4", Layout(40, 4, bmp::kRle4), ManyColours(3)},
        RoundTrip{"Info_Rle8_Noise", Layout(40, 8, bmp::kRle8), ManyColours(251)},
        RoundTrip{"Info_Rle4_Noise", Layout(40, 4, bmp::kRle4), ManyColours(16)},
        RoundTrip{"BitFields_16bit_565", Layout(40, 16, bmp::kBitFields, {0xF800, 0x07E0, 0x001F}),
                  kCorners},
        RoundTrip{"BitFields_16bit_444", Layout(40, 16, bmp::kBitFields, {0x0F00, 0x00F0, 0x000F}),
                  kCorners},
        RoundTrip{"BitFields_16bit_NoBlue",
                  Layout(40, 16, bmp::kBitFields, {0xFF00, 0x00FF, 0}),
                  {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF}},
        RoundTrip{"BitFields_32bit_Reordered",
                  Layout(40, 32, bmp::kBitFields, {0xFF00, 0xFF000000, 0xFF0000}),
                  ManyColours(300)},
        RoundTrip{"BitFields_32bit_101010",
                  Layout(40, 32, bmp::kBitFields, {0x3FF00000, 0x000FFC00, 0x000003FF}), kCorners},
        RoundTrip{"V2_BitFields", Layout(52, 32, bmp::kBitFields, {0xFF, 0xFF00, 0xFF0000}),
                  ManyColours(50)},
        RoundTrip{"V3_BitFields", Layout(56, 16, bmp::kBitFields, {0xF800, 0x07E0, 0x001F}),
                  kCorners},
        RoundTrip{"V4_8bit", Layout(108, 8), ManyColours(200)},
        RoundTrip{"V4_BitFields_16bit_565",
                  Layout(108, 16, bmp::kBitFields, {0xF800, 0x07E0, 0x001F}), kCorners},
        RoundTrip{"V4_BitFields_32bit_Reordered",
                  Layout(108, 32, bmp::kBitFields, {0xFF00, 0xFF000000, 0xFF0000}),
                  ManyColours(300)},
        RoundTrip{"V5_24bit", Layout(124, 24), ManyColours(99)},
        RoundTrip{"V5_Rle8", Layout(124, 8, bmp::kRle8), ManyColours(9)},
        RoundTrip{"TopDown_24bit", Layout(40, 24, bmp::kRgb, {}, true), ManyColours(300)},
        RoundTrip{"TopDown_4bit", Layout(40, 4, bmp::kRgb, {}, true), ManyColours(16)},
        RoundTrip{"TopDown_BitFields",
                  Layout(124, 32, bmp::kBitFields, {0xFF0000, 0xFF00, 0xFF}, true),
                  ManyColours(300)}),
    [](const auto& tested) { return std::string(tested.param.name); });

// An info header whose compression is ALPHABITFIELDS (6) is followed by four masks, red,
// green, blue and alpha, and the pixels come after all four, where the data offset says or,
// where it is 0, right after the masks.
TEST(DecodeBmp, AlphaBitFieldsHaveFourMasksBeforeThePixels) {
    const TPicture picture = Pattern(5, 3, ManyColours(20));
    std::vector<std::uint8_t> bytes =
        bmp::Build(picture, Layout(40, 32, bmp::kBitFields, {0xFF00, 0xFF000000, 0xFF0000}));
    const std::array<std::uint8_t, 4> alphaMask = {0xFF, 0, 0, 0};
    const std::size_t masksEnd = bmp::kFileHeaderSize + 40 + 12;
    bytes.insert(bytes.begin() + masksEnd, alphaMask.begin(), alphaMask.end());
    bmp::PutU32(bytes, bmp::InFile(bmp::kCompressionField), bmp::kAlphaBitFields);
    bmp::PutU32(bytes, bmp::kFileSizeAt, static_cast<std::uint32_t>(bytes.size()));
    for (const std::uint32_t dataOffset : {std::uint32_t{masksEnd + 4}, std::uint32_t{0}}) {
        bmp::PutU32(bytes, bmp::kOffBitsAt, dataOffset);
        EXPECT_EQ(Decode(bytes).pixels, TopLeft(picture)) << "data offset " << dataOffset;
    }
}

// A 1 x 1 16- or 32-bit bitfields image whose single pixel holds `raw`.
std::vector<std::uint8_t> OnePixel(int bpp, std::array<std::uint32_t, 3> masks, std::uint32_t raw) {
    auto bytes = bmp::Build(TPicture{1, 1, {0}}, Layout(40, bpp, bmp::kBitFields, masks));
    const std::size_t at = bytes.size() - 4;  // rows are padded to 4 bytes
    bmp::PutU32(bytes, at, raw);
    return bytes;
}

TEST(DecodeBmp, ScalesNarrowChannelsByRounding) {
    struct Case {
        int bpp;
        std::array<std::uint32_t, 3> masks;
        std::uint32_t raw;
        Colour expected;
    };
    const std::array<std::uint32_t, 3> k555 = {0x7C00, 0x03E0, 0x001F};
    const std::array<std::uint32_t, 3> k565 = {0xF800, 0x07E0, 0x001F};
    const std::array<std::uint32_t, 3> k10 = {0x3FF00000, 0x000FFC00, 0x000003FF};
    const std::array<std::uint32_t, 3> kOdd = {0xC000, 0x3800, 0x0400};  // 2, 3 and 1 bits
    for (const Case& c : {
             // red 1 -> 8.2, green 16 -> 131.6, blue 31 -> 255
             Case{16, k555, 1u << 10 | 16u << 5 | 31u, 0xFF8408},
             // green 32 of 63 -> 129.5 rounds up, red 31 -> 255, blue 0
             Case{16, k565, 31u << 11 | 32u << 5, 0x0082FF},
             // green 1 of 63 -> 4.05
             Case{16, k565, 1u << 5, 0x000400},
             // 512 of 1023 -> 127.6, 1 -> 0.25, 1023 -> 255
             Case{32, k10, 512u << 20 | 1u << 10 | 1023u, 0xFF0080},
             // red 1 of 3 -> 85, green 5 of 7 -> 182.1, blue 1 of 1 -> 255
             Case{16, kOdd, 1u << 14 | 5u << 11 | 1u << 10, 0xFFB655},
             // bits outside the masks (alpha, unused) play no part
             Case{32, {0xFF0000, 0xFF00, 0xFF}, 0xAB102030, 0x302010},
             Case{16, k555, 0x8000, 0x000000},
         }) {
        const TDecodedBmp image = Decode(OnePixel(c.bpp, c.masks, c.raw));
        ASSERT_EQ(image.pixels.size(), 1u);
        EXPECT_EQ(image.pixels[0], c.expected) << std::hex << "raw 0x" << c.raw;
    }
}

TEST(DecodeBmp, IgnoresTheUnusedByteOfDefault32BitPixels) {
    const TPicture picture = Pattern(3, 2, ManyColours(6));
    std::vector<std::uint8_t> bytes = bmp::Build(picture, Layout(40, 32));
    for (std::size_t at = bytes.size() - 1; at > bytes.size() - 24; at -= 4) bytes[at] = 0xEE;
    EXPECT_EQ(Decode(bytes).pixels, picture.pixels);
}

// Counts the bytes and the reads another source is asked for, to show what is skipped.
class TCountingSource final : public TByteSource {
  public:
    explicit TCountingSource(const TByteSource& inner) : inner_(inner) {}
    std::uint64_t Size() const override { return inner_.Size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        read_ += out.size();
        ++reads_;
        inner_.Read(offset, out);
    }
    std::uint64_t DataFrom(std::uint64_t offset) const override { return inner_.DataFrom(offset); }
    std::uint64_t HoleFrom(std::uint64_t offset) const override { return inner_.HoleFrom(offset); }
    std::uint64_t BytesRead() const { return read_; }
    int Reads() const { return reads_; }

  private:
    const TByteSource& inner_;
    mutable std::uint64_t read_ = 0;
    mutable int reads_ = 0;
};

TEST(DecodeBmp, ReadsOnlyTheRowsAndColumnsItKeeps) {
    for (const bool topDown : {false, true}) {
        const TPicture picture = Pattern(1000, 700, ManyColours(300));
        const auto bytes = bmp::Build(picture, Layout(40, 24, bmp::kRgb, {}, topDown));
        const TMemorySource memory(bytes);
        const TCountingSource source(memory);
        const TDecodedBmp image = DecodeBmp(source, 128, 128);
        EXPECT_EQ(image.pixels, TopLeft(picture));
        EXPECT_LE(source.BytesRead(), 14u + 40u + 4u + 128u * 128u * 3u);
    }
}

// Where the kept rows lie side by side they take one read: three for the headers, one for
// all the pixels, however the rows run.
TEST(DecodeBmp, ReadsAdjacentKeptRowsTogether) {
    for (const bool topDown : {false, true}) {
        const TPicture picture = Pattern(130, 200, ManyColours(300));
        const auto bytes = bmp::Build(picture, Layout(40, 24, bmp::kRgb, {}, topDown));
        const TMemorySource memory(bytes);
        const TCountingSource source(memory);
        EXPECT_EQ(DecodeBmp(source, 128, 128).pixels, TopLeft(picture));
        EXPECT_EQ(source.Reads(), 4);
    }
}

// -----------------------------------------------------------------------------------------------
// Run-length streams, and holes under them
// -----------------------------------------------------------------------------------------------

// Delta codes, an early end of line, a run past the right edge, a literal run and an early
// end of bitmap; pixels the stream never sets stay black.
TEST(DecodeBmp, RunLengthCodesMoveAndClipAsTheyShould) {
    const Colour red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    // A 4 x 3 image whose palette is red, green, blue (Pattern's first-use order); its
    // stream, bottom row first, is replaced by a hand-written one.
    std::vector<std::uint8_t> full =
        bmp::Build(Pattern(4, 3, {red, green, blue}), Layout(40, 8, bmp::kRle8));
    full.resize(DataOffset(full));
    const std::vector<std::uint8_t> stream = {
        1, 1,              // bottom row: one of colour 1
        0, 2, 2, 1,        // delta: right 2, up 1, to (3, middle row); swapped it would
                           // land at (2, top row)
        1, 2,              // one of colour 2
        0, 0,              // end of line: to (0, top row)
        0, 3, 2, 1, 2, 0,  // literal 2 1 2, padded
        5, 0,              // five of colour 0 from x = 3: one kept, four past the edge
        0, 1,              // end of bitmap
    };
    full.insert(full.end(), stream.begin(), stream.end());
    const TDecodedBmp image = Decode(full);
    const std::vector<Colour> expected = {
        blue,  green, blue, red,   // top row
        0,     0,     0,    blue,  // middle row
        green, 0,     0,    0,     // bottom row
    };
    EXPECT_EQ(image.pixels, expected);
}

TEST(DecodeBmp, Rle4RunsAlternateTheirTwoNibbles) {
    std::vector<std::uint8_t> bytes =
        bmp::Build(Pattern(5, 1, {0x111111, 0x222222, 0x333333}), Layout(40, 4, bmp::kRle4));
    bytes.resize(DataOffset(bytes));
    for (const std::uint8_t b : {5, 0x12, 0, 0, 0, 1}) bytes.push_back(b);
    const Colour one = 0x222222, two = 0x333333;
    EXPECT_EQ(Decode(bytes).pixels, (std::vector<Colour>{one, two, one, two, one}));
}

// A source that reports one stretch of its bytes, all zeros, as a hole, as a file system
// does for a sparse file.
class TOneHoleSource final : public TByteSource {
  public:
    TOneHoleSource(const std::vector<std::uint8_t>& bytes, std::uint64_t start, std::uint64_t end)
        : bytes_(bytes), start_(start), end_(end) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        TMemorySource(bytes_).Read(offset, out);
    }
    std::uint64_t DataFrom(std::uint64_t offset) const override {
        return offset >= start_ && offset < end_ ? end_ : offset;
    }
    std::uint64_t HoleFrom(std::uint64_t offset) const override {
        return offset < start_ ? start_ : offset < end_ ? offset : Size();
    }

  private:
    const std::vector<std::uint8_t>& bytes_;
    std::uint64_t start_, end_;
};

// End-of-line codes as a hole that begins exactly where the reader's first 64 KiB chunk ends,
// reached by a pixel run that ends there or by an end of line that does; the picture's rows
// follow. Read plainly and with the hole reported, the rows come out the same.
TEST(DecodeBmp, AHoleAtTheChunkBoundaryIsReadAsItsZeros) {
    constexpr std::size_t kChunk = 64 * 1024;
    constexpr std::uint64_t kHoleRows = 100'000;
    const TPicture picture = Pattern(128, 128, ManyColours(200));
    const std::vector<std::uint8_t> built = bmp::Build(picture, Layout(40, 8, bmp::kRle8));
    for (const bool endOfLine : {false, true}) {
        std::vector<std::uint8_t> bytes(built.begin(), built.begin() + DataOffset(built));
        for (std::size_t i = 0; i < kChunk / 2 - (endOfLine ? 1 : 0); ++i) {
            bytes.insert(bytes.end(), {2, 7});  // two pixels of colour 7, in rows not kept
        }
        if (endOfLine) bytes.insert(bytes.end(), {0, 0});
        const std::uint64_t holeStart = bytes.size();
        ASSERT_EQ(holeStart, DataOffset(built) + kChunk);
        bytes.resize(bytes.size() + 2 * kHoleRows, 0);
        bytes.insert(bytes.end(), built.begin() + DataOffset(built), built.end());
        bmp::PutU32(bytes, bmp::InFile(bmp::kHeightField),
                    static_cast<std::uint32_t>((endOfLine ? 1 : 0) + kHoleRows + 128));
        const TMemorySource plain(bytes);
        const TOneHoleSource holey(bytes, holeStart, holeStart + 2 * kHoleRows);
        EXPECT_EQ(DecodeBmp(plain, 128, 128).pixels, TopLeft(picture)) << endOfLine;
        EXPECT_EQ(DecodeBmp(holey, 128, 128).pixels, TopLeft(picture)) << endOfLine;
    }
}

// End-of-line codes, from none to nine, before the top row: the reader takes the zeros eight
// bytes at a time, and wherever in an eight-byte word they end, the run that follows them is
// read as the run it is, not taken for zeros.
TEST(DecodeBmp, EndOfLineCodesEndWhereTheirZerosEnd) {
    std::vector<std::uint8_t> head =
        bmp::Build(Pattern(128, 1, {0x123456, 0x654321}), Layout(40, 8, bmp::kRle8));
    head.resize(DataOffset(head));
    for (int lines = 0; lines <= 9; ++lines) {
        std::vector<std::uint8_t> bytes = head;
        bmp::PutU32(bytes, bmp::InFile(bmp::kHeightField), static_cast<std::uint32_t>(lines + 1));
        bytes.insert(bytes.end(), static_cast<std::size_t>(2 * lines), 0);
        for (const std::uint8_t b : {127, 1, 1, 0, 0, 1})
            bytes.push_back(b);  // the top row, the end
        std::vector<Colour> expected(static_cast<std::size_t>(128 * (lines + 1)), 0);
        std::fill_n(expected.begin(), 127, 0x654321u);
        expected[127] = 0x123456;
        EXPECT_EQ(Decode(bytes).pixels, expected) << lines << " end-of-line codes";
    }
}

#ifndef _WIN32  // holes are found with SEEK_DATA, which Windows does not have
// A run-length file 2^31 - 1 rows high whose 4 GiB of pixel data are nothing but end-of-line
// codes, held as a hole that takes no disk space: the reader must skip the hole rather than
// walk it to reach the top rows, which come last.
TEST(DecodeBmp, SkipsAHoleOfEndOfLinesWithoutReadingIt) {
    TOLMO_SKIP_WHERE_FILES_END_AT_2_GIB();
    fixtures::TTempDir dir;
    std::vector<std::uint8_t> bytes =
        bmp::Build(Pattern(128, 1, {0x123456, 0x654321}), Layout(40, 8, bmp::kRle8));
    bytes.resize(DataOffset(bytes));
    bmp::PutU32(bytes, bmp::InFile(bmp::kHeightField), 0x7FFFFFFF);
    const std::string file = dir.File("sparse.bmp");
    bmp::WriteFile(file, bytes);
    std::filesystem::resize_file(file, bytes.size() + (std::uint64_t{1} << 32));

    const auto disk = TFileSource::Open(file);
    const TCountingSource source(*disk);
    const TDecodedBmp image = DecodeBmp(source, 128, 128);
    EXPECT_EQ(image.width, 128);
    EXPECT_EQ(image.height, 0x7FFFFFFF);
    EXPECT_EQ(image.pixels, std::vector<Colour>(128 * 128, 0));
    EXPECT_LT(source.BytesRead(), 1u << 20);

    // A stored stream of end-of-line codes with rows after it still decodes those rows.
    std::vector<std::uint8_t> stored = bytes;
    bmp::PutU32(stored, bmp::InFile(bmp::kHeightField), 3000);
    stored.insert(stored.end(), 2 * 2998, 0);
    for (const std::uint8_t b : {128, 1, 0, 0, 3, 0, 0, 1}) stored.push_back(b);
    const TDecodedBmp top = Decode(stored);
    ASSERT_EQ(top.pixels.size(), 128u * 128u);
    EXPECT_EQ(top.pixels[1 * 128 + 127], 0x654321u);  // row 1 from the top: colour 1
    EXPECT_EQ(top.pixels[0], 0x123456u);              // the top row: colour 0 ...
    EXPECT_EQ(top.pixels[3], 0u);                     // ... for three pixels
}

// The run-length file `built` with `zeroBytes` of end-of-line codes before its data (none of
// its data when `withRows` is false) and `height` rows, as two files: the zeros kept as a
// hole, and written out. Both must decode alike.
struct TSparseAndDense {
    std::string sparse;
    std::string dense;
};
TSparseAndDense RunLengthWithZeros(const fixtures::TTempDir& dir,
                                   const std::vector<std::uint8_t>& built, bool withRows,
                                   std::uint64_t zeroBytes, std::uint32_t height) {
    std::vector<std::uint8_t> head(built.begin(), built.begin() + DataOffset(built));
    const std::vector<std::uint8_t> rows(withRows ? built.begin() + DataOffset(built) : built.end(),
                                         built.end());
    bmp::PutU32(head, bmp::InFile(bmp::kHeightField), height);
    TSparseAndDense files{dir.File("sparse.bmp"), dir.File("dense.bmp")};
    bmp::WriteFile(files.sparse, head);
    std::filesystem::resize_file(files.sparse, head.size() + zeroBytes);  // a hole
    std::ofstream(files.sparse, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(rows.data()),
               static_cast<std::streamsize>(rows.size()));
    std::vector<std::uint8_t> dense = head;
    dense.resize(head.size() + zeroBytes, 0);
    dense.insert(dense.end(), rows.begin(), rows.end());
    bmp::WriteFile(files.dense, dense);
    return files;
}

// What decoding a file gives: its kept pixels, or the error's text.
std::variant<std::vector<Colour>, std::string> DecodedFile(const std::string& file) {
    try {
        const auto source = TFileSource::Open(file);
        return DecodeBmp(*source, 128, 128).pixels;
    } catch (const EPlatformError& error) {
        return std::string(error.what());
    }
}

// Whether `file` has a hole that the system reports; false where it reports none.
bool HasHole(const std::string& file) {
#ifdef SEEK_HOLE
    const int fd = ::open(file.c_str(), O_RDONLY);
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return hole >= 0 && hole < end;
#else
    (void)file;
    return false;
#endif
}

// End-of-line codes held as a hole, with the top rows stored after it: the rows after the
// hole are still the picture's, exactly as when the zeros are written out.
TEST(DecodeBmp, AHoleOfEndOfLinesBeforeStoredRowsDecodesAsItsZerosWould) {
    fixtures::TTempDir dir;
    const TPicture picture = Pattern(128, 128, ManyColours(200));
    const std::uint64_t zeroBytes = 256 * 1024;  // end-of-line codes for 128 Ki rows
    const auto files = RunLengthWithZeros(dir, bmp::Build(picture, Layout(40, 8, bmp::kRle8)), true,
                                          zeroBytes, 128 + zeroBytes / 2);
    if (!HasHole(files.sparse)) GTEST_SKIP() << "this file system keeps no holes";
    const auto dense = DecodedFile(files.dense);
    ASSERT_EQ(dense, (std::variant<std::vector<Colour>, std::string>(TopLeft(picture))));
    EXPECT_EQ(DecodedFile(files.sparse), dense);
}

// Islands of stored end-of-line codes, 4 KiB every 68 KiB, with holes between them: the bytes
// read follow what the file stores, not the length it claims.
TEST(DecodeBmp, IslandsBetweenHolesAreReadAsStoredNotAsClaimed) {
    fixtures::TTempDir dir;
    std::vector<std::uint8_t> head =
        bmp::Build(Pattern(128, 1, {0x123456, 0x654321}), Layout(40, 8, bmp::kRle8));
    head.resize(DataOffset(head));
    constexpr std::uint64_t kClaimed = std::uint64_t{64} << 20;
    constexpr std::uint64_t kSpacing = 68 * 1024;
    constexpr std::size_t kIsland = 4096;
    bmp::PutU32(head, bmp::InFile(bmp::kHeightField), static_cast<std::uint32_t>(kClaimed / 2));
    const std::string file = dir.File("islands.bmp");
    bmp::WriteFile(file, head);
    std::filesystem::resize_file(file, head.size() + kClaimed);
    std::uint64_t stored = 0;
    {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        const std::vector<char> zeros(kIsland, 0);
        for (std::uint64_t at = kSpacing; at + kIsland < head.size() + kClaimed; at += kSpacing) {
            out.seekp(static_cast<std::streamoff>(at));
            out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
            stored += kIsland;
        }
    }
    if (!HasHole(file)) GTEST_SKIP() << "this file system keeps no holes";
    const auto disk = TFileSource::Open(file);
    const TCountingSource source(*disk);
    EXPECT_EQ(DecodeBmp(source, 128, 128).pixels, std::vector<Colour>(128 * 128, 0));
    EXPECT_LT(source.BytesRead(), 2 * stored + 65536) << "of " << stored << " stored";
}

// A hole that runs to the end of the file, of end-of-line codes: with fewer rows than the
// header claims, the file ends before its rows, as it does with the zeros written out; and
// a hole of odd length, whose last zero is half a code, ends as its zeros would, at once.
TEST(DecodeBmp, AHoleToTheEndDecodesAsItsZerosWould) {
    struct Case {
        std::uint64_t zeroBytes;
        std::uint32_t height;
    };
    constexpr std::uint64_t kPairs = 128 * 1024;
    for (const Case c : {Case{2 * kPairs, kPairs + 1000}, Case{2 * kPairs + 1, kPairs + 1000},
                         Case{2 * kPairs + 1, kPairs}, Case{2 * kPairs + 1, kPairs / 2}}) {
        fixtures::TTempDir dir;
        const auto files = RunLengthWithZeros(
            dir, bmp::Build(Pattern(128, 1, {0x123456, 0x654321}), Layout(40, 8, bmp::kRle8)),
            false, c.zeroBytes, c.height);
        if (!HasHole(files.sparse)) GTEST_SKIP() << "this file system keeps no holes";
        const auto dense = DecodedFile(files.dense);
        if (c.height > kPairs) {
            EXPECT_EQ(
                dense,
                (std::variant<std::vector<Colour>, std::string>(std::string(kStreamReadError))));
        }
        EXPECT_EQ(DecodedFile(files.sparse), dense) << c.zeroBytes << " bytes, " << c.height;
    }
}
#endif

// -----------------------------------------------------------------------------------------------
// Files that change while they are read
// -----------------------------------------------------------------------------------------------

// A file being rewritten by a writer that takes no lock, as each open finds it: the first
// `changing` opens see it change while they read it, the old picture's first half and the new
// one's rest, a file neither picture is; the opens after that find the new picture at rest.
class TRewrittenSource final : public TFileSource {
  public:
    TRewrittenSource(const std::vector<std::uint8_t>& before,
                     const std::vector<std::uint8_t>& after, bool changing)
        : bytes_(after), changing_(changing) {
        if (changing) std::copy(before.begin(), before.begin() + before.size() / 2, bytes_.begin());
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        TMemorySource(bytes_).Read(offset, out);
    }
    bool StillAsOpened() const override { return !changing_; }
    [[noreturn]] void ThrowBeingWritten() const override { throw EPlatformError("being written"); }

  private:
    std::vector<std::uint8_t> bytes_;
    bool changing_;
};

TEST(DecodeUnchanged, ReadsAgainWhileTheFileChangesAndRefusesOneThatKeepsChanging) {
    const TPicture before = Pattern(5, 3, ManyColours(20));
    const TPicture after = Pattern(5, 3, ManyColours(40));
    const auto beforeBytes = bmp::Build(before);
    const auto afterBytes = bmp::Build(after);
    for (const int changing : {0, 1, 2, 3, 10}) {
        int opens = 0;
        auto open = [&] {
            ++opens;
            return std::make_unique<TRewrittenSource>(beforeBytes, afterBytes, opens <= changing);
        };
        if (changing < 3) {
            EXPECT_EQ(DecodeUnchanged(open, 128, 128).pixels, TopLeft(after)) << changing;
            EXPECT_EQ(opens, changing + 1) << "a file nobody writes is read once";
        } else {
            EXPECT_THROW(
                {
                    try {
                        DecodeUnchanged(open, 128, 128);
                    } catch (const EPlatformError& error) {
                        EXPECT_STREQ(error.what(), "being written");
                        throw;
                    }
                },
                EPlatformError);
            EXPECT_EQ(opens, 3);
        }
    }
    // A broken file at rest is the file's fault, and read once.
    int opens = 0;
    auto broken = [&] {
        ++opens;
        return std::make_unique<TRewrittenSource>(beforeBytes, Cut(afterBytes, 40), false);
    };
    EXPECT_THROW(DecodeUnchanged(broken, 128, 128), EPlatformError);
    EXPECT_EQ(opens, 1);
}

}  // namespace
}  // namespace tolmo
