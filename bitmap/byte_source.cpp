/*
 * Opens a file by asking the platform's finder, if one is set, before the system, and copies
 * bounds-checked ranges out of memory buffers.
 */
#include "bitmap/byte_source.h"

#include <cstring>

#include "bitmap/errors.h"

namespace tolmo {
namespace {

TFileSource::TPlatformFileFinder platformFileFinder = nullptr;

}  // namespace

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& fileName) {
    if (platformFileFinder != nullptr) {
        if (auto file = platformFileFinder(fileName)) return file;
    }
    return OpenSystemFile(fileName);
}

void TFileSource::SetPlatformFileFinder(TPlatformFileFinder find) { platformFileFinder = find; }

void TMemorySource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // The offset is tested first so the subtraction cannot wrap: of 10 bytes, 3 from offset 8
    // throws, since only 2 remain.
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        throw EPlatformError(kStreamReadError, "a read past the end of the file");
    }
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

}  // namespace tolmo
