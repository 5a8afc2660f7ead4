#pragma once

// What a START does before its first frame, in plain C++ so that it is tested without a window.

#include <string>

#include "base/file_name.h"
#include "bitmap/bitmap.h"
#include "effect/shading.h"

namespace tolmo {

// One START action's own state: its working image, the relief's slopes and the light.
struct TAnimation {
    TBitmap WorkBitmap;
    TReliefSlopes Slopes;
    TLightState Light;
};

// Loads the texture into a new working image, converts it to 24 bits, samples the HeightMap
// from it, cuts it to 128 x 128, builds the LightMap and the OffsetTable and starts the
// light. When the texture cannot be loaded it throws EPlatformError before any table is
// built, and `animation` stays as it was. Clearing the stop request is left to the caller.
void PrepareStart(TAnimation& animation, const std::string& textureFile = kTextureFile);

// The 128 x 128 working image's pixels, for a frame to be shaded into.
TFrame FrameOf(TBitmap& workBitmap);

}  // namespace tolmo
