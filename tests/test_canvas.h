#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas.h"

namespace tolmo::testing {

// A plain in-memory canvas of 24-bit pixels, for the effect without any platform code.
class TGridCanvas {
  public:
    TGridCanvas(int width, int height, Colour fill = 0)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

    Colour Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColour;
        return pixels_[Index(x, y)];
    }
    void SetPixel(int x, int y, Colour colour) { pixels_.at(Index(x, y)) = colour & 0xFFFFFF; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool operator==(const TGridCanvas&) const = default;

  private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// A texture whose every pixel comes from a function of its position.
struct TPatternTexture {
    int width;
    int height;
    std::function<Colour(int x, int y)> colourAt;

    Colour Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kInvalidColour;
        return colourAt(x, y);
    }
};

}  // namespace tolmo::testing
