/*
 * Shades a frame from shared height and lookup tables, and builds the series of reference frames
 * tests compare against. PlainFrames fills those tables first, then shades one buffer again and
 * again, moving the light after each copy.
 */
#include "testing/plain_shading.h"

#include "bitmap/bitmap.h"

namespace tolmo::fixtures {

void ShadeFramePlain(TFrame frame, int lightX, int lightY) {
    // The outermost pixels lack a neighbour on one side, so they keep what the frame already held.
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) {
            // The slope wraps modulo 256: -3 becomes 253, so a falling slope adds no negative
            // amount to the index below.
            const auto gx = static_cast<std::uint8_t>(HeightMap[x + 1][y] - HeightMap[x - 1][y]);
            const auto gy = static_cast<std::uint8_t>(HeightMap[x][y + 1] - HeightMap[x][y - 1]);
            const std::uint8_t a = OffsetTable[gx + x + lightX];
            const std::uint8_t b = OffsetTable[gy + y + lightY];
            const std::uint8_t c = LightMap[a][b];
            std::uint8_t* pixel = &frame[FrameOffset(x, y)];
            pixel[0] = pixel[1] = pixel[2] = c;
        }
    }
}

std::vector<TFrameBuffer> PlainFrames(const std::string& file, int count) {
    TBitmap texture;
    texture.LoadFromFile(file);
    SampleHeights(texture);
    BuildLightMap();
    BuildOffsetTable();
    TFrameBuffer frame;
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const bool inside = x < texture.Width() && y < texture.Height();
            frame.SetPixel(x, y, inside ? texture.Pixel(x, y) : 0xFFFFFF);
        }
    }
    std::vector<TFrameBuffer> frames;
    TLightState light;
    for (int i = 0; i < count; ++i) {
        ShadeFramePlain(frame.Frame(), light.LightX, light.LightY);
        // Stores a copy, since the next pass overwrites the buffer.
        frames.push_back(frame);
        MoveLight(light);
    }
    return frames;
}

}  // namespace tolmo::fixtures
