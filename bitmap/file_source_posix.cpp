#include "bitmap/file_source_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "bitmap/errors.h"

namespace tolmo {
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

[[noreturn]] void ThrowCannotOpenFile(const std::string& fileName, const std::string& reason) {
    std::filesystem::path full = fileName;
    if (full.is_relative()) {
        const std::filesystem::path folder = WorkingFolder();
        if (!folder.empty()) full = folder / full;
    }
    throw EPlatformError(CannotOpenFileMessage(full.lexically_normal().string(), reason));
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

// Whether another process has the file open for writing. A read lease is granted only while
// nobody has, so one taken and given back at once tells; where none can be had it cannot
// tell, and says no. While the lease is held the kernel signals a writer's open with SIGIO,
// whose default would end the program, so the program ignores that signal; it uses no
// signal-driven input.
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

// Reads `out.size()` bytes at `offset`, or throws "Stream read error".
void ReadAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EPlatformError(kStreamReadError, std::strerror(errno));
        if (got == 0) throw EPlatformError(kStreamReadError, "the file ended before its size");
        done += static_cast<std::size_t>(got);
    }
}

}  // namespace

TOpenFile::TOpenFile(const std::string& fileName, TLeases leases) : fileName_(fileName) {
    // O_NONBLOCK: a FIFO in the texture's place must not hang the open.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) ThrowCannotOpenFile(fileName, std::strerror(errno));
    const int statError = ::fstat(fd_, &opened_) != 0 ? errno : 0;
    if (statError != 0 || !S_ISREG(opened_.st_mode)) {
        const bool isDirectory = statError == 0 && S_ISDIR(opened_.st_mode);
        ::close(fd_);
        ThrowCannotOpenFile(fileName, statError != 0 ? std::strerror(statError)
                                      : isDirectory  ? std::strerror(EISDIR)
                                                     : "Not a regular file");
    }
    // Locked by another program, or open for writing in one: what the system says of a lock
    // it will not grant now. Reading a file while it is written could give half of each.
    if (!LockShared(fd_) || (leases == TLeases::kAsked && OpenForWritingElsewhere(fd_))) {
        ::close(fd_);
        ThrowCannotOpenFile(fileName, std::strerror(EWOULDBLOCK));
    }
}

TOpenFile::TOpenFile(TOpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fileName_(std::move(other.fileName_)),
      opened_(other.opened_) {}

TOpenFile::~TOpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TOpenFile::Unchanged() const {
    struct stat now {};
    return ::fstat(fd_, &now) == 0 && now.st_size == opened_.st_size &&
           now.st_ctim.tv_sec == opened_.st_ctim.tv_sec &&
           now.st_ctim.tv_nsec == opened_.st_ctim.tv_nsec;
}

void TOpenFile::ThrowCannotOpen(int error) const {
    ThrowCannotOpenFile(fileName_, std::strerror(error));
}

std::unique_ptr<TFileSource> TFileSource::OpenSystemFile(const std::string& fileName) {
    TOpenFile file(fileName);
    // Empty is what nothing can be read from, whatever the size says.
    if (file.StatedSize() == 0) return std::make_unique<TUnsizedFileSource>(std::move(file));
    return std::make_unique<TSizedFileSource>(std::move(file));
}

TSizedFileSource::TSizedFileSource(TOpenFile file)
    : file_(std::move(file)), size_(file_.StatedSize()) {}

void TSizedFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        throw EPlatformError(kStreamReadError, "a read past the end of the file");
    }
    ReadAt(file_.Descriptor(), offset, out);
}

std::uint64_t TSizedFileSource::DataFrom(std::uint64_t offset) const {
#ifdef SEEK_DATA
    if (offset >= size_) return offset;
    const off_t data = ::lseek(file_.Descriptor(), static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    if (errno == ENXIO) {
        // A hole from here to the end, as the file is now: if it has shrunk since it was
        // opened, what it no longer holds is not a hole, and reading it fails.
        struct stat now {};
        if (::fstat(file_.Descriptor(), &now) != 0) return offset;
        return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(now.st_size), offset, size_);
    }
#endif
    return offset;  // no way to tell, or the file system will not say
}

std::uint64_t TSizedFileSource::HoleFrom(std::uint64_t offset) const {
#ifdef SEEK_HOLE
    if (offset >= size_) return size_;
    const off_t hole = ::lseek(file_.Descriptor(), static_cast<off_t>(offset), SEEK_HOLE);
    if (hole >= 0) {
        return std::clamp<std::uint64_t>(static_cast<std::uint64_t>(hole), offset, size_);
    }
#else
    (void)offset;
#endif
    return size_;  // no way to tell
}

void TSizedFileSource::ThrowBeingWritten() const { file_.ThrowCannotOpen(EWOULDBLOCK); }

TUnsizedFileSource::TUnsizedFileSource(TOpenFile file) : file_(std::move(file)) {
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        const ssize_t got = ::pread(file_.Descriptor(), chunk.data(), chunk.size(),
                                    static_cast<off_t>(bytes_.size()));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EPlatformError(kStreamReadError, std::strerror(errno));
        if (got == 0) return;
        if (bytes_.size() + static_cast<std::size_t>(got) > kMostBytes) {
            throw EPlatformError(kStreamReadError, "a file of no stated size beyond 64 MiB");
        }
        bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + got);
    }
}

void TUnsizedFileSource::ThrowBeingWritten() const { file_.ThrowCannotOpen(EWOULDBLOCK); }

}  // namespace tolmo
