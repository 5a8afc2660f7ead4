#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/icon_picture.h"

namespace tolmo {

// `image` as a PNG file's bytes, with its alpha; empty if libpng fails.
std::vector<std::uint8_t> EncodePng(const TIconImage& image);

// `image` as a PNG file inside a data: URI, for a page or a document to hold it in place;
// empty if libpng fails.
std::string PngDataUri(const TIconImage& image);

// Writes `bytes` as the whole of the file at `path`, making its folders; false where it
// cannot.
bool WriteIconFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tolmo
