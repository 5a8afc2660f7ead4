#include "bitmap/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "bitmap/errors.h"

#ifdef _WIN32
#include <share.h>
#include <stdio.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolmo {

void TMemorySource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        throw EPlatformError(kStreamReadError);
    }
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& fileName, const std::string& reason) {
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::absolute(fileName, ignored);
    if (full.empty()) full = fileName;
    throw EPlatformError(CannotOpenFileMessage(full.lexically_normal().string(), reason));
}

std::string ReasonForNotRegular(bool isDirectory) {
    return isDirectory ? std::strerror(EISDIR) : "Not a regular file";
}

}  // namespace

#ifdef _WIN32

TFileSource::TFileSource(const std::string& fileName) {
    // Others may read the texture while it is open, but not write it.
    FILE* file = _fsopen(fileName.c_str(), "rb", _SH_DENYWR);
    if (file == nullptr) ThrowCannotOpen(fileName, std::strerror(errno));
    struct _stat64 status {};
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        ThrowCannotOpen(fileName, ReasonForNotRegular((status.st_mode & _S_IFMT) == _S_IFDIR));
    }
    handle_ = file;
    size_ = static_cast<std::uint64_t>(status.st_size);
}

TFileSource::~TFileSource() { std::fclose(static_cast<FILE*>(handle_)); }

std::uint64_t TFileSource::DataFrom(std::uint64_t offset) const { return offset; }

void TFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    FILE* file = static_cast<FILE*>(handle_);
    if (offset > size_ || out.size() > size_ - offset ||
        _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) != 0 ||
        std::fread(out.data(), 1, out.size(), file) != out.size()) {
        throw EPlatformError(kStreamReadError);
    }
}

#else

namespace {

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
    // Locked by another program: what the system says of a lock it will not grant now.
    if (!LockShared(fd_)) {
        ::close(fd_);
        ThrowCannotOpen(fileName, std::strerror(EWOULDBLOCK));
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

TFileSource::~TFileSource() { ::close(fd_); }

std::uint64_t TFileSource::DataFrom(std::uint64_t offset) const {
#ifdef SEEK_DATA
    if (offset >= size_) return offset;
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    if (errno == ENXIO) return size_;  // a hole from here to the end
#endif
    return offset;                     // no way to tell, or the file system will not say
}

void TFileSource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) throw EPlatformError(kStreamReadError);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw EPlatformError(kStreamReadError);
        done += static_cast<std::size_t>(got);
    }
}

#endif

}  // namespace tolmo
