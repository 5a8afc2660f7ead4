// In the browser a texture can be a file the page was given (chosen or dropped), which the
// browser reads only a part at a time and only by waiting for it: the working folder's name
// for it leads to that file, read part by part as the reader asks, however large it is. Every
// other name is the memory file system's. The page's side is page_file.js.

#include <cmath>
#include <string>

#include "bitmap/errors.h"
#include "bitmap/file_source_posix.h"

extern "C" {
// The size of the page's file that `name` stands for, or -1 where it stands for none.
double tolmo_page_file_size(const char* name);
// Copies `length` bytes of that file from `offset` on to `out`, returning to the browser
// until it has them; false where it cannot read them.
int tolmo_page_file_read(const char* name, double offset, void* out, double length);
}

namespace tolmo {
namespace {

class TPageFileSource final : public TFileSource {
  public:
    TPageFileSource(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}

    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (offset > size_ || out.size() > size_ - offset) {
            throw EPlatformError(kStreamReadError, "a read past the end of the file");
        }
        if (out.empty()) return;
        if (tolmo_page_file_read(name_.c_str(), static_cast<double>(offset), out.data(),
                                 static_cast<double>(out.size())) == 0) {
            throw EPlatformError(kStreamReadError, "the browser could not read the file");
        }
    }
    // The page's file is as it was chosen: where it changed since, reading it fails.
    bool StillAsOpened() const override { return true; }
    [[noreturn]] void ThrowBeingWritten() const override {
        throw EPlatformError(kStreamReadError, "the file changed while it was read");
    }

  private:
    std::string name_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& fileName) {
    const double size = tolmo_page_file_size(fileName.c_str());
    if (size < 0) return OpenPosixFile(fileName);
    return std::make_unique<TPageFileSource>(fileName, static_cast<std::uint64_t>(size));
}

}  // namespace tolmo
