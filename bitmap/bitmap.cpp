/*
 * Fills and reshapes a pixel buffer that holds only the kept corner, while width and height record
 * the full size. Loading decodes into a temporary image, then packs it through SetPixel. The
 * constructor and both setters go through Resize, which builds a second bitmap and moves it into
 * place.
 */
#include "bitmap/bitmap.h"

#include <algorithm>
#include <memory>

#include "bitmap/bmp_reader.h"
#include "bitmap/byte_source.h"

namespace tolmo {

TBitmap::TBitmap(int width, int height) { Resize(width, height); }

void TBitmap::LoadFromFile(const std::string& fileName) {
    // Decoding finishes before any member changes, so an exception from it leaves the old image
    // intact.
    const TDecodedBmp image =
        DecodeUnchanged([&] { return TFileSource::Open(fileName); }, kKeptExtent, kKeptExtent);

    width_ = image.width;
    height_ = image.height;
    // Set before the loop, because SetPixel drops points outside the kept size.
    keptWidth_ = image.keptWidth;
    keptHeight_ = image.keptHeight;
    bgr_.resize(image.pixels.size() * 3);
    for (int y = 0; y < keptHeight_; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(keptWidth_);
        for (int x = 0; x < keptWidth_; ++x) {
            SetPixel(x, y, image.pixels[row + static_cast<std::size_t>(x)]);
        }
    }
}

void TBitmap::SetWidth(int width) { Resize(width, height_); }
void TBitmap::SetHeight(int height) { Resize(width_, height); }

void TBitmap::Resize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;

    TBitmap resized;
    resized.width_ = width;
    resized.height_ = height;
    resized.keptWidth_ = std::min(width, kKeptExtent);
    resized.keptHeight_ = std::min(height, kKeptExtent);
    resized.bgr_.assign(static_cast<std::size_t>(resized.keptWidth_ * resized.keptHeight_) * 3,
                        0xFF);
    const int commonWidth = std::min(keptWidth_, resized.keptWidth_);
    for (int y = 0; y < std::min(keptHeight_, resized.keptHeight_); ++y) {
        // Rows are copied singly because the stride changes: widening 100 to 128 moves row 1 from
        // byte 300 to 384, and its last 84 bytes stay white.
        std::copy_n(&bgr_[Offset(0, y)], commonWidth * 3, &resized.bgr_[resized.Offset(0, y)]);
    }
    *this = std::move(resized);
}

}  // namespace tolmo
