// Feeds arbitrary bytes to the BMP reader: it may decode them or reject them with one of its
// errors, but must never crash, hang, read out of bounds or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "bitmap/bmp_reader.h"
#include "bitmap/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tolmo::TMemorySource source({data, size});
    try {
        tolmo::DecodeBmp(source, 128, 128);
    } catch (const tolmo::EPlatformError&) {
    }
    return 0;
}
