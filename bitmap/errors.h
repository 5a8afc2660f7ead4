#pragma once

#include <stdexcept>
#include <string>

namespace tolmo {

// What the platform's operations raise; the application's error handler shows the message.
class EPlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

// "Cannot open file "<full path>". <reason>"
inline std::string CannotOpenFileMessage(const std::string& fullPath, const std::string& reason) {
    return "Cannot open file \"" + fullPath + "\". " + reason;
}

}  // namespace tolmo
