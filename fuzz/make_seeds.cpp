// Writes one small file of each kind the BMP reader accepts into the folder given, as the
// fuzzer's starting corpus.

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "testing/bmp_builder.h"

using namespace tolmo;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bmp::TPicture picture{9, 5, {}};
    for (int i = 0; i < 45; ++i)
        picture.pixels.push_back(i % 3 == 0 ? 0xFF0000u : i % 3 == 1 ? 0x00FF00u : 0x0000FFu);
    bmp::TPicture two = picture;
    for (auto& c : two.pixels) c = c == 0x0000FF ? 0x00FF00u : c;
    bmp::TPicture runs = picture;
    for (int i = 0; i < 20; ++i) runs.pixels[static_cast<std::size_t>(i)] = 0x0000FF;

    struct Seed {
        const char* name;
        const bmp::TPicture& picture;
        bmp::TLayout layout;
    };
    const std::vector<Seed> seeds = {
        {"os2-8", picture, {12, 8}},
        {"os2-24", picture, {12, 24}},
        {"pal1", two, {40, 1, bmp::kRgb, false, {}, 0}},
        {"pal4", picture, {40, 4}},
        {"pal8", picture, {40, 8}},
        {"rgb16", picture, {40, 16}},
        {"rgb24", picture, {40, 24}},
        {"rgb24-topdown", picture, {40, 24, bmp::kRgb, true}},
        {"rgb32", picture, {40, 32}},
        {"rle8", runs, {40, 8, bmp::kRle8}},
        {"rle4", runs, {40, 4, bmp::kRle4}},
        {"bf16-565", picture, {40, 16, bmp::kBitFields, false, {0xF800, 0x07E0, 0x001F}}},
        {"bf32-v3", picture, {56, 32, bmp::kBitFields, false, {0xFF0000, 0xFF00, 0xFF}}},
        {"v4-8", picture, {108, 8}},
        {"v5-24", picture, {124, 24}},
    };
    for (const Seed& seed : seeds) {
        bmp::WriteFile(folder + "/" + seed.name + ".bmp", bmp::Build(seed.picture, seed.layout));
    }
    // Run-length files with 600 more end-of-line codes after their bottom row: 1,200 zero
    // bytes between stored rows, which a source reporting holes takes as one.
    for (const auto& [name, bits, compression] :
         {std::tuple{"rle8-eols", 8, bmp::kRle8}, std::tuple{"rle4-eols", 4, bmp::kRle4}}) {
        std::vector<std::uint8_t> bytes = bmp::Build(runs, {40, bits, compression});
        std::size_t at = bytes[10] | bytes[11] << 8 | bytes[12] << 16 |
                         static_cast<std::size_t>(bytes[13]) << 24;
        // Past the bottom row: records of two bytes, or an escape's own, up to the first end
        // of line.
        while (!(bytes[at] == 0 && bytes[at + 1] == 0)) {
            const std::size_t count = bytes[at + 1];
            const std::size_t literal = bits == 8 ? count : (count + 1) / 2;
            at += bytes[at] != 0 ? 2 : count == 2 ? 4 : 2 + (literal + 1) / 2 * 2;
        }
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2), 1200, 0);
        bmp::PutU32(bytes, bmp::InFile(bmp::kHeightField),
                    static_cast<std::uint32_t>(runs.height + 600));
        bmp::WriteFile(folder + "/" + name + ".bmp", bytes);
    }
    return 0;
}
