#include "bitmap/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/system_text.h"
#include "bitmap/errors.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolmo {
namespace {

constexpr const char* kReadPastTheEnd = "a read past the end of the file";
constexpr const char* kShortRead = "the file gave fewer bytes than its size";

}  // namespace

void TByteSource::ThrowBeingWritten() const {
    throw EPlatformError(kStreamReadError, "the bytes changed while they were read");
}

void TMemorySource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        throw EPlatformError(kStreamReadError, kReadPastTheEnd);
    }
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

namespace {

[[noreturn]] void ThrowCannotOpenAt(const std::string& fullPath, const std::string& reason) {
    throw EPlatformError(CannotOpenFileMessage(fullPath, reason));
}

constexpr const char* kNotRegular = "Not a regular file";

}  // namespace

#ifdef _WIN32

namespace {

std::string FullPath(const std::string& fileName) {
    const std::wstring name = WideFromUtf8(fileName);
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return fileName;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return fileName;
    full.resize(length);
    return Utf8FromWide(full);
}

}  // namespace

TFileSource::TFileSource(const std::string& fileName) {
    // Others may read the texture while it is open, but not write it; nor is it opened while
    // another handle may write it.
    HANDLE file = CreateFileW(WideFromUtf8(fileName).c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        ThrowCannotOpenAt(FullPath(fileName), SystemErrorText(error));
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        ThrowCannotOpenAt(FullPath(fileName), kNotRegular);
    }
    handle_ = file;
    fileName_ = fileName;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

TFileSource::~TFileSource() { CloseHandle(handle_); }

// The share mode keeps every writer out while the file is open.
bool TFileSource::StillAsOpened() const { return true; }

void TFileSource::ThrowBeingWritten() const {
    ThrowCannotOpenAt(FullPath(fileName_), SystemErrorText(ERROR_SHARING_VIOLATION));
}

void TFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        throw EPlatformError(kStreamReadError, kReadPastTheEnd);
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto wanted = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handle_, out.data() + done, wanted, &got, &where) || got == 0) {
            throw EPlatformError(kStreamReadError, kShortRead);
        }
        done += got;
    }
}

#else

namespace {

// The working folder's path. Once the folder has been removed the system no longer gives it
// (getcwd fails), but Linux still knows the path it had, and shows it marked as deleted.
std::filesystem::path WorkingFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error) return folder;
    folder = std::filesystem::read_symlink("/proc/self/cwd", error);
    if (error) return {};
    std::string last = folder.string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (last.ends_with(kDeleted)) last.resize(last.size() - kDeleted.size());
    return last;
}

[[noreturn]] void ThrowCannotOpen(const std::string& fileName, const std::string& reason) {
    std::filesystem::path full = fileName;
    if (full.is_relative()) {
        const std::filesystem::path folder = WorkingFolder();
        if (!folder.empty()) full = folder / full;
    }
    ThrowCannotOpenAt(full.lexically_normal().string(), reason);
}

std::string ReasonForNotRegular(bool isDirectory) {
    return isDirectory ? std::strerror(EISDIR) : kNotRegular;
}

bool Conflicts(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EACCES; }

// Takes a shared lock on the whole file for as long as it stays open, without waiting: false
// when another process holds an exclusive one. On Linux flock() and fcntl() locks do not see
// each other, so both kinds are taken. A file system that keeps no locks is read as it is.
bool LockShared(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && Conflicts(errno)) return false;
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;  // from the start to the end, however long the file grows
#ifdef F_OFD_SETLK
    // Owned by this open file rather than by the process, so no other close drops it.
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    return ::fcntl(fd, command, &range) == 0 || !Conflicts(errno);
}

// The bytes of a file that reports a size of 0, read to its end, at most 64 MiB.
void ReadUnsized(int fd, std::vector<std::uint8_t>& out) {
    constexpr std::size_t kMost = std::size_t{64} << 20;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(out.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;  // the end, or nothing the system will give
        if (out.size() + static_cast<std::size_t>(got) > kMost) {
            throw EPlatformError(kStreamReadError, "a file of no stated size beyond 64 MiB");
        }
        out.insert(out.end(), chunk, chunk + got);
    }
}

// Whether another process has the file open for writing. A read lease is granted only while
// nobody has, so one taken and given back at once tells; where none can be had (another
// user's file, a file system without leases) it cannot tell, and says no. While the lease is
// held the kernel signals a writer's open with SIGIO, whose default would end the program,
// so the program ignores that signal; it uses no signal-driven input.
bool OpenForWritingElsewhere(int fd) {
#ifdef F_SETLEASE
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        ::signal(SIGIO, SIG_IGN);
    }
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
#else
    (void)fd;
    return false;
#endif
}

}  // namespace

TFileSource::TFileSource(const std::string& fileName) {
    // O_NONBLOCK: a FIFO in the texture's place must not hang the open.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) ThrowCannotOpen(fileName, std::strerror(errno));
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool isDirectory = S_ISDIR(status.st_mode);
        ::close(fd_);
        ThrowCannotOpen(fileName, ReasonForNotRegular(isDirectory));
    }
    // Locked by another program, or open for writing in one: what the system says of a lock
    // it will not grant now. Reading a file while it is written could give half of each.
    if (!LockShared(fd_) || OpenForWritingElsewhere(fd_)) {
        ::close(fd_);
        ThrowCannotOpen(fileName, std::strerror(EWOULDBLOCK));
    }
    fileName_ = fileName;
    changedSeconds_ = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    changedNanoseconds_ = status.st_ctim.tv_nsec;
    size_ = static_cast<std::uint64_t>(status.st_size);
    // Empty is what nothing can be read from, whatever the size says.
    if (size_ == 0) {
        try {
            ReadUnsized(fd_, unsized_);
        } catch (...) {
            ::close(fd_);
            throw;
        }
        size_ = unsized_.size();
    }
}

TFileSource::~TFileSource() { ::close(fd_); }

bool TFileSource::StillAsOpened() const {
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return false;
    const auto statedSize = static_cast<std::uint64_t>(now.st_size);
    return (unsized_.empty() ? statedSize == size_ : statedSize == 0) &&
           static_cast<std::int64_t>(now.st_ctim.tv_sec) == changedSeconds_ &&
           now.st_ctim.tv_nsec == changedNanoseconds_;
}

void TFileSource::ThrowBeingWritten() const {
    ThrowCannotOpen(fileName_, std::strerror(EWOULDBLOCK));
}

std::uint64_t TFileSource::DataFrom(std::uint64_t offset) const {
#ifdef SEEK_DATA
    if (offset >= size_ || !unsized_.empty()) return offset;
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    if (errno == ENXIO) {
        // A hole from here to the end, as the file is now: if it has shrunk since it was
        // opened, what it no longer holds is not a hole, and reading it fails.
        struct stat now {};
        if (::fstat(fd_, &now) != 0) return offset;
        return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(now.st_size), offset, size_);
    }
#endif
    return offset;  // no way to tell, or the file system will not say
}

std::uint64_t TFileSource::HoleFrom(std::uint64_t offset) const {
#ifdef SEEK_HOLE
    if (offset >= size_ || !unsized_.empty()) return size_;
    const off_t hole = ::lseek(fd_, static_cast<off_t>(offset), SEEK_HOLE);
    if (hole >= 0) {
        return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(hole), offset, size_);
    }
#endif
    return size_;  // no way to tell
}

void TFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        throw EPlatformError(kStreamReadError, kReadPastTheEnd);
    }
    if (!unsized_.empty()) return TMemorySource(unsized_).Read(offset, out);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw EPlatformError(kStreamReadError, kShortRead);
        done += static_cast<std::size_t>(got);
    }
}

#endif

}  // namespace tolmo
