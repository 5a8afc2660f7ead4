#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tolmo {

// What the platform's operations raise; the application's error handler shows the message.
// A rejected file's error also says which check rejected it, for tests and debugging: the
// user sees the message alone.
class EPlatformError : public std::runtime_error {
  public:
    explicit EPlatformError(const std::string& message, std::string cause = {})
        : std::runtime_error(message), cause_(std::move(cause)) {}

    const std::string& Cause() const { return cause_; }

  private:
    std::string cause_;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";

// "Cannot open file "<full path>". <reason>"
inline std::string CannotOpenFileMessage(const std::string& fullPath, const std::string& reason) {
    return "Cannot open file \"" + fullPath + "\". " + reason;
}

}  // namespace tolmo
