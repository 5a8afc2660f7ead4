// In the browser a texture can be a file the page was given (chosen or dropped), which the
// browser reads only a part at a time and only by waiting for it: the working folder's name
// for it leads to that file, opened as the reader starts and read part by part as it asks,
// however large it is; a file given meanwhile is the next reader's. Every other name is the
// memory file system's. The page's side is page_file.js.

#include "platform/web/page_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bitmap/byte_source.h"
#include "bitmap/errors.h"

extern "C" {
// The page's chooser and drops give the texture that `name` in the working folder stands for.
void tolmo_page_file_watch(const char* name);
// Opens the page's file that `name` stands for now: a handle to it, or 0 where it stands for
// none. The handle keeps to that file until it is closed, whatever the page is given
// meanwhile.
int tolmo_page_file_open(const char* name);
double tolmo_page_file_size(int handle);
// Copies `length` bytes of the file from `offset` on to `out`, returning to the browser until
// it has them; false where it cannot read them.
int tolmo_page_file_read(int handle, double offset, void* out, double length);
void tolmo_page_file_close(int handle);
}

namespace tolmo {
namespace {

// Each read from the browser is a round trip to the page and back, so the file is read a
// large part at a time, into a buffer of that size at most, which serves the reader's smaller
// reads that follow.
constexpr std::uint64_t kPagePartSize = 16 * 1024 * 1024;

class TPageFileSource final : public TFileSource {
  public:
    explicit TPageFileSource(int handle)
        : handle_(handle), size_(static_cast<std::uint64_t>(tolmo_page_file_size(handle))) {}
    ~TPageFileSource() override { tolmo_page_file_close(handle_); }
    TPageFileSource(const TPageFileSource&) = delete;
    TPageFileSource& operator=(const TPageFileSource&) = delete;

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
        if (tolmo_page_file_read(handle_, static_cast<double>(offset), part_.data(),
                                 static_cast<double>(part_.size())) == 0) {
            part_.clear();
            throw EPlatformError(kStreamReadError, "the browser could not read the file");
        }
    }

    int handle_;
    std::uint64_t size_;
    mutable std::vector<std::uint8_t> part_;
    mutable std::uint64_t partAt_ = 0;
};

// The file the page was given that `fileName` stands for in the working folder, or null where
// it stands for none.
std::unique_ptr<TFileSource> FindPageFile(const std::string& fileName) {
    const int handle = tolmo_page_file_open(fileName.c_str());
    if (handle == 0) return nullptr;
    return std::make_unique<TPageFileSource>(handle);
}

}  // namespace

void UsePageFiles(const char* fileName) {
    TFileSource::SetPlatformFileFinder(FindPageFile);
    tolmo_page_file_watch(fileName);
}

}  // namespace tolmo
