// What the browser test offers the page and what it expects back, worked out by the plain
// kernel: the first frames a START shows, 128 x 128 RGB each, back to back, for the sample
// texture, two textures of the test's own (the second the top-left corner of one the test
// makes of 2.7 GB), an empty file and a black one; a broken and a cut texture; and what the
// benchmark's same-work page lights for the sample texture.
//   tolmo_web_fixtures SAMPLE FOLDER COUNT  ->  FOLDER/NAME.bmp and NAME.frames for sample,
//       own, corner, empty and black; broken.bmp, cut.bmp; peer.relief

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/bmp_builder.h"
#include "testing/bmp_fixtures.h"
#include "testing/plain_shading.h"

namespace {

using namespace tolmo;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot read " + path);
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(file);
    return bytes;
}

// FOLDER/NAME.bmp with `bytes`, and FOLDER/NAME.frames, the first `count` frames a START on
// it shows.
void WriteTextureAndFrames(const std::string& folder, const std::string& name,
                           const std::vector<std::uint8_t>& bytes, int count) {
    const std::string texture = folder + "/" + name + ".bmp";
    bmp::WriteFile(texture, bytes);
    std::vector<std::uint8_t> rgb;
    for (const fixtures::TFrameBuffer& frame : fixtures::PlainFrames(texture, count)) {
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                const Colour c = frame.Pixel(x, y);
                rgb.insert(rgb.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
            }
        }
    }
    bmp::WriteFile(folder + "/" + name + ".frames", rgb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAMPLE FOLDER COUNT\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    const int count = std::atoi(argv[3]);
    try {
        const std::vector<std::uint8_t> sample = ReadBytes(argv[1]);
        WriteTextureAndFrames(folder, "sample", sample, count);
        fixtures::WritePeerRelief(folder + "/sample.bmp", folder + "/peer.relief");
        WriteTextureAndFrames(folder, "own",
                              bmp::Build(fixtures::Pattern(150, 100, fixtures::ManyColours(40))),
                              count);
        WriteTextureAndFrames(folder, "corner",
                              bmp::Build(fixtures::Pattern(128, 128, fixtures::ManyColours(23))),
                              count);
        WriteTextureAndFrames(folder, "empty", {}, count);
        // All black: what the large textures the test makes show in their top-left corner.
        WriteTextureAndFrames(folder, "black",
                              bmp::Build(fixtures::Pattern(kMapSize, kMapSize, {0x000000})), count);
        bmp::WriteFile(folder + "/broken.bmp", {'B', 'M', 'n', 'o', 't', ' ', 'a', ' ', 'b', 'i',
                                                't', 'm', 'a', 'p', 0,   0,   0,   0,   0,   0});
        bmp::WriteFile(
            folder + "/cut.bmp",
            std::vector<std::uint8_t>(sample.begin(), sample.begin() + sample.size() / 2));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the fixtures to %s: %s\n", folder.c_str(), error.what());
        return 1;
    }
    return 0;
}
