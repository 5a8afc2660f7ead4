// Opening the texture on POSIX systems: what cannot be opened, and locks.

#include "bitmap/file_source_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "bitmap/bitmap.h"
#include "bitmap/bmp_reader.h"
#include "bitmap/byte_source.h"
#include "bitmap/errors.h"
#include "testing/bmp_builder.h"
#include "testing/bmp_fixtures.h"
#include "testing/window_fixtures.h"

namespace tolmo {
namespace {

using fixtures::LoadError;
using fixtures::ManyColours;
using fixtures::Pattern;
using fixtures::TTempDir;

std::string FullPath(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

TEST(LoadFromFile, NamesTheFullPathAndTheReasonWhenItCannotOpen) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "folder.bmp");
    ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0600), 0);
    struct Case {
        std::string name, reason;
    };
    for (const Case& c :
         {Case{"missing.bmp", "No such file or directory"}, Case{"folder.bmp", "Is a directory"},
          Case{"pipe.bmp", "Not a regular file"}}) {
        TBitmap bitmap;
        EXPECT_EQ(LoadError(bitmap, dir.File(c.name)),
                  "Cannot open file \"" + FullPath(dir.Path() / c.name) + "\". " + c.reason);
    }
}

TEST(LoadFromFile, ARelativeNameIsReportedWithItsFullPath) {
    TTempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    TBitmap bitmap;
    const std::string error = LoadError(bitmap, "t128_1.bmp");
    std::filesystem::current_path(previous);
    EXPECT_EQ(error, "Cannot open file \"" + FullPath(dir.Path() / "t128_1.bmp") +
                         "\". No such file or directory");
}

// The working folder removed while the program runs: the message still names the file by the
// folder's last full path.
TEST(LoadFromFile, NamesTheFullPathWhenTheWorkingFolderIsGone) {
    TTempDir dir;
    const std::filesystem::path folder = dir.Path() / "gone";
    std::filesystem::create_directory(folder);
    const std::string expected =
        "Cannot open file \"" + FullPath(folder / "t128_1.bmp") + "\". No such file or directory";
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::filesystem::remove(folder);
    TBitmap bitmap;
    const std::string error = LoadError(bitmap, "t128_1.bmp");
    std::filesystem::current_path(previous);
    EXPECT_EQ(error, expected);
}

// A file whose size is given as 0 but that has content, as those in /proc do, is read by what
// it yields: not empty, and not a bitmap.
TEST(LoadFromFile, AFileThatStatesNoSizeIsReadByItsContent) {
    const char* file = "/proc/self/status";
    struct stat status {};
    if (::stat(file, &status) != 0 || status.st_size != 0) {
        GTEST_SKIP() << "no /proc/self/status of size 0 here";
    }
    TBitmap bitmap(3, 3);
    try {
        bitmap.LoadFromFile(file);
        FAIL() << "loaded as " << bitmap.Width() << " x " << bitmap.Height();
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), kInvalidBitmap);
        EXPECT_EQ(error.Cause(), "no BM signature");
    }
}

// A run-length file whose rows are end-of-line codes held as a hole to its end, cut short
// after it was opened: the rows it no longer holds are a read error, not more hole.
TEST(FileSource, AHoleCutShortAfterOpeningIsAReadError) {
    TTempDir dir;
    std::vector<std::uint8_t> head = bmp::Build(Pattern(128, 1, {0x123456, 0x654321}),
                                                {.bitsPerPixel = 8, .compression = bmp::kRle8});
    const std::uint32_t offset =
        head[10] | head[11] << 8 | head[12] << 16 | static_cast<std::uint32_t>(head[13]) << 24;
    head.resize(offset);  // the headers and the palette; the rows follow as a hole
    constexpr std::uint64_t kRows = 1u << 20;
    bmp::PutU32(head, bmp::InFile(bmp::kHeightField), static_cast<std::uint32_t>(kRows));
    const std::string file = dir.File("sparse.bmp");
    bmp::WriteFile(file, head);
    std::filesystem::resize_file(file, head.size() + 2 * kRows);  // all of it end-of-lines
    const auto source = TFileSource::Open(file);
    std::filesystem::resize_file(file, head.size() + kRows);  // half of them gone
    try {
        DecodeBmp(*source, 128, 128);
        FAIL() << "decoded";
    } catch (const EPlatformError& error) {
        EXPECT_STREQ(error.what(), kStreamReadError);
    }
}

// Another program holding `file` open (with `mode`) and locked while `body` runs: a child
// process that opens the file, takes the lock, says so and keeps both until told to end.
void WhileLockedByAnotherProcess(const std::string& file, int mode,
                                 const std::function<bool(int)>& lock,
                                 const std::function<void()>& body) {
    int ready[2];
    int end[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(end), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(end[1]);  // so that the read below ends when the parent closes its end
        const int fd = ::open(file.c_str(), mode);
        const char locked = fd >= 0 && lock(fd) ? 'y' : 'n';
        (void)!::write(ready[1], &locked, 1);
        char ignored = 0;
        (void)!::read(end[0], &ignored, 1);  // returns when the parent closes its end
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y') << "the child could not take its lock";
    body();
    ::close(end[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1], end[0]}) ::close(fd);
}

bool FcntlLock(int fd, int command, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd, command, &range) == 0;
}

// An exclusive lock by another program, of either kind, keeps the texture from being read,
// and so does another program's having it open for writing, locked or not, where a lease can
// tell; a shared lock taken for reading does not. Nothing waits. Where no lease is granted the
// locks are all there is, so the table is also opened as there.
TEST(LoadFromFile, HonoursAnotherProgramsLock) {
    TTempDir dir;
    const std::string file = dir.File("t128_1.bmp");
    bmp::WriteFile(file, bmp::Build(Pattern(4, 4, ManyColours(5))));
    const std::string locked =
        "Cannot open file \"" + FullPath(file) + "\". Resource temporarily unavailable";
    struct Case {
        const char* name;
        int mode;
        std::function<bool(int)> lock;
        bool refused;
        bool byLease = false;  // refused for being open for writing, which a lease tells
    };
    const auto noLock = [](int) { return true; };
    // Whether this file system grants leases, which tell of a writer that takes no lock.
    const int probe = ::open(file.c_str(), O_RDONLY);
    const bool leases = ::fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
    if (leases) ::fcntl(probe, F_SETLEASE, F_UNLCK);
    ::close(probe);
    const auto openedWithoutLease = [&] {
        try {
            const TOpenFile opened(file, TOpenFile::TLeases::kNotAsked);
            return std::string("loaded");
        } catch (const EPlatformError& error) {
            return std::string(error.what());
        }
    };
    for (const Case& c : {
             Case{"flock exclusive", O_RDONLY,
                  [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, true},
             Case{"fcntl write lock", O_RDWR,
                  [](int fd) { return FcntlLock(fd, F_SETLK, F_WRLCK); }, true},
             Case{"open-file write lock", O_RDWR,
                  [](int fd) { return FcntlLock(fd, F_OFD_SETLK, F_WRLCK); }, true},
             Case{"flock shared", O_RDONLY,
                  [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }, false},
             Case{"fcntl read lock", O_RDONLY,
                  [](int fd) { return FcntlLock(fd, F_SETLK, F_RDLCK); }, false},
             Case{"open for reading", O_RDONLY, noLock, false},
             Case{"open for writing, no lock", O_WRONLY, noLock, true, true},
             Case{"open for reading and writing, shared lock", O_RDWR,
                  [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB) == 0; }, true, true},
         }) {
        WhileLockedByAnotherProcess(file, c.mode, c.lock, [&] {
            if (c.byLease && !leases) {
                std::cout << "not tested here, as this file system grants no leases: " << c.name
                          << "\n";
            } else {
                TBitmap bitmap;
                EXPECT_EQ(LoadError(bitmap, file), c.refused ? locked : "loaded") << c.name;
            }
            const bool refusedByLock = c.refused && !c.byLease;
            EXPECT_EQ(openedWithoutLease(), refusedByLock ? locked : "loaded")
                << c.name << ", with no lease to be had";
        });
    }
}

// A writer that opened after the source did, and takes no lock, shows in the file's size and
// change time; a file nobody writes stays as it was opened.
TEST(FileSource, NoticesAWriterThatCameAfterIt) {
    TTempDir dir;
    const std::string file = dir.File("t.bmp");
    bmp::WriteFile(file, bmp::Build(Pattern(4, 4, ManyColours(5))));
    const auto source = TFileSource::Open(file);
    EXPECT_TRUE(source->StillAsOpened());
    const int writer = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "x", 1), 1);
    ::close(writer);
    EXPECT_FALSE(source->StillAsOpened());
}

// A rewrite of the same size within the second the file was opened in: only the change
// time's nanoseconds differ. The file is rewritten until its change time moves, which takes
// a tick of the clock the file system stamps with; a second that ends first starts over.
TEST(FileSource, NoticesARewriteWithinTheSameSecond) {
    TTempDir dir;
    const std::string file = dir.File("t.bmp");
    const std::vector<std::uint8_t> bytes = bmp::Build(Pattern(4, 4, ManyColours(5)));
    const fixtures::TDeadline deadline;
    while (!deadline.Passed()) {
        bmp::WriteFile(file, bytes);
        struct stat opened {};
        ASSERT_EQ(::stat(file.c_str(), &opened), 0);
        const auto source = TFileSource::Open(file);
        const int writer = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        struct stat now {};
        do {
            ASSERT_EQ(::pwrite(writer, bytes.data(), bytes.size(), 0),
                      static_cast<ssize_t>(bytes.size()));
            ASSERT_EQ(::fstat(writer, &now), 0);
        } while (now.st_ctim.tv_sec == opened.st_ctim.tv_sec &&
                 now.st_ctim.tv_nsec == opened.st_ctim.tv_nsec && !deadline.Passed());
        ::close(writer);
        if (now.st_ctim.tv_sec != opened.st_ctim.tv_sec) continue;
        ASSERT_EQ(now.st_size, opened.st_size);
        EXPECT_FALSE(source->StillAsOpened());
        return;
    }
    FAIL() << "the change time did not move within one second in " << deadline.Limit().count()
           << " s";
}

// A file of no stated size is read up to 64 MiB and no further: one of exactly 64 MiB is read
// whole, one a byte longer is refused. A regular file read the same way stands in for one of
// /proc; its bytes are a hole, read quickly.
TEST(FileSource, AFileOfNoStatedSizeIsReadUpTo64MiBExactly) {
    constexpr std::uint64_t k64MiB = std::uint64_t{64} * 1024 * 1024;
    TTempDir dir;
    const std::string file = dir.File("long.bmp");
    bmp::WriteFile(file, {'B', 'M'});
    for (const std::uint64_t size : {k64MiB, k64MiB + 1}) {
        std::filesystem::resize_file(file, size);
        try {
            const TUnsizedFileSource source{TOpenFile(file)};
            EXPECT_EQ(source.Size(), k64MiB) << size;
            EXPECT_EQ(size, k64MiB) << "read beyond 64 MiB";
        } catch (const EPlatformError& error) {
            EXPECT_STREQ(error.what(), kStreamReadError);
            EXPECT_GT(size, k64MiB) << "refused at 64 MiB";
        }
    }
}

// A file of no stated size whose read fails is a read error, not an empty file: this
// process's own memory, which cannot be read at offset 0.
TEST(LoadFromFile, AFailedReadIsAReadErrorNotTheEnd) {
    const char* file = "/proc/self/mem";
    struct stat status {};
    if (::stat(file, &status) != 0 || status.st_size != 0) {
        GTEST_SKIP() << "no /proc/self/mem of size 0 here";
    }
    TBitmap bitmap(3, 3);
    EXPECT_EQ(LoadError(bitmap, file), kStreamReadError);
    EXPECT_EQ(bitmap.Width(), 3) << "a failed load changed the image";
}

// While the texture is read, another program cannot lock it for writing.
TEST(FileSource, HoldsASharedLockWhileOpen) {
    TTempDir dir;
    const std::string file = dir.File("t.bmp");
    bmp::WriteFile(file, {'B', 'M'});
    const auto source = TFileSource::Open(file);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR);
        const bool flockRefused = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        const bool fcntlRefused = !FcntlLock(fd, F_SETLK, F_WRLCK);
        ::_exit(flockRefused && fcntlRefused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another program locked it";
}

}  // namespace
}  // namespace tolmo
