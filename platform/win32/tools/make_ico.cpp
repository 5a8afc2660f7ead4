// Writes the program's icon (tools/icon_picture.h) as a Windows icon file holding each size
// given: 32-bit pictures with their alpha, and the 256-pixel one as PNG, as Windows stores
// its large icons:
//   tolmo_make_ico FILE SIZE...

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/icon_picture.h"
#include "tools/icon_png.h"

namespace {

using namespace tolmo;

void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One picture of the file: a bitmap header of twice the height (the colours, then the mask),
// the colours bottom row first in BGRA, then the mask, set where the picture is clear.
std::string Entry(const TIconImage& image) {
    const auto side = static_cast<std::uint32_t>(image.side);
    const std::uint32_t maskRowBytes = (side + 31) / 32 * 4;
    std::string out;
    Put32(out, 40);
    Put32(out, side);
    Put32(out, 2 * side);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, 0);   // no compression
    Put32(out, side * side * 4 + maskRowBytes * side);
    for (int unused = 0; unused < 4; ++unused) Put32(out, 0);
    for (std::uint32_t y = side; y-- > 0;) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint8_t* p = &image.rgba[(y * side + x) * 4];
            for (const int channel : {2, 1, 0, 3}) out += static_cast<char>(p[channel]);
        }
    }
    for (std::uint32_t y = side; y-- > 0;) {
        std::string row(maskRowBytes, '\0');
        for (std::uint32_t x = 0; x < side; ++x) {
            if (image.rgba[(y * side + x) * 4 + 3] == 0)
                row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
        out += row;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SIZE...\n", argv[0]);
        return 2;
    }
    const TIconImage icon = DrawIcon();
    std::vector<std::string> entries;
    std::vector<int> sides;
    for (int arg = 2; arg < argc; ++arg) {
        const int side = std::atoi(argv[arg]);
        if (side <= 0 || side > 256) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[arg]);
            return 2;
        }
        sides.push_back(side);
        const TIconImage picture = Resize(icon, side);
        if (side == 256) {
            const std::vector<std::uint8_t> png = EncodePng(picture);
            if (png.empty()) {
                std::fprintf(stderr, "cannot encode the 256-pixel picture\n");
                return 1;
            }
            entries.emplace_back(png.begin(), png.end());
        } else {
            entries.push_back(Entry(picture));
        }
    }
    std::string file;
    Put16(file, 0);
    Put16(file, 1);  // an icon, not a cursor
    Put16(file, static_cast<unsigned>(entries.size()));
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        file += static_cast<char>(sides[i] & 0xFF);  // 256 is written as 0
        file += static_cast<char>(sides[i] & 0xFF);
        file += '\0';  // no palette
        file += '\0';
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<std::uint32_t>(entries[i].size()));
        Put32(file, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const std::string& entry : entries) file += entry;
    if (!WriteIconFile(argv[1], file)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
