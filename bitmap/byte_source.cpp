#include "bitmap/byte_source.h"

#include <cstring>

#include "bitmap/errors.h"

namespace tolmo {
namespace {

TFileSource::TPlatformFiles platformFiles = nullptr;

}  // namespace

std::unique_ptr<TFileSource> TFileSource::Open(const std::string& fileName) {
    if (platformFiles != nullptr) {
        if (auto file = platformFiles(fileName)) return file;
    }
    return OpenSystemFile(fileName);
}

void TFileSource::SetPlatformFiles(TPlatformFiles find) { platformFiles = find; }

void TMemorySource::Read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        throw EPlatformError(kStreamReadError, "a read past the end of the file");
    }
    std::memcpy(out.data(), bytes_.data() + offset, out.size());
}

}  // namespace tolmo
