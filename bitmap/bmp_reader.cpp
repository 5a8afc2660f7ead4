#include "bitmap/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bitmap/bmp_layout.h"
#include "bitmap/errors.h"

namespace tolmo {
namespace {

constexpr std::uint64_t kFileHeaderSize = bmp::kFileHeaderSize;
constexpr std::uint64_t kLargestHeaderSize = 124;
constexpr std::array<int, 7> kAcceptedBitDepths = {1, 2, 4, 8, 16, 24, 32};
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr std::size_t kRleChunkSize = std::size_t{64} * 1024;
constexpr std::uint64_t kRowBlockSize =
    std::uint64_t{1024} * 1024;  // the most read at once for kept rows

using enum bmp::TCompression;

[[noreturn]] void ThrowInvalid(const char* cause) { throw EPlatformError(kInvalidBitmap, cause); }
[[noreturn]] void ThrowCutShort(const char* cause) {
    throw EPlatformError(kStreamReadError, cause);
}

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// One colour channel of a 16- or 32-bit pixel, scaled from its width to 0..255.
class TChannel {
  public:
    TChannel() = default;
    TChannel(std::uint32_t mask, int bitsPerPixel) : mask_(mask) {
        if (mask == 0) return;  // an absent channel reads as 0
        shift_ = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        max_ = (std::uint64_t{1} << bits) - 1;
        const bool contiguous = (std::uint64_t{mask} >> shift_) == max_;
        const bool fits = bitsPerPixel == 32 || (mask >> bitsPerPixel) == 0;
        if (!contiguous) ThrowInvalid("a channel mask with a gap");
        if (!fits) ThrowInvalid("a channel mask wider than the pixel");
    }

    std::uint8_t Extract(std::uint32_t pixel) const {
        if (mask_ == 0) return 0;
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<std::uint8_t>((value * 255 + max_ / 2) / max_);
    }

  private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint64_t max_ = 1;
};

// What the headers say: how the pixels are laid out, and how they turn into colours.
struct TPixelLayout {
    std::uint64_t dataOffset = 0;  // 0 in the file header: the pixels follow the palette
    std::int64_t width = 0;        // as stored, checked in CheckHeader
    std::int64_t height = 0;       // negative for top-down rows
    int planes = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;          // 0: as many as the depth allows
    std::array<std::uint32_t, 3> masks{};  // red, green, blue, for bit fields
    std::uint64_t paletteStart = 0;        // after the headers and any masks
    std::size_t paletteEntrySize = 4;
    // Made from the fields above once they have been checked.
    std::array<TChannel, 3> channels;                  // red, green, blue
    std::array<Colour, kMaxPaletteEntries> palette{};  // unused entries are black

    bool BitFields() const { return compression == kBitFields || compression == kAlphaBitFields; }
    bool TopDown() const { return height < 0; }
    std::int64_t Rows() const { return height < 0 ? -height : height; }  // -INT32_MIN fits
    // Once checked, both fit an int.
    int Width() const { return static_cast<int>(width); }
    int Height() const { return static_cast<int>(Rows()); }
};

// The fields every header from 40 bytes on begins with.
void ParseInfoFields(const std::uint8_t* info, TPixelLayout& layout) {
    layout.width = I32(info + bmp::kWidthField);
    layout.height = I32(info + bmp::kHeightField);
    layout.planes = U16(info + bmp::kPlanesField);
    layout.bitsPerPixel = U16(info + bmp::kBitCountField);
    layout.compression = U32(info + bmp::kCompressionField);
    layout.colorsUsed = U32(info + bmp::kColorsUsedField);
}

void ParseMasks(const std::uint8_t* masks, TPixelLayout& layout) {
    for (std::size_t i = 0; i < 3; ++i) layout.masks[i] = U32(masks + 4 * i);
}

// One function per header version, each given the header's bytes; the palette follows the
// header unless the function says otherwise. OS/2's 12 bytes: 16-bit dimensions, no
// compression, a palette of 3-byte entries.
void ParseCoreHeader(const TByteSource&, const std::uint8_t* info, TPixelLayout& layout) {
    layout.width = U16(info + bmp::kCoreWidthField);
    layout.height = U16(info + bmp::kCoreHeightField);
    layout.planes = U16(info + bmp::kCorePlanesField);
    layout.bitsPerPixel = U16(info + bmp::kCoreBitCountField);
    layout.paletteEntrySize = 3;
}

// 40 bytes: bit-field masks, where the compression says there are some, follow it.
void ParseInfoHeader(const TByteSource& source, const std::uint8_t* info, TPixelLayout& layout) {
    ParseInfoFields(info, layout);
    if (!layout.BitFields()) return;
    std::array<std::uint8_t, 16> masks{};
    const std::size_t maskBytes = layout.compression == kAlphaBitFields ? 16 : 12;
    source.Read(layout.paletteStart, std::span(masks).first(maskBytes));
    ParseMasks(masks.data(), layout);
    layout.paletteStart += maskBytes;
}

// 52, 56, 108 and 124 bytes: the masks are inside; what the larger ones add (alpha, colour
// space, gamma, profile) does not change the pixels.
void ParseHeaderWithMasks(const TByteSource&, const std::uint8_t* info, TPixelLayout& layout) {
    ParseInfoFields(info, layout);
    ParseMasks(info + bmp::kMasksField, layout);
}

struct THeaderVersion {
    std::uint32_t size;
    void (*parse)(const TByteSource& source, const std::uint8_t* info, TPixelLayout& layout);
};
constexpr std::array<THeaderVersion, 6> kHeaderVersions = {{
    {12, ParseCoreHeader},
    {40, ParseInfoHeader},
    {52, ParseHeaderWithMasks},
    {56, ParseHeaderWithMasks},
    {108, ParseHeaderWithMasks},
    {124, ParseHeaderWithMasks},
}};

// The file header and the info header of whichever version it is.
TPixelLayout ParseHeaders(const TByteSource& source) {
    std::array<std::uint8_t, kFileHeaderSize + kLargestHeaderSize> bytes{};
    source.Read(0, std::span(bytes).first(kFileHeaderSize));
    if (bytes[0] != 'B' || bytes[1] != 'M') ThrowInvalid("no BM signature");
    source.Read(kFileHeaderSize, std::span(bytes).subspan(kFileHeaderSize, 4));
    const std::uint32_t size = U32(&bytes[bmp::InFile(bmp::kInfoSizeField)]);
    const auto* version =
        std::find_if(kHeaderVersions.begin(), kHeaderVersions.end(),
                     [size](const THeaderVersion& known) { return known.size == size; });
    if (version == kHeaderVersions.end()) ThrowInvalid("a header size outside the list");
    source.Read(kFileHeaderSize + 4, std::span(bytes).subspan(kFileHeaderSize + 4, size - 4));
    TPixelLayout layout;
    layout.dataOffset = U32(&bytes[bmp::kOffBitsAt]);
    layout.paletteStart = kFileHeaderSize + size;
    version->parse(source, &bytes[kFileHeaderSize], layout);
    return layout;
}

// What the reader accepts.
void CheckHeader(const TPixelLayout& layout) {
    if (layout.planes != 1) ThrowInvalid("planes other than 1");
    const int bpp = layout.bitsPerPixel;
    if (std::find(kAcceptedBitDepths.begin(), kAcceptedBitDepths.end(), bpp) ==
        kAcceptedBitDepths.end()) {
        ThrowInvalid("a bit depth outside the list");
    }
    const bool compressionFits = layout.compression == kRgb ||
                                 (layout.compression == kRle8 && bpp == 8) ||
                                 (layout.compression == kRle4 && bpp == 4) ||
                                 (layout.BitFields() && (bpp == 16 || bpp == 32));
    if (!compressionFits) ThrowInvalid("a compression the bit depth does not allow");
    if (layout.width <= 0) ThrowInvalid("a width below 1");
    if (layout.Rows() == 0 || layout.Rows() > std::numeric_limits<std::int32_t>::max()) {
        ThrowInvalid("a height of 0 or beyond 2^31 - 1");
    }
    if (layout.TopDown() && layout.compression != kRgb && !layout.BitFields()) {
        ThrowInvalid("top-down rows with run-length compression");
    }
}

// The channel masks of 16- and 32-bit pixels: the file's for bit fields, else the defaults.
std::array<TChannel, 3> Channels(const TPixelLayout& layout) {
    const int bpp = layout.bitsPerPixel;
    const auto& [red, green, blue] = layout.masks;
    if (layout.BitFields()) return {TChannel(red, bpp), TChannel(green, bpp), TChannel(blue, bpp)};
    if (bpp == 16) return {TChannel(0x7C00, bpp), TChannel(0x03E0, bpp), TChannel(0x001F, bpp)};
    if (bpp == 32) return {TChannel(0xFF0000, bpp), TChannel(0xFF00, bpp), TChannel(0xFF, bpp)};
    return {};
}

// The palette of 1- to 8-bit pixels, at most as long as the depth allows and the colours
// used say. A palette shorter than that ends where the pixel data begins. Returns its length
// in bytes.
std::uint64_t ReadPalette(const TByteSource& source, TPixelLayout& layout) {
    if (layout.bitsPerPixel > 8) return 0;
    const std::size_t entrySize = layout.paletteEntrySize;
    std::size_t entries = std::size_t{1} << layout.bitsPerPixel;
    if (layout.colorsUsed != 0) entries = std::min<std::size_t>(entries, layout.colorsUsed);
    if (layout.dataOffset > layout.paletteStart) {
        entries = static_cast<std::size_t>(std::min<std::uint64_t>(
            entries, (layout.dataOffset - layout.paletteStart) / entrySize));
    }
    std::array<std::uint8_t, kMaxPaletteEntries * 4> table{};
    const std::size_t bytes = entries * entrySize;
    source.Read(layout.paletteStart, std::span(table).first(bytes));
    for (std::size_t i = 0; i < entries; ++i) layout.palette[i] = ReadBgr(&table[i * entrySize]);
    return bytes;
}

TPixelLayout ReadHeader(const TByteSource& source) {
    TPixelLayout layout = ParseHeaders(source);
    CheckHeader(layout);
    layout.channels = Channels(layout);
    const std::uint64_t paletteBytes = ReadPalette(source, layout);
    if (layout.dataOffset != 0 && layout.dataOffset < layout.paletteStart) {
        ThrowInvalid("a data offset inside the header");
    }
    if (layout.dataOffset == 0) layout.dataOffset = layout.paletteStart + paletteBytes;
    return layout;
}

std::size_t KeptPixels(const TDecodedBmp& image) {
    return static_cast<std::size_t>(image.keptWidth) * static_cast<std::size_t>(image.keptHeight);
}

void DecodeRow(const TPixelLayout& layout, const std::uint8_t* row, int count, Colour* out) {
    const int bpp = layout.bitsPerPixel;
    const auto& [red, green, blue] = layout.channels;
    for (int i = 0; i < count; ++i) {
        switch (bpp) {
            case 16: {
                const std::uint32_t v = U16(row + std::ptrdiff_t{2} * i);
                out[i] = ColourOf(red.Extract(v), green.Extract(v), blue.Extract(v));
                break;
            }
            case 24: {
                const std::uint8_t* p = row + std::ptrdiff_t{3} * i;
                out[i] = ReadBgr(p);
                break;
            }
            case 32: {
                const std::uint32_t v = U32(row + std::ptrdiff_t{4} * i);
                out[i] = ColourOf(red.Extract(v), green.Extract(v), blue.Extract(v));
                break;
            }
            default: {  // 1, 2, 4 or 8 bits of palette index, leftmost pixel in the high bits
                const int bit = i * bpp;
                const int shift = 8 - bpp - bit % 8;
                const unsigned index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                out[i] = layout.palette[index];
            }
        }
    }
}

void DecodeUncompressed(const TByteSource& source, const TPixelLayout& layout, TDecodedBmp& image) {
    const std::uint64_t stride = BmpRowStride(static_cast<std::uint64_t>(layout.Width()),
                                              static_cast<std::uint64_t>(layout.bitsPerPixel));
    // The whole pixel array must be there, rows that are skipped included.
    const std::uint64_t size = source.Size();
    const auto rows = static_cast<std::uint64_t>(layout.Height());
    if (layout.dataOffset > size || stride > (size - layout.dataOffset) / rows) {
        ThrowCutShort("the file ends before its rows do");
    }

    image.pixels.assign(KeptPixels(image), 0);
    const std::size_t keptBytes =
        (static_cast<std::size_t>(image.keptWidth) * static_cast<std::size_t>(layout.bitsPerPixel) +
         7) /
        8;
    // The kept rows lie next to each other in the file. Where what lies between two of them
    // is no more than a row's kept part, they are read together, a block of rows at a time;
    // otherwise row by row.
    const std::uint64_t gap = stride - keptBytes;
    const auto keptRows = static_cast<std::uint64_t>(image.keptHeight);
    if (keptRows == 0) return;
    const std::uint64_t rowsPerRead =
        gap <= keptBytes ? std::clamp<std::uint64_t>(kRowBlockSize / stride, 1, keptRows) : 1;
    std::vector<std::uint8_t> block(static_cast<std::size_t>((rowsPerRead - 1) * stride) +
                                    keptBytes);
    const std::uint64_t firstFileRow = layout.TopDown() ? 0 : rows - keptRows;
    for (std::uint64_t done = 0; done < keptRows; done += rowsPerRead) {
        const std::uint64_t count = std::min(rowsPerRead, keptRows - done);
        const std::uint64_t fileRow = firstFileRow + done;
        const auto bytes = static_cast<std::size_t>((count - 1) * stride) + keptBytes;
        source.Read(layout.dataOffset + fileRow * stride, std::span(block).first(bytes));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t y = layout.TopDown() ? fileRow + i : rows - 1 - (fileRow + i);
            DecodeRow(layout, &block[static_cast<std::size_t>(i * stride)], image.keptWidth,
                      &image.pixels[static_cast<std::size_t>(y) *
                                    static_cast<std::size_t>(image.keptWidth)]);
        }
    }
}

// Reads a run-length stream front to back, a chunk at a time. A chunk ends where the next
// hole in the file begins, so that the bytes read follow what the file stores.
class TChunkReader {
  public:
    TChunkReader(const TByteSource& source, std::uint64_t offset)
        : source_(source), size_(source.Size()), next_(offset), buffer_(kRleChunkSize) {}

    std::uint8_t Byte() {
        if (pos_ == end_) Refill();
        return buffer_[pos_++];
    }

    // Takes up to `most` end-of-line codes, pairs of zero bytes, and says how many it took.
    // This is the one place that knows what may lie under them: zeros in the chunk, a hole in
    // the file, which is stepped over without reading it, or the file's end, where it stops
    // and leaves the error to the next Byte(). A pair split across two chunks is left to
    // Byte() as well.
    std::uint64_t ZeroPairs(std::uint64_t most) {
        std::uint64_t taken = 0;
        while (taken < most) {
            if (pos_ == end_) {
                if (next_ >= size_) break;
                if (NextHole() == next_) {
                    const std::uint64_t data = std::clamp(source_.DataFrom(next_), next_, size_);
                    const std::uint64_t pairs = std::min((data - next_) / 2, most - taken);
                    next_ += 2 * pairs;
                    taken += pairs;
                    if (pairs > 0) continue;
                }
                Refill();
            }
            taken += ZeroPairsInChunk(most - taken);
            if (pos_ != end_) break;  // a byte that is not zero, a split pair, or enough
        }
        return taken;
    }

  private:
    // Zero pairs from the chunk, up to `most`: eight bytes at a time, so that where the file
    // system cannot tell holes from data the zeros go by at the speed they are read.
    std::uint64_t ZeroPairsInChunk(std::uint64_t most) {
        std::uint64_t taken = 0;
        while (end_ - pos_ >= 8 && most - taken >= 4 && Word(pos_) == 0) {
            pos_ += 8;
            taken += 4;
        }
        while (end_ - pos_ >= 2 && taken < most && (buffer_[pos_] | buffer_[pos_ + 1]) == 0) {
            pos_ += 2;
            ++taken;
        }
        return taken;
    }

    std::uint64_t Word(std::size_t at) const {
        std::uint64_t word = 0;
        std::memcpy(&word, &buffer_[at], sizeof word);
        return word;
    }

    // Where the next hole begins at or after the next chunk; asked of the file once it has
    // been passed, since asking costs a system call.
    std::uint64_t NextHole() {
        if (holeAt_ < next_) holeAt_ = std::clamp(source_.HoleFrom(next_), next_, size_);
        return holeAt_;
    }

    // The next chunk: up to the next hole, or, inside a hole, a chunk of its zeros.
    void Refill() {
        if (next_ >= size_) ThrowCutShort("the file ends before its run-length data does");
        const std::uint64_t hole = NextHole();
        const std::uint64_t upTo = hole > next_ ? hole : size_;
        end_ = static_cast<std::size_t>(std::min<std::uint64_t>(kRleChunkSize, upTo - next_));
        source_.Read(next_, std::span(buffer_).first(end_));
        next_ += end_;
        pos_ = 0;
    }

    const TByteSource& source_;
    const std::uint64_t size_;
    std::uint64_t next_;  // where the next chunk begins
    std::uint64_t holeAt_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// RLE8 and RLE4. Rows run bottom-up, so the kept rows are the last ones in the stream. Pixels
// that the stream skips or never reaches stay black; runs past the right edge are clipped.
void DecodeRunLength(const TByteSource& source, const TPixelLayout& layout, TDecodedBmp& image) {
    const bool rle4 = layout.compression == kRle4;
    const std::int64_t width = layout.Width();
    const std::int64_t height = layout.Height();
    const std::int64_t firstKeptRow = height - image.keptHeight;  // counted from the bottom
    TChunkReader in(source, layout.dataOffset);
    image.pixels.assign(KeptPixels(image), 0);

    std::int64_t x = 0;
    std::int64_t row = 0;
    auto put = [&](std::int64_t px, unsigned index) {
        if (px < image.keptWidth && row >= firstKeptRow) {
            const std::int64_t y = height - 1 - row;
            image.pixels[static_cast<std::size_t>(y * image.keptWidth + px)] =
                layout.palette[index];
        }
    };
    auto nibbleOrByte = [&](std::uint8_t value, std::int64_t i) -> unsigned {
        if (!rle4) return value;
        return i % 2 == 0 ? value >> 4u : value & 0x0Fu;
    };

    while (row < height) {
        const std::uint8_t count = in.Byte();
        const std::uint8_t value = in.Byte();
        if (count > 0) {
            if (row >= firstKeptRow) {
                for (std::int64_t i = 0; i < count && x + i < image.keptWidth; ++i) {
                    put(x + i, nibbleOrByte(value, i));
                }
            }
            x = std::min(x + count, width);
        } else if (value == 0) {  // end of line, and those that follow it at once
            x = 0;
            ++row;
            // Taken in bulk: a hole in the file is nothing else.
            row +=
                static_cast<std::int64_t>(in.ZeroPairs(static_cast<std::uint64_t>(height - row)));
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            x = std::min<std::int64_t>(x + in.Byte(), width);
            row += in.Byte();
        } else {  // a literal run of `value` pixels, padded to a 16-bit boundary
            const int bytes = rle4 ? (value + 1) / 2 : value;
            std::uint8_t packed = 0;
            for (int i = 0; i < value; ++i) {
                if (!rle4 || i % 2 == 0) packed = in.Byte();
                put(x + i, nibbleOrByte(packed, i));
            }
            if (bytes % 2 != 0) in.Byte();
            x = std::min<std::int64_t>(x + value, width);
        }
    }
}

}  // namespace

TDecodedBmp DecodeBmp(const TByteSource& source, int keepWidth, int keepHeight) {
    TDecodedBmp image;
    if (source.Size() == 0) return image;

    const TPixelLayout layout = ReadHeader(source);
    image.width = layout.Width();
    image.height = layout.Height();
    image.keptWidth = std::clamp(keepWidth, 0, layout.Width());
    image.keptHeight = std::clamp(keepHeight, 0, layout.Height());

    if (layout.compression == kRle8 || layout.compression == kRle4) {
        DecodeRunLength(source, layout, image);
    } else {
        DecodeUncompressed(source, layout, image);
    }
    return image;
}

TDecodedBmp DecodeUnchanged(const std::function<std::unique_ptr<TFileSource>()>& open,
                            int keepWidth, int keepHeight) {
    constexpr int kReads = 3;
    for (int read = 1;; ++read) {
        const std::unique_ptr<TFileSource> source = open();
        try {
            TDecodedBmp image = DecodeBmp(*source, keepWidth, keepHeight);
            if (source->StillAsOpened()) return image;
        } catch (const EPlatformError&) {
            if (source->StillAsOpened()) throw;
        }
        if (read == kReads) source->ThrowBeingWritten();
    }
}

}  // namespace tolmo
