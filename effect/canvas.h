#pragma once

#include <concepts>
#include <cstdint>

namespace tolmo {

// A colour as the effect reads and writes it: 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

// What a pixel read returns for a point outside the image.
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

// The effect reads heights through a pixel query and draws through a pixel store. Both are
// resolved at compile time, so the shading loop becomes plain stores into the canvas.
template <class C>
concept PixelSource = requires(const C& canvas, int x, int y) {
    { canvas.Pixel(x, y) } -> std::convertible_to<Colour>;
};

template <class C>
concept PixelSink = requires(C& canvas, int x, int y, Colour colour) {
    canvas.SetPixel(x, y, colour);
};

// A canvas that also hands out its rows of 24-bit pixels (blue, green, red), so that a whole
// row is written through one pointer rather than one bounds-checked store at a time.
template <class C>
concept ScanLineSink = PixelSink<C> && requires(C& canvas, int y) {
    { canvas.ScanLine(y) } -> std::same_as<std::uint8_t*>;
    { canvas.Width() } -> std::convertible_to<int>;
    { canvas.Height() } -> std::convertible_to<int>;
};

}  // namespace tolmo
