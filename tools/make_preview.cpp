// Writes the first frames a START on a texture shows, as the picture area shows them (every
// pixel a 2 x 2 block), one binary PPM each, for the README's animated preview, and prints the
// pause between frames in hundredths of a second, as an animated GIF gives it:
//   tolmo_make_preview TEXTURE FOLDER COUNT  ->  FOLDER/frame-0000.ppm, ...

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/start.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s TEXTURE FOLDER COUNT\n", argv[0]);
        return 2;
    }
    try {
        tolmo::TAnimation animation;
        tolmo::PrepareStart(animation, argv[1]);
        const int count = std::atoi(argv[3]);
        for (int frame = 0; frame < count; ++frame) {
            tolmo::ShadeFrame(tolmo::FrameOf(animation.WorkBitmap), animation.Slopes,
                              animation.Light);
            tolmo::MoveLight(animation.Light);
            std::vector<unsigned char> rgb;
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const tolmo::Colour c = animation.WorkBitmap.Pixel(x / 2, y / 2);
                    rgb.insert(rgb.end(), {tolmo::RedOf(c), tolmo::GreenOf(c), tolmo::BlueOf(c)});
                }
            }
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%04d.ppm", frame);
            FILE* out = std::fopen((std::string(argv[2]) + name).c_str(), "wb");
            if (out == nullptr) throw std::runtime_error(std::string("cannot write ") + name);
            std::fprintf(out, "P6\n256 256\n255\n");
            std::fwrite(rgb.data(), 1, rgb.size(), out);
            std::fclose(out);
        }
        std::printf("%u\n", tolmo::kFramePauseMs / 10);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
