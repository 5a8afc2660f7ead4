#pragma once

// The frame shading written as plainly as it can be, straight from its definition, into a
// plain array: the shipped kernel must match it pixel for pixel, and is timed against it. It is
// compiled on its own and called out of line, so that the timing is a plain kernel's, not one
// inlined into the benchmark's loop.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/colour.h"
#include "effect/shading.h"
#include "effect/tables.h"

namespace tolmo::fixtures {

inline std::size_t FrameOffset(int x, int y) {
    return (static_cast<std::size_t>(y) * kMapSize + static_cast<std::size_t>(x)) * 3;
}

void ShadeFramePlain(TFrame frame, int lightX, int lightY);

// A 128 x 128 frame on its own, in the working image's layout, with a pixel query for checks.
struct TFrameBuffer {
    explicit TFrameBuffer(std::uint8_t fill = 0) { bytes.fill(fill); }

    TFrame Frame() { return bytes; }
    Colour Pixel(int x, int y) const { return ReadBgr(&bytes[FrameOffset(x, y)]); }
    void SetPixel(int x, int y, Colour colour) { WriteBgr(&bytes[FrameOffset(x, y)], colour); }
    bool operator==(const TFrameBuffer&) const = default;

    std::array<std::uint8_t, kFrameBytes> bytes;
};

// The frames a START on `file` should show, worked out here rather than by the program's own
// preparation: the texture's top-left 128 x 128 pixels, white where it is smaller, shaded by
// the plain kernel.
std::vector<TFrameBuffer> PlainFrames(const std::string& file, int count);

// Writes to `out` what the benchmarks' same-work peers light for a START on `texture`: its
// tables and first frame, laid out as bench/peer_kernel.h reads them.
void WritePeerRelief(const std::string& texture, const std::string& out);

}  // namespace tolmo::fixtures
