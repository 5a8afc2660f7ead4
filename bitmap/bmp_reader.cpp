#include "bitmap/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bitmap/errors.h"

namespace tolmo {
namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kOs2HeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::array<std::uint32_t, 6> kAcceptedHeaderSizes = {12, 40, 52, 56, 108, 124};
constexpr std::uint32_t kLargestHeaderSize = 124;
constexpr std::array<int, 7> kAcceptedBitDepths = {1, 2, 4, 8, 16, 24, 32};
constexpr std::size_t kMaxPaletteEntries = 256;
constexpr std::size_t kRleChunkSize = 64 * 1024;
constexpr std::uint64_t kRowBlockSize = 1024 * 1024;  // the most read at once for kept rows

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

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

struct THeader {
    std::uint64_t dataOffset = 0;
    int width = 0;
    int height = 0;  // always positive; topDown tells the row order
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kRgb;
    std::array<TChannel, 3> channels;                  // red, green, blue
    std::array<Colour, kMaxPaletteEntries> palette{};  // unused entries are black

    bool BitFields() const { return compression == kBitFields || compression == kAlphaBitFields; }
};

// The file header: the signature, and where the pixel data starts (0 when it follows the
// palette).
std::uint32_t ReadFileHeader(const TByteSource& source) {
    std::array<std::uint8_t, kFileHeaderSize> bytes{};
    source.Read(0, bytes);
    if (bytes[0] != 'B' || bytes[1] != 'M') ThrowInvalid("no BM signature");
    return U32(&bytes[10]);
}

// The info header as read from the file, with room behind it for the masks that may follow a
// 40-byte one.
struct TInfoHeader {
    std::uint32_t size = 0;
    std::array<std::uint8_t, kLargestHeaderSize + 16> bytes{};

    bool Os2() const { return size == kOs2HeaderSize; }
    const std::uint8_t* At(std::size_t offset) const { return &bytes[offset]; }
};

TInfoHeader ReadInfoHeader(const TByteSource& source) {
    TInfoHeader info;
    source.Read(kFileHeaderSize, std::span(info.bytes).first(4));
    info.size = U32(info.At(0));
    if (std::ranges::find(kAcceptedHeaderSizes, info.size) == kAcceptedHeaderSizes.end()) {
        ThrowInvalid("a header size outside the list");
    }
    source.Read(kFileHeaderSize, std::span(info.bytes).first(info.size));
    return info;
}

// Dimensions, depth and compression; returns the number of colours the palette claims.
std::uint32_t ParseInfoHeader(const TInfoHeader& info, THeader& header) {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    std::uint32_t colorsUsed = 0;
    if (info.Os2()) {
        width = U16(info.At(4));
        height = U16(info.At(6));
        planes = U16(info.At(8));
        header.bitsPerPixel = U16(info.At(10));
    } else {
        width = I32(info.At(4));
        height = I32(info.At(8));
        planes = U16(info.At(12));
        header.bitsPerPixel = U16(info.At(14));
        header.compression = U32(info.At(16));
        colorsUsed = U32(info.At(32));
    }
    if (planes != 1) ThrowInvalid("planes other than 1");
    const int bpp = header.bitsPerPixel;
    if (std::ranges::find(kAcceptedBitDepths, bpp) == kAcceptedBitDepths.end()) {
        ThrowInvalid("a bit depth outside the list");
    }
    const bool compressionFits = header.compression == kRgb ||
                                 (header.compression == kRle8 && bpp == 8) ||
                                 (header.compression == kRle4 && bpp == 4) ||
                                 (header.BitFields() && (bpp == 16 || bpp == 32));
    if (!compressionFits) ThrowInvalid("a compression the bit depth does not allow");

    header.topDown = height < 0;
    height = height < 0 ? -height : height;  // int64: -INT32_MIN does not overflow
    if (width <= 0) ThrowInvalid("a width below 1");
    if (height <= 0 || height > std::numeric_limits<std::int32_t>::max()) {
        ThrowInvalid("a height of 0 or beyond 2^31 - 1");
    }
    if (header.topDown && header.compression != kRgb && !header.BitFields()) {
        ThrowInvalid("top-down rows with run-length compression");
    }
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return colorsUsed;
}

// The channel masks of 16- and 32-bit pixels: read from the file for bit fields, else the
// defaults. Masks follow a 40-byte header and sit inside larger ones; returns the bytes they
// take after the header.
std::uint64_t ReadMasks(const TByteSource& source, TInfoHeader& info, THeader& header) {
    const int bpp = header.bitsPerPixel;
    std::uint64_t maskBytes = 0;
    if (header.BitFields()) {
        if (info.size == kInfoHeaderSize) {
            maskBytes = header.compression == kAlphaBitFields ? 16 : 12;
            source.Read(kFileHeaderSize + info.size,
                        std::span(info.bytes).subspan(info.size, maskBytes));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            header.channels[i] = TChannel(U32(info.At(kInfoHeaderSize + 4 * i)), bpp);
        }
    } else if (bpp == 16) {
        header.channels = {TChannel(0x7C00, bpp), TChannel(0x03E0, bpp), TChannel(0x001F, bpp)};
    } else if (bpp == 32) {
        header.channels = {TChannel(0xFF0000, bpp), TChannel(0xFF00, bpp), TChannel(0xFF, bpp)};
    }
    return maskBytes;
}

// The palette of 1- to 8-bit pixels, at most as long as the depth allows and the colours
// used say. A palette shorter than that ends where the pixel data begins. Returns its length
// in bytes.
std::uint64_t ReadPalette(const TByteSource& source, std::uint64_t paletteStart,
                          std::uint32_t offBits, std::uint32_t colorsUsed, bool os2,
                          THeader& header) {
    if (header.bitsPerPixel > 8) return 0;
    const std::size_t entrySize = os2 ? 3 : 4;
    std::size_t entries = std::size_t{1} << header.bitsPerPixel;
    if (colorsUsed != 0) entries = std::min<std::size_t>(entries, colorsUsed);
    if (offBits > paletteStart) {
        entries = std::min<std::size_t>(entries, (offBits - paletteStart) / entrySize);
    }
    std::array<std::uint8_t, kMaxPaletteEntries * 4> table{};
    const std::size_t bytes = entries * entrySize;
    source.Read(paletteStart, std::span(table).first(bytes));
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = &table[i * entrySize];
        header.palette[i] = ReadBgr(entry);
    }
    return bytes;
}

THeader ReadHeader(const TByteSource& source) {
    THeader header;
    const std::uint32_t offBits = ReadFileHeader(source);
    TInfoHeader info = ReadInfoHeader(source);
    const std::uint32_t colorsUsed = ParseInfoHeader(info, header);
    const std::uint64_t paletteStart =
        kFileHeaderSize + info.size + ReadMasks(source, info, header);
    const std::uint64_t paletteBytes =
        ReadPalette(source, paletteStart, offBits, colorsUsed, info.Os2(), header);
    if (offBits != 0 && offBits < paletteStart) ThrowInvalid("a data offset inside the header");
    header.dataOffset = offBits != 0 ? offBits : paletteStart + paletteBytes;
    return header;
}

std::size_t KeptPixels(const TDecodedBmp& image) {
    return static_cast<std::size_t>(image.keptWidth) * static_cast<std::size_t>(image.keptHeight);
}

void DecodeRow(const THeader& header, const std::uint8_t* row, int count, Colour* out) {
    const int bpp = header.bitsPerPixel;
    const auto& [red, green, blue] = header.channels;
    for (int i = 0; i < count; ++i) {
        switch (bpp) {
            case 16: {
                const std::uint32_t v = U16(row + 2 * i);
                out[i] = ColourOf(red.Extract(v), green.Extract(v), blue.Extract(v));
                break;
            }
            case 24: {
                const std::uint8_t* p = row + 3 * i;
                out[i] = ReadBgr(p);
                break;
            }
            case 32: {
                const std::uint32_t v = U32(row + 4 * i);
                out[i] = ColourOf(red.Extract(v), green.Extract(v), blue.Extract(v));
                break;
            }
            default: {  // 1, 2, 4 or 8 bits of palette index, leftmost pixel in the high bits
                const int bit = i * bpp;
                const int shift = 8 - bpp - bit % 8;
                const unsigned index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                out[i] = header.palette[index];
            }
        }
    }
}

void DecodeUncompressed(const TByteSource& source, const THeader& header, TDecodedBmp& image) {
    const std::uint64_t stride = BmpRowStride(static_cast<std::uint64_t>(header.width),
                                              static_cast<std::uint64_t>(header.bitsPerPixel));
    // The whole pixel array must be there, rows that are skipped included.
    const std::uint64_t size = source.Size();
    const auto rows = static_cast<std::uint64_t>(header.height);
    if (header.dataOffset > size || stride > (size - header.dataOffset) / rows) {
        ThrowCutShort("the file ends before its rows do");
    }

    image.pixels.assign(KeptPixels(image), 0);
    const std::size_t keptBytes =
        (static_cast<std::size_t>(image.keptWidth) * static_cast<std::size_t>(header.bitsPerPixel) +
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
    const std::uint64_t firstFileRow = header.topDown ? 0 : rows - keptRows;
    for (std::uint64_t done = 0; done < keptRows; done += rowsPerRead) {
        const std::uint64_t count = std::min(rowsPerRead, keptRows - done);
        const std::uint64_t fileRow = firstFileRow + done;
        const auto bytes = static_cast<std::size_t>((count - 1) * stride) + keptBytes;
        source.Read(header.dataOffset + fileRow * stride, std::span(block).first(bytes));
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t y = header.topDown ? fileRow + i : rows - 1 - (fileRow + i);
            DecodeRow(header, &block[static_cast<std::size_t>(i * stride)], image.keptWidth,
                      &image.pixels[static_cast<std::size_t>(y) *
                                    static_cast<std::size_t>(image.keptWidth)]);
        }
    }
}

// Reads a run-length stream front to back, a chunk at a time.
class TChunkReader {
  public:
    TChunkReader(const TByteSource& source, std::uint64_t offset)
        : source_(source), next_(offset), buffer_(kRleChunkSize) {}

    std::uint8_t Byte() {
        if (pos_ == end_) Refill();
        return buffer_[pos_++];
    }

    // Takes up to `most` pairs of zero bytes, each an end of line, and says how many it took.
    // A hole in the file is taken in one step, so that the work follows the data the file
    // stores rather than the length it claims. Never reads past the end.
    std::uint64_t ZeroPairs(std::uint64_t most) {
        std::uint64_t taken = 0;
        while (taken < most) {
            // Eight zero bytes at a time, four end-of-line codes: where the file system cannot
            // tell holes from data, the zeros go by at the speed they are read.
            while (end_ - pos_ >= 8 && most - taken >= 4 && Word(pos_) == 0) {
                pos_ += 8;
                taken += 4;
            }
            if (end_ - pos_ >= 2) {
                if ((buffer_[pos_] | buffer_[pos_ + 1]) != 0) break;
                pos_ += 2;
                ++taken;
                continue;
            }
            if (pos_ != end_) break;  // a pair split across chunks goes byte by byte
            // Zeros up to a chunk that ended where a hole begins go on through the hole;
            // asking costs a system call, so it is only asked then.
            const std::uint64_t size = source_.Size();
            const std::uint64_t data =
                taken > 0 || atHole_ ? std::min(source_.DataFrom(next_), size) : next_;
            const std::uint64_t holePairs =
                data > next_ ? std::min((data - next_) / 2, most - taken) : 0;
            next_ += 2 * holePairs;
            taken += holePairs;
            if (holePairs == 0) {
                if (next_ >= size) break;
                Refill();
            }
        }
        return taken;
    }

    std::uint64_t Word(std::size_t at) const {
        std::uint64_t word = 0;
        std::memcpy(&word, &buffer_[at], sizeof word);
        return word;
    }

    // Reads the next chunk, no further than the next hole, so that the bytes read follow what
    // the file stores; at a hole itself, a chunk of its zeros.
    void Refill() {
        const std::uint64_t size = source_.Size();
        if (next_ >= size) ThrowCutShort("the file ends before its run-length data does");
        const std::uint64_t hole = source_.HoleFrom(next_);
        const std::uint64_t upTo = hole > next_ ? std::min(hole, size) : size;
        end_ = static_cast<std::size_t>(std::min<std::uint64_t>(kRleChunkSize, upTo - next_));
        source_.Read(next_, std::span(buffer_).first(end_));
        next_ += end_;
        atHole_ = next_ == hole;
        pos_ = 0;
    }

    const TByteSource& source_;
    std::uint64_t next_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atHole_ = false;  // the chunk ended where a hole begins
};

// RLE8 and RLE4. Rows run bottom-up, so the kept rows are the last ones in the stream. Pixels
// that the stream skips or never reaches stay black; runs past the right edge are clipped.
void DecodeRunLength(const TByteSource& source, const THeader& header, TDecodedBmp& image) {
    const bool rle4 = header.compression == kRle4;
    const std::int64_t width = header.width;
    const std::int64_t height = header.height;
    const std::int64_t firstKeptRow = height - image.keptHeight;  // counted from the bottom
    TChunkReader in(source, header.dataOffset);
    image.pixels.assign(KeptPixels(image), 0);

    std::int64_t x = 0;
    std::int64_t row = 0;
    auto put = [&](std::int64_t px, unsigned index) {
        if (px < image.keptWidth && row >= firstKeptRow) {
            const std::int64_t y = height - 1 - row;
            image.pixels[static_cast<std::size_t>(y * image.keptWidth + px)] =
                header.palette[index];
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

    const THeader header = ReadHeader(source);
    image.width = header.width;
    image.height = header.height;
    image.keptWidth = std::clamp(keepWidth, 0, header.width);
    image.keptHeight = std::clamp(keepHeight, 0, header.height);

    if (header.compression == kRle8 || header.compression == kRle4) {
        DecodeRunLength(source, header, image);
    } else {
        DecodeUncompressed(source, header, image);
    }
    return image;
}

TDecodedBmp DecodeUnchanged(const std::function<std::unique_ptr<TByteSource>()>& open,
                            int keepWidth, int keepHeight) {
    constexpr int kReads = 3;
    for (int read = 1;; ++read) {
        const std::unique_ptr<TByteSource> source = open();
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
