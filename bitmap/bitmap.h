#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/colour.h"

namespace tolmo {

enum class TPixelFormat { pf24bit };
using enum TPixelFormat;

// The working image: a bitmap of 24-bit pixels with a pixel query and a pixel store.
//
// The program only ever looks at the top-left kKeptExtent x kKeptExtent pixels of a texture,
// so LoadFromFile decodes no more than that: the bitmap still knows the texture's full size,
// so that a query beyond the texture reads as invalid and a resize pads with white, but keeps
// only the pixels it can be asked for.
class TBitmap {
  public:
    static constexpr int kKeptExtent = 128;

    TBitmap() = default;
    TBitmap(int width, int height);  // white

    // Replaces the image with the BMP file's. Throws EPlatformError, leaving the image as it
    // was, when the file cannot be opened, is cut short or is not a valid bitmap; an empty
    // file gives an empty image.
    void LoadFromFile(const std::string& fileName);

    // Pixels are stored at 24 bits whatever the file held, so converting to 24 bits keeps
    // every colour and has nothing to do. The START action still asks for it, in its place.
    void SetPixelFormat(TPixelFormat) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the old content at the top-left corner and fills the rest with white.
    void SetWidth(int width);
    void SetHeight(int height);

    // 0x00BBGGRR, or kInvalidColour outside the image (or outside the part that is kept).
    Colour Pixel(int x, int y) const {
        if (!Kept(x, y)) return kInvalidColour;
        return ReadBgr(&bgr_[Offset(x, y)]);
    }
    // Stores the colour exactly; a point outside the image is ignored.
    void SetPixel(int x, int y, Colour colour) {
        if (!Kept(x, y)) return;
        WriteBgr(&bgr_[Offset(x, y)], colour);
    }

    // The kept pixels, top row first, 3 bytes each in blue, green, red order.
    int KeptWidth() const { return keptWidth_; }
    int KeptHeight() const { return keptHeight_; }
    // Row y (0..KeptHeight() - 1) of the kept pixels.
    std::uint8_t* ScanLine(int y) { return &bgr_[Offset(0, y)]; }
    const std::uint8_t* ScanLine(int y) const { return &bgr_[Offset(0, y)]; }

    bool operator==(const TBitmap&) const = default;

  private:
    bool Kept(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(keptWidth_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(keptHeight_);
    }
    std::size_t Offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(keptWidth_) +
                static_cast<std::size_t>(x)) *
               3;
    }
    void Resize(int width, int height);

    int width_ = 0;
    int height_ = 0;
    int keptWidth_ = 0;
    int keptHeight_ = 0;
    std::vector<std::uint8_t> bgr_;
};

}  // namespace tolmo
