#include <algorithm>
#include <memory>

#include "base/system_text.h"
#include "base/windows_api.h"
#include "bitmap/byte_source.h"
#include "bitmap/errors.h"

namespace tolmo {
namespace {

std::string FullPath(const std::string& fileName) {
    const std::wstring name = WideFromUtf8(fileName);
    // Asked with no buffer, it gives the room needed with the terminating null; the second call
    // gives the length without it: 9, then 8, for C:\a.bmp.
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return fileName;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    // The path can outgrow the buffer between the calls, if the working folder changes; the name
    // then stays as given.
    if (length == 0 || length >= needed) return fileName;
    full.resize(length);
    return Utf8FromWide(full);
}

[[noreturn]] void ThrowCannotOpen(const std::string& fileName, const std::string& reason) {
    throw EPlatformError(CannotOpenFileMessage(FullPath(fileName), reason));
}

// A file opened with a share mode that keeps every writer out while it is open: what is read
// is what was opened.
class TWindowsFileSource final : public TFileSource {
  public:
    TWindowsFileSource(HANDLE handle, std::string fileName, std::uint64_t size)
        : handle_(handle), fileName_(std::move(fileName)), size_(size) {}
    ~TWindowsFileSource() override { CloseHandle(handle_); }
    // A copy would close the same handle twice.
    TWindowsFileSource(const TWindowsFileSource&) = delete;
    TWindowsFileSource& operator=(const TWindowsFileSource&) = delete;

    std::uint64_t Size() const override { return size_; }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    bool StillAsOpened() const override { return true; }
    [[noreturn]] void ThrowBeingWritten() const override {
        ThrowCannotOpen(fileName_, SystemErrorText(ERROR_SHARING_VIOLATION));
    }

  private:
    HANDLE handle_;
    std::string fileName_;
    std::uint64_t size_;
};

void TWindowsFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        throw EPlatformError(kStreamReadError, "a read past the end of the file");
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        // The offset goes in two 32-bit halves: 5 GiB is OffsetHigh 1, Offset 0x40000000.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile counts in 32 bits, so a larger read goes in pieces of at most 1 GiB.
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, out.data() + done, wanted, &got, &where)) {
            throw EPlatformError(kStreamReadError, SystemErrorText(GetLastError()));
        }
        // Without this, a read that gives nothing would repeat for ever.
        if (got == 0) throw EPlatformError(kStreamReadError, "the file ended before its size");
        done += got;
    }
}

}  // namespace

std::unique_ptr<TFileSource> TFileSource::OpenSystemFile(const std::string& fileName) {
    // Others may read the texture while it is open, but not write it; nor is it opened while
    // another handle may write it.
    HANDLE file = CreateFileW(WideFromUtf8(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) ThrowCannotOpen(fileName, SystemErrorText(GetLastError()));
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        ThrowCannotOpen(fileName, "Not a regular file");
    }
    return std::make_unique<TWindowsFileSource>(file, fileName,
                                                static_cast<std::uint64_t>(size.QuadPart));
}

}  // namespace tolmo
