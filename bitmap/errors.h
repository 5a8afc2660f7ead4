#pragma once

#include <string>

#include "base/platform_error.h"

namespace tolmo {

// The texts of the image layer's errors, which it raises as EPlatformError.
inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

// "Cannot open file "<full path>". <reason>"
inline std::string CannotOpenFileMessage(const std::string& fullPath, const std::string& reason) {
    return "Cannot open file \"" + fullPath + "\". " + reason;
}

}  // namespace tolmo
