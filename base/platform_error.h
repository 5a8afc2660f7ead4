#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tolmo {

// What the platform's operations raise, the file sources' among them; the application's error
// handler shows the message. A rejected file's error also says which check rejected it, for
// tests and debugging: the user sees the message alone.
class EPlatformError : public std::runtime_error {
  public:
    explicit EPlatformError(const std::string& message, std::string cause = {})
        : std::runtime_error(message), cause_(std::move(cause)) {}

    const std::string& Cause() const { return cause_; }

  private:
    std::string cause_;
};

}  // namespace tolmo
