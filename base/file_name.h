#pragma once

#include <string_view>

namespace tolmo {

// The texture START reads, from the working folder.
inline constexpr const char* kTextureFile = "t128_1.bmp";

// A path's last part, its file's name, as the system's paths have it: after the last slash,
// and on Windows after the last backslash too. A plain search: std::filesystem would bring the
// C++ library's locale machinery into the Windows program and more than double its size.
constexpr std::string_view FileNameOf(std::string_view path) {
#ifdef _WIN32
    constexpr std::string_view kSeparators = "/\\";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    const std::size_t separator = path.find_last_of(kSeparators);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace tolmo
