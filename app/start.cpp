/*
 * Prepares a START's state in a local bitmap and shared tables, then moves the bitmap into the
 * caller's animation.
 */
#include "app/start.h"

#include <stdexcept>

#include "effect/tables.h"

namespace tolmo {

void PrepareStart(TAnimation& animation, const std::string& textureFile) {
    TBitmap WorkBitmap;
    WorkBitmap.LoadFromFile(textureFile);
    WorkBitmap.SetPixelFormat(pf24bit);
    SampleHeights(WorkBitmap);
    WorkBitmap.SetWidth(kMapSize);
    WorkBitmap.SetHeight(kMapSize);
    BuildLightMap();
    BuildOffsetTable();

    animation.WorkBitmap = std::move(WorkBitmap);
    animation.Slopes.Prepare();
    animation.Light = TLightState{};
}

TFrame FrameOf(TBitmap& workBitmap) {
    // The frame below spans a fixed kFrameBytes from row 0, so an image of any other size must not
    // reach it.
    if (workBitmap.KeptWidth() != kMapSize || workBitmap.KeptHeight() != kMapSize) {
        throw std::logic_error("the working image is not 128 x 128");
    }
    return TFrame(workBitmap.ScanLine(0), kFrameBytes);
}

}  // namespace tolmo
