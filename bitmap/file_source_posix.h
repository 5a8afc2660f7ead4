#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/byte_source.h"

namespace tolmo {

// A texture file opened for reading. Three things keep a writer from tearing what is read:
//   - a shared lock, taken here of both kinds (flock and fcntl) and held while the file is
//     open: a writer that locks is refused while the texture is read, and a file that one
//     holds locked is not opened;
//   - a read lease, asked for and given back at once: refused while another program has the
//     file open for writing, locked or not. Only the file's owner gets one, on a file system
//     that grants leases;
//   - the change time and size at opening, compared after the read (StillAsOpened): they
//     show a writer that came while the file was read.
// Where no lease can be had, a writer that takes no lock and opened the file before it was
// opened here, and writes nothing while it is read, goes unseen: no reader can tell it apart.
class TOpenFile {
  public:
    // kNotAsked opens as on a file system that grants no leases.
    enum class TLeases { kAsked, kNotAsked };

    explicit TOpenFile(const std::string& fileName, TLeases leases = TLeases::kAsked);
    ~TOpenFile();
    TOpenFile(TOpenFile&& other) noexcept;
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    TOpenFile& operator=(TOpenFile&&) = delete;

    int Descriptor() const { return fd_; }
    std::uint64_t StatedSize() const { return static_cast<std::uint64_t>(opened_.st_size); }
    // The same stated size and change time, to the nanosecond, as at opening.
    bool Unchanged() const;
    // "Cannot open file ..." with the reason `error` gives.
    [[noreturn]] void ThrowCannotOpen(int error) const;

  private:
    int fd_ = -1;
    std::string fileName_;
    struct stat opened_ {};
};

// A file read where it lies, with its holes reported.
class TSizedFileSource final : public TFileSource {
  public:
    explicit TSizedFileSource(TOpenFile file);

    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    std::uint64_t DataFrom(std::uint64_t offset) const override;  // SEEK_DATA
    std::uint64_t HoleFrom(std::uint64_t offset) const override;  // SEEK_HOLE
    bool StillAsOpened() const override { return file_.Unchanged(); }
    [[noreturn]] void ThrowBeingWritten() const override;

  private:
    TOpenFile file_;
    std::uint64_t size_;
};

// A file that states a size of 0 but may yield bytes, as those in /proc do: read to its end
// when it is opened, at most kMostBytes, and served from memory. A read that fails is a read
// error, not the end.
class TUnsizedFileSource final : public TFileSource {
  public:
    static constexpr std::size_t kMostBytes = std::size_t{64} << 20;

    explicit TUnsizedFileSource(TOpenFile file);

    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        TMemorySource(bytes_).Read(offset, out);
    }
    bool StillAsOpened() const override { return file_.Unchanged(); }
    [[noreturn]] void ThrowBeingWritten() const override;

  private:
    TOpenFile file_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tolmo
