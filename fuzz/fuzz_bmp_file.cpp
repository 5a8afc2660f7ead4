// Reads arbitrary bytes as the program reads a texture: written to a file on tmpfs, where the
// system has one, with every run of 4 KiB or more of zeros punched out as a hole, and opened
// through the file source. The file must decode exactly as the same bytes in memory do, or
// fail with the same message.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/decode_outcome.h"

namespace {

// One file for the whole run, rewritten for each input and removed at the end.
const std::string& FilePath() {
    static const std::string path = [] {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path folder =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        return (folder / ("tolmo-fuzz-" + std::to_string(::getpid()) + ".bmp")).string();
    }();
    [[maybe_unused]] static const int removed = std::atexit([] { std::filesystem::remove(path); });
    return path;
}

void WriteWithHoles(const std::string& path, const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
    constexpr std::size_t kLongRun = 4096;
    for (std::size_t at = 0; at < size;) {
        std::size_t end = at;
        while (end < size && data[end] == 0) ++end;
        if (end - at >= kLongRun) {
            // Only whole pages become a hole; a file system that makes none keeps the zeros.
            ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
                        static_cast<off_t>(end - at));
        }
        at = end == at ? at + 1 : end;
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteWithHoles(FilePath(), data, size);
    using tolmo::fuzz::Outcome;
    const auto memory =
        Outcome([&] { return std::make_unique<tolmo::TMemorySource>(std::span(data, size)); });
    const auto file = Outcome([] { return tolmo::TFileSource::Open(FilePath()); });
    if (memory != file) std::abort();
    return 0;
}
