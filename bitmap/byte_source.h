#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tolmo {

// Bytes the BMP reader reads at any offset: a buffer in memory, or a file.
//   Size      how many bytes there are.
//   Read      fills `out` from `offset` on, or throws "Stream read error" where the source
//             ends first or fails to give them.
//   DataFrom  where stored bytes resume at or after `offset`: the bytes before that are a
//             hole, which reads as zeros. A source that cannot tell says `offset`.
//   HoleFrom  where the next hole begins at or after `offset`; the end where there is none,
//             or where the source cannot tell.
// The last two let the run-length reader step over what a sparse file does not store.
class TByteSource {
  public:
    virtual ~TByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual void Read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    virtual std::uint64_t DataFrom(std::uint64_t offset) const { return offset; }
    virtual std::uint64_t HoleFrom(std::uint64_t /*offset*/) const { return Size(); }
};

class TMemorySource final : public TByteSource {
  public:
    explicit TMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file opened for reading, which others may read but not write while it is open.
// Anything else in its place (missing, a directory, a device, no access, locked by another
// program, open for writing in another program) throws "Cannot open file ..." with the file's
// full path and the reason.
// Open gives the file a platform holds by that name (SetPlatformFileFinder) where there is one, and
// the system's file (OpenSystemFile, which each system's file source defines) otherwise.
class TFileSource : public TByteSource {
  public:
    static std::unique_ptr<TFileSource> Open(const std::string& fileName);
    static std::unique_ptr<TFileSource> OpenSystemFile(const std::string& fileName);

    // Files a platform holds that are none of the system's, as the files a page is given in
    // the browser: `find` gives the one `fileName` stands for, or null where it stands for
    // none. A platform that has such files sets this once, as its application starts.
    using TPlatformFileFinder = std::unique_ptr<TFileSource> (*)(const std::string& fileName);
    static void SetPlatformFileFinder(TPlatformFileFinder find);

    // Whether the file is as it was when it was opened: a writer that took no lock, and so
    // was not kept out, shows here.
    virtual bool StillAsOpened() const = 0;
    // The error for a file that kept changing while it was read: the one a locked file gives.
    [[noreturn]] virtual void ThrowBeingWritten() const = 0;
};

}  // namespace tolmo
