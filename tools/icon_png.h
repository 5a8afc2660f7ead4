#pragma once

#include <cstdint>
#include <vector>

#include "tools/icon_picture.h"

namespace tolmo {

// `image` as a PNG file's bytes, with its alpha; empty if libpng fails.
std::vector<std::uint8_t> EncodePng(const TIconImage& image);

}  // namespace tolmo
