#pragma once

// What the fuzz targets compare: what one read of the bytes decodes to.

#include <string>

#include "bitmap/bmp_reader.h"
#include "bitmap/errors.h"

namespace tolmo::fuzz {

// The decoded image, or the error's message; the same bytes read two ways must give the same.
struct TOutcome {
    TDecodedBmp image;
    std::string error;

    bool operator==(const TOutcome&) const = default;
};

// Decodes the source `open` gives; an error opening it counts as the outcome too.
template <typename Open>
TOutcome Outcome(Open open) {
    try {
        return {DecodeBmp(*open(), 128, 128), {}};
    } catch (const EPlatformError& error) {
        return {{}, error.what()};
    }
}

}  // namespace tolmo::fuzz
