// In the browser a texture can be a file the page was given (chosen or dropped), which the
// browser reads only a part at a time and only by waiting for it: the working folder's name
// for it leads to that file, read part by part as the reader asks, however large it is. Every
// other name is the memory file system's. The page's side is page_file.js.

#include "platform/web/page_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bitmap/errors.h"

extern "C" {
// The size of the page's file that `name` stands for, or -1 where it stands for none.
double tolmo_page_file_size(const char* name);
// Copies `length` bytes of that file from `offset` on to `out`, returning to the browser
// until it has them; false where it cannot read them.
int tolmo_page_file_read(const char* name, double offset, void* out, double length);
}

namespace tolmo {
namespace {

// Each read from the browser is a round trip to the page and back, so the file is read a
// large part at a time, into a buffer of that size at most, which serves the reader's smaller
// reads that follow.
constexpr std::uint64_t kPagePartSize = 16 * 1024 * 1024;

class TPageFileSource final : public TFileSource {
  public:
    TPageFileSource(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}

    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (offset > size_ || out.size() > size_ - offset) {
            throw EPlatformError(kStreamReadError, "a read past the end of the file");
        }
        while (!out.empty()) {
            if (offset < partAt_ || offset >= partAt_ + part_.size()) ReadPart(offset);
            const std::uint64_t at = offset - partAt_;
            const std::size_t count =
                static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), part_.size() - at));
            std::copy_n(part_.begin() + static_cast<std::ptrdiff_t>(at), count, out.begin());
            out = out.subspan(count);
            offset += count;
        }
    }
    // The page's file is as it was chosen: where it changed since, reading it fails.
    bool StillAsOpened() const override { return true; }
    [[noreturn]] void ThrowBeingWritten() const override {
        throw EPlatformError(kStreamReadError, "the file changed while it was read");
    }

  private:
    // The part of the file from `offset` on, as much of it as the buffer holds.
    void ReadPart(std::uint64_t offset) const {
        part_.clear();  // no stale bytes if the read fails
        part_.resize(static_cast<std::size_t>(std::min(kPagePartSize, size_ - offset)));
        partAt_ = offset;
        if (tolmo_page_file_read(name_.c_str(), static_cast<double>(offset), part_.data(),
                                 static_cast<double>(part_.size())) == 0) {
            part_.clear();
            throw EPlatformError(kStreamReadError, "the browser could not read the file");
        }
    }

    std::string name_;
    std::uint64_t size_;
    mutable std::vector<std::uint8_t> part_;
    mutable std::uint64_t partAt_ = 0;
};

}  // namespace

std::unique_ptr<TFileSource> FindPageFile(const std::string& fileName) {
    const double size = tolmo_page_file_size(fileName.c_str());
    if (size < 0) return nullptr;
    return std::make_unique<TPageFileSource>(fileName, static_cast<std::uint64_t>(size));
}

}  // namespace tolmo
