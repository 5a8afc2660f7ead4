#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/colour.h"
#include "bitmap/byte_source.h"

namespace tolmo {

struct TDecodedBmp {
    int width = 0;  // of the whole image
    int height = 0;
    int keptWidth = 0;  // of the decoded top-left part
    int keptHeight = 0;
    std::vector<Colour> pixels;  // keptWidth x keptHeight, 0x00BBGGRR, top row first

    bool operator==(const TDecodedBmp&) const = default;
};

// Decodes the top-left keepWidth x keepHeight pixels of a Windows or OS/2 bitmap and measures
// the rest. Rows outside that part are not read, and nothing allocated grows with the image's
// dimensions. An empty source gives an empty image. Throws EPlatformError with
// "Stream read error" when the data ends early, or "Bitmap image is not valid" when the file
// is not a bitmap this reader accepts.
TDecodedBmp DecodeBmp(const TByteSource& source, int keepWidth, int keepHeight);

// Decodes what `open` opens, again while the source changed as it was read (a writer that
// takes no lock), three times at most; then the file's ThrowBeingWritten. An error while
// the source changed is not the file's, so it is read again too.
TDecodedBmp DecodeUnchanged(const std::function<std::unique_ptr<TFileSource>()>& open,
                            int keepWidth, int keepHeight);

}  // namespace tolmo
