#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tolmo {

// Bytes that can be read at any offset: a file, or a buffer in memory.
class TByteSource {
  public:
    virtual ~TByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills `out` from `offset` on; throws "Stream read error" if the source ends first.
    virtual void Read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    // Where stored data resumes at or after `offset`; the bytes before it are a hole and read
    // as zeros. A source that cannot tell says `offset`.
    virtual std::uint64_t DataFrom(std::uint64_t offset) const { return offset; }
    // Where the next hole starts at or after `offset`; the end of the source where there is
    // none, or where the source cannot tell.
    virtual std::uint64_t HoleFrom(std::uint64_t /*offset*/) const { return Size(); }
    // Whether the bytes are still as they were when the source was opened; a file that a
    // writer changed since says no.
    virtual bool StillAsOpened() const { return true; }
    // The error for a source that kept changing while it was read.
    [[noreturn]] virtual void ThrowBeingWritten() const;
};

class TMemorySource final : public TByteSource {
  public:
    explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file opened for reading, which others may read but not lock for writing while it
// is open. Anything else in its place (missing, a directory, a device, no access, locked by
// another program, open for writing in another program) throws "Cannot open file ..." with
// the file's full path and the reason.
class TFileSource final : public TByteSource {
  public:
    explicit TFileSource(const std::string& fileName);
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    // The same size and the same change time as at opening: a writer that takes no lock
    // shows here.
    bool StillAsOpened() const override;
    // "Cannot open file ..." with the reason a locked file gives.
    [[noreturn]] void ThrowBeingWritten() const override;
#ifndef _WIN32
    std::uint64_t DataFrom(std::uint64_t offset) const override;  // SEEK_DATA
    std::uint64_t HoleFrom(std::uint64_t offset) const override;  // SEEK_HOLE
#endif

  private:
#ifdef _WIN32
    void* handle_ = nullptr;  // HANDLE
#else
    int fd_ = -1;
    // A file that reports no size but yields bytes (such as those in /proc) is read whole
    // when it is opened, and served from here.
    std::vector<std::uint8_t> unsized_;
    std::int64_t changedSeconds_ = 0;
    long changedNanoseconds_ = 0;
#endif
    std::string fileName_;
    std::uint64_t size_ = 0;
};

}  // namespace tolmo
