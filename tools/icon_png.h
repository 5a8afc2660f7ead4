#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/icon_picture.h"

namespace tolmo {

// `image` as a PNG file's bytes, with its alpha; empty if libpng fails.
std::vector<std::uint8_t> EncodePng(const TIconImage& image);

// `image` as a PNG file inside a data: URI, for a page or a document to hold it in place;
// empty if libpng fails.
std::string PngDataUri(const TIconImage& image);

}  // namespace tolmo
