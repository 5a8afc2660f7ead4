#include "testing/bmp_builder.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tolmo::bmp {
namespace {

// Only the low 16 bits of the value are kept; the casts drop the rest.
void AppendU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    AppendU16(out, v & 0xFFFF);
    AppendU16(out, v >> 16);
}

// Scales an 8-bit channel to the mask's width, rounding to nearest, and moves it into place. With
// mask 0x03E0 the shift is 5 and the maximum 31, so 128 gives (3968 + 127) / 255 = 16, stored as
// 0x0200. The mask's bits must be contiguous.
std::uint32_t Pack(std::uint8_t channel, std::uint32_t mask) {
    // A zero mask has 32 trailing zeros, and shifting a 32-bit value that far is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t max = std::uint64_t{mask} >> shift;
    return static_cast<std::uint32_t>((channel * max + 127) / 255) << shift;
}

std::vector<Colour> PaletteOf(const TPicture& picture, const TLayout& layout) {
    std::vector<Colour> palette;
    for (const Colour c : picture.pixels) {
        if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    // At 4 bits per pixel, for instance, 16 colours fit and a 17th throws.
    if (palette.size() > (std::size_t{1} << layout.bitsPerPixel)) {
        throw std::invalid_argument("too many colours for the bit depth");
    }
    // A larger count pads with colour 0; a smaller one cuts the last colours found, and IndexOf
    // then returns the palette's size for them.
    if (layout.paletteEntries > 0) palette.resize(static_cast<std::size_t>(layout.paletteEntries));
    return palette;
}

std::uint32_t IndexOf(const std::vector<Colour>& palette, Colour c) {
    return static_cast<std::uint32_t>(std::find(palette.begin(), palette.end(), c) -
                                      palette.begin());
}

// Rows in file order: bottom-up unless the layout says top-down.
int PictureRow(const TPicture& picture, const TLayout& layout, int fileRow) {
    // In a picture 3 rows high, bottom-up file row 0 is picture row 2.
    return layout.topDown ? fileRow : picture.height - 1 - fileRow;
}

void AppendUncompressed(std::vector<std::uint8_t>& out, const TPicture& picture,
                        const TLayout& layout, const std::vector<Colour>& palette) {
    const int bpp = layout.bitsPerPixel;
    const auto stride = static_cast<std::size_t>(
        BmpRowStride(static_cast<std::uint64_t>(picture.width), static_cast<std::uint64_t>(bpp)));
    // The header's masks count only with kBitFields; otherwise 16-bit pixels are 5-5-5 and 32-bit
    // pixels 8-8-8.
    std::array<std::uint32_t, 3> masks = layout.masks;
    if (layout.compression != kBitFields) {
        masks = bpp == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                          : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }
    for (int fileRow = 0; fileRow < picture.height; ++fileRow) {
        const int y = PictureRow(picture, layout, fileRow);
        // Starts zeroed, because indexes are merged in with OR and the padding at the row's end is
        // never written.
        std::vector<std::uint8_t> row(stride, 0);
        for (int x = 0; x < picture.width; ++x) {
            const Colour c = picture.At(x, y);
            const auto i = static_cast<std::size_t>(x);
            if (bpp <= 8) {
                // The leftmost pixel takes the highest bits of its byte. At 4 bits per pixel, x =
                // 2 starts at bit 8 and is shifted left by 4 in byte 1; x = 3 starts at bit 12 and
                // fills that byte's low half.
                const std::size_t bit = i * static_cast<std::size_t>(bpp);
                row[bit / 8] |= static_cast<std::uint8_t>(IndexOf(palette, c)
                                                          << (8 - bpp - static_cast<int>(bit % 8)));
            } else if (bpp == 24) {
                WriteBgr(&row[3 * i], c);
            } else {
                // White at 5-5-5 packs to 0x7FFF and is stored as FF 7F.
                const std::uint32_t v = Pack(RedOf(c), masks[0]) | Pack(GreenOf(c), masks[1]) |
                                        Pack(BlueOf(c), masks[2]);
                for (int b = 0; b < bpp / 8; ++b) {
                    row[i * static_cast<std::size_t>(bpp / 8) + static_cast<std::size_t>(b)] =
                        static_cast<std::uint8_t>(v >> (8 * b));
                }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

// Runs of equal pixels, and literal stretches where neighbours differ, each row closed by
// an end-of-line and the image by an end-of-bitmap. RLE4 runs hold one colour.
void AppendRunLength(std::vector<std::uint8_t>& out, const TPicture& picture, const TLayout& layout,
                     const std::vector<Colour>& palette) {
    const bool rle4 = layout.compression == kRle4;
    for (int fileRow = 0; fileRow < picture.height; ++fileRow) {
        const int y = PictureRow(picture, layout, fileRow);
        // Runs are sought in this row's indexes alone, so none crosses into the next row.
        std::vector<std::uint32_t> index;
        for (int x = 0; x < picture.width; ++x) index.push_back(IndexOf(palette, picture.At(x, y)));
        std::size_t x = 0;
        while (x < index.size()) {
            std::size_t run = 1;
            while (x + run < index.size() && run < 255 && index[x + run] == index[x]) ++run;
            // Fewer than three remaining pixels also go out as runs, even of length 1: after a
            // zero byte, the counts 0, 1 and 2 are escape codes, so a literal stretch needs at
            // least three pixels.
            if (run >= 2 || index.size() - x < 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                // An RLE4 run byte holds two pixels, so the index is doubled: 5 becomes 0x55.
                out.push_back(static_cast<std::uint8_t>(rle4 ? index[x] * 0x11 : index[x]));
                x += run;
                continue;
            }
            // The stretch grows until the next pixel would begin a run of its own. For indexes 1 2
            // 3 3 it stops at two, is raised to three below, and the last 3 follows as a run of
            // one.
            std::size_t literal = 1;
            while (
                x + literal < index.size() && literal < 254 &&
                (x + literal + 1 >= index.size() || index[x + literal] != index[x + literal + 1])) {
                ++literal;
            }
            if (literal < 3) literal = std::min<std::size_t>(3, index.size() - x);
            // RLE8 indexes 1 2 3 become 00 03 01 02 03 and a padding 00; in RLE4 they become 00 03
            // 12 30, which needs no padding.
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(literal));
            std::size_t bytes = 0;
            for (std::size_t i = 0; i < literal; ++i) {
                if (!rle4) {
                    out.push_back(static_cast<std::uint8_t>(index[x + i]));
                    ++bytes;
                } else if (i % 2 == 0) {
                    out.push_back(static_cast<std::uint8_t>(index[x + i] << 4));
                    ++bytes;
                } else {
                    out.back() = static_cast<std::uint8_t>(out.back() | index[x + i]);
                }
            }
            // Literal data must fill whole 16-bit words; the count byte covers pixels only, not
            // this padding.
            if (bytes % 2 != 0) out.push_back(0);
            x += literal;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
}

}  // namespace

std::vector<std::uint8_t> Build(const TPicture& picture, const TLayout& layout) {
    const bool os2 = layout.headerSize == 12;
    const bool paletted = layout.bitsPerPixel <= 8;
    const std::vector<Colour> palette =
        paletted ? PaletteOf(picture, layout) : std::vector<Colour>{};

    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, 0);  // file size, patched below
    AppendU32(out, 0);
    AppendU32(out, 0);  // pixel data offset, patched below

    AppendU32(out, layout.headerSize);
    if (os2) {
        AppendU16(out, static_cast<std::uint32_t>(picture.width));
        AppendU16(out, static_cast<std::uint32_t>(picture.height));
        AppendU16(out, 1);
        AppendU16(out, static_cast<std::uint32_t>(layout.bitsPerPixel));
    } else {
        AppendU32(out, static_cast<std::uint32_t>(picture.width));
        AppendU32(out,
                  static_cast<std::uint32_t>(layout.topDown ? -picture.height : picture.height));
        AppendU16(out, 1);
        AppendU16(out, static_cast<std::uint32_t>(layout.bitsPerPixel));
        AppendU32(out, layout.compression);
        AppendU32(out, 0);  // image size: may be 0 for uncompressed data
        AppendU32(out, 2835);
        AppendU32(out, 2835);
        AppendU32(out, static_cast<std::uint32_t>(palette.size()));
        AppendU32(out, 0);
        const bool masksInHeader = layout.headerSize >= 52;
        for (const std::uint32_t mask : layout.masks) {
            if (masksInHeader || layout.compression == kBitFields) AppendU32(out, mask);
        }
        if (layout.headerSize >= 56) AppendU32(out, 0);            // alpha mask
        if (layout.headerSize >= 108) AppendU32(out, 0x73524742);  // 'sRGB'
        out.resize(14 + layout.headerSize +
                   (!masksInHeader && layout.compression == kBitFields ? 12 : 0));
    }

    for (const Colour c : palette) {
        out.push_back(BlueOf(c));
        out.push_back(GreenOf(c));
        out.push_back(RedOf(c));
        if (!os2) out.push_back(0);
    }
    PutU32(out, kOffBitsAt, static_cast<std::uint32_t>(out.size()));
    if (layout.compression == kRle8 || layout.compression == kRle4) {
        AppendRunLength(out, picture, layout, palette);
    } else {
        AppendUncompressed(out, picture, layout, palette);
    }
    PutU32(out, kFileSizeAt, static_cast<std::uint32_t>(out.size()));
    return out;
}

void WriteSparse24(const std::string& fileName, int width, int height, const TPicture& topLeft) {
    TPicture headerOnly{width, 1, std::vector<Colour>(static_cast<std::size_t>(width), 0)};
    std::vector<std::uint8_t> bytes = Build(headerOnly);
    bytes.resize(kFileHeaderSize + 40);
    PutU32(bytes, InFile(kHeightField), static_cast<std::uint32_t>(height));
    const std::uint64_t stride = BmpRowStride(static_cast<std::uint64_t>(width), 24);
    const std::uint64_t size = bytes.size() + stride * static_cast<std::uint64_t>(height);
    PutU32(bytes, kFileSizeAt, size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size));
    WriteFile(fileName, bytes);
    std::filesystem::resize_file(fileName, size);

    // Bottom-up: the picture's row y is the file's row height - 1 - y.
    std::fstream file(fileName, std::ios::binary | std::ios::in | std::ios::out);
    for (int y = 0; y < topLeft.height; ++y) {
        std::vector<char> row(3 * static_cast<std::size_t>(topLeft.width));
        for (int x = 0; x < topLeft.width; ++x) {
            WriteBgr(reinterpret_cast<std::uint8_t*>(&row[3 * static_cast<std::size_t>(x)]),
                     topLeft.At(x, y));
        }
        file.seekp(
            static_cast<std::streamoff>(54 + stride * static_cast<std::uint64_t>(height - 1 - y)));
        file.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!file) throw std::runtime_error("cannot write " + fileName);
}

void WriteFile(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + fileName);
}

// Overwrites bytes already there and never grows the vector; a position past the end throws
// std::out_of_range.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = static_cast<std::uint8_t>(value);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

// 0x12345678 is stored as 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    PutU16(bytes, at, static_cast<std::uint16_t>(value));
    PutU16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace tolmo::bmp
