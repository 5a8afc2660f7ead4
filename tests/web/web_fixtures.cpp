// What the browser test offers the page and what it expects back, worked out by the plain
// kernel: the first frames a START shows, 128 x 128 RGB each, back to back, for the sample
// texture, two textures of the test's own (the second the top-left corner of one the test
// makes of 2.7 GB) and an empty file; and a broken and a cut texture.
//   tolmo_web_fixtures SAMPLE FOLDER COUNT  ->  FOLDER/sample.frames, own.bmp, own.frames,
//       corner.bmp, corner.frames, empty.bmp, empty.frames, broken.bmp, cut.bmp

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/bmp_builder.h"
#include "testing/bmp_fixtures.h"
#include "testing/plain_shading.h"

namespace {

using namespace tolmo;

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    std::fclose(file);
    return bytes;
}

bool WriteFrames(const std::string& texture, const std::string& path, int count) {
    std::vector<std::uint8_t> rgb;
    for (const fixtures::TFrameBuffer& frame : fixtures::PlainFrames(texture, count)) {
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                const Colour c = frame.Pixel(x, y);
                rgb.insert(rgb.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
            }
        }
    }
    return WriteBytes(path, rgb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAMPLE FOLDER COUNT\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[2];
    const int count = std::atoi(argv[3]);
    const std::vector<std::uint8_t> sample = ReadBytes(argv[1]);
    const std::vector<std::uint8_t> cut(sample.begin(), sample.begin() + sample.size() / 2);
    const bool written =
        !sample.empty() && WriteFrames(argv[1], folder + "/sample.frames", count) &&
        WriteBytes(folder + "/own.bmp",
                   bmp::Build(fixtures::Pattern(150, 100, fixtures::ManyColours(40)))) &&
        WriteFrames(folder + "/own.bmp", folder + "/own.frames", count) &&
        WriteBytes(folder + "/corner.bmp",
                   bmp::Build(fixtures::Pattern(128, 128, fixtures::ManyColours(23)))) &&
        WriteFrames(folder + "/corner.bmp", folder + "/corner.frames", count) &&
        WriteBytes(folder + "/empty.bmp", {}) &&
        WriteFrames(folder + "/empty.bmp", folder + "/empty.frames", count) &&
        WriteBytes(folder + "/broken.bmp", {'B', 'M', 'n', 'o', 't', ' ', 'a', ' ', 'b', 'i',
                                            't', 'm', 'a', 'p', 0,   0,   0,   0,   0,   0}) &&
        WriteBytes(folder + "/cut.bmp", cut);
    if (!written) {
        std::fprintf(stderr, "cannot write the fixtures to %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
