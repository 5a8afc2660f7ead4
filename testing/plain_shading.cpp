/*
 * Works out reference frames for a texture and writes the data that the benchmark peers light.
 * PrepareTexture fills HeightMap, LightMap and OffsetTable, which ShadeFramePlain and
 * WritePeerRelief then read, so it has to run first. Those tables are global and belong to the
 * texture prepared last.
 */
#include "testing/plain_shading.h"

#include <fstream>

#include "bitmap/bitmap.h"

namespace tolmo::fixtures {

// Covers 1 to 126 only, since each slope needs a neighbour on both sides within 0 to 127; the
// outermost pixels keep what the frame held.
void ShadeFramePlain(TFrame frame, int lightX, int lightY) {
    for (int y = 1; y <= 126; ++y) {
        for (int x = 1; x <= 126; ++x) {
            // The slope wraps into 0 to 255: heights 10 and 12 give -2, which becomes 254.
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

namespace {

// Loads `file` as START would and builds the tables from it; returns the first frame before
// shading: the texture's top-left 128 x 128 pixels, white where it is smaller.
TFrameBuffer PrepareTexture(const std::string& file) {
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
    return frame;
}

}  // namespace

// One buffer serves for all the frames, because shading takes nothing from its pixels and rewrites
// the same inner ones. The light moves after the copy, so frame 0 has the starting light.
std::vector<TFrameBuffer> PlainFrames(const std::string& file, int count) {
    TFrameBuffer frame = PrepareTexture(file);
    std::vector<TFrameBuffer> frames;
    TLightState light;
    for (int i = 0; i < count; ++i) {
        ShadeFramePlain(frame.Frame(), light.LightX, light.LightY);
        frames.push_back(frame);
        MoveLight(light);
    }
    return frames;
}

void WritePeerRelief(const std::string& texture, const std::string& out) {
    const TFrameBuffer frame = PrepareTexture(texture);
    std::vector<std::uint8_t> bytes;
    // Row by row with x running fastest, although HeightMap is indexed by x first.
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) bytes.push_back(HeightMap[x][y]);
    }
    for (int a = 0; a < kMapSize; ++a) {
        for (int b = 0; b < kMapSize; ++b) bytes.push_back(LightMap[a][b]);
    }
    for (int k = TOffsetTable::kFirst; k <= TOffsetTable::kLast; ++k) {
        bytes.push_back(OffsetTable[k]);
    }
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            const Colour pixel = frame.Pixel(x, y);
            bytes.insert(bytes.end(), {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)});
        }
    }
    // Low byte first: a pause of 300 would go out as 44, 1.
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(kFramePauseMs & 0xFF),
                               static_cast<std::uint8_t>(kFramePauseMs >> 8)});
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tolmo::fixtures
