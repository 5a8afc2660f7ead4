// Draws the program's icon with its own effect: a dome lit by the light spot, the rising side
// catching the light and the falling side black, inside the spot's round edge. Writes the
// hicolor theme's PNG sizes and a scalable SVG:
//   tolmo_make_icon FOLDER NAME  ->  FOLDER/hicolor/<N>x<N>/apps/NAME.png,
//   .../scalable/apps/NAME.svg

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effect/shading.h"
#include "effect/tables.h"

namespace {

using namespace tolmo;

// Straight RGBA, top row first.
struct TImage {
    // Pixels along one edge; the picture is square, so rgba holds side * side * 4 bytes and pixel
    // (x, y) starts at (y * side + x) * 4.
    int side = 0;
    std::vector<std::uint8_t> rgba;
};

// One frame of the effect over a dome, the light a little up and to the left of the middle.
TImage DrawFrame() {
    // The dome is a half ellipsoid centred on (60, 60) with radius 38: 110 high in the middle, 0
    // from the rim outwards. HeightMap is shared with the effect and indexed by x first, whereas
    // the frame and the image run row by row.
    for (int x = 0; x < kMapSize; ++x) {
        for (int y = 0; y < kMapSize; ++y) {
            const double r = std::hypot(x - 60.0, y - 60.0) / 38.0;
            const double h = r < 1 ? 110.0 * std::sqrt(1 - r * r) : 0.0;
            HeightMap[x][y] = static_cast<std::uint8_t>(std::lround(h));
        }
    }
    BuildLightMap();
    BuildOffsetTable();
    TReliefSlopes slopes;
    slopes.Prepare();
    std::array<std::uint8_t, kFrameBytes> frame{};
    ShadeFrame(frame, slopes, TLightState{70, 70, 5, 3});

    TImage image{kMapSize, {}};
    for (int y = 0; y < kMapSize; ++y) {
        for (int x = 0; x < kMapSize; ++x) {
            // The frame has three bytes per pixel, and the first alone serves as the grey.
            const int grey = frame[(static_cast<std::size_t>(y) * kMapSize + x) * 3];  // 0..63
            // Inside the spot's disc: the grey brightened and warmed; outside it: clear.
            const double edge = std::hypot(x - 63.5, y - 63.5);
            // 63.5 is the midpoint of columns 0 to 127, which keeps the disc symmetric; in the
            // middle rows it covers x = 2 to 125.
            const bool inside = edge < 62 && x > 0 && y > 0 && x < 127 && y < 127;
            // Grey 0 becomes 40, so shadows stay a dark brown (40, 34, 25); grey 63 becomes 254.2,
            // giving (254, 219, 158).
            const double v = std::min(255.0, 40.0 + grey * 3.4);
            for (const double channel : {v, v * 0.86, v * 0.62}) {
                image.rgba.push_back(static_cast<std::uint8_t>(std::lround(channel)));
            }
            // Clear pixels keep their colour bytes, so later averaging has to weight colour by
            // alpha.
            image.rgba.push_back(inside ? 255 : 0);
        }
    }
    return image;
}

// The frame at `side` pixels: each pixel repeated for larger sizes, areas averaged (with
// their coverage) for smaller ones.
TImage Resize(const TImage& from, int side) {
    TImage to{side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side) * 4)};
    const double scale = static_cast<double>(from.side) / side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int x0 = static_cast<int>(x * scale), y0 = static_cast<int>(y * scale);
            // At least one source pixel is always taken. From 128 to 48 the scale is 2.67, and x =
            // 1 covers columns 2 to 4; from 128 to 256 it is 0.5, and x = 2 would get an empty
            // range without the max.
            const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * scale));
            const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * scale));
            std::array<double, 4> sum{};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint8_t* p =
                        &from.rgba[(static_cast<std::size_t>(sy) * from.side + sx) * 4];
                    // Colour is summed in proportion to its opacity, which keeps the hidden colour
                    // of clear pixels from tinting the disc's edge.
                    const double alpha = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * alpha;
                    sum[3] += alpha;
                }
            }
            const double count = (x1 - x0) * (y1 - y0);
            std::uint8_t* q = &to.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha restores straight colour. One opaque pixel of 200
                // among three clear ones gives colour 200 with alpha 64, not a darkened 50. A
                // wholly clear block has no alpha to divide by and becomes 0.
                q[c] = static_cast<std::uint8_t>(sum[3] > 0 ? std::lround(sum[c] / sum[3]) : 0);
            }
            q[3] = static_cast<std::uint8_t>(std::lround(255.0 * sum[3] / count));
        }
    }
    return to;
}

// libpng calls this repeatedly with successive pieces of the file; the io pointer is the vector
// that EncodePng registered.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> EncodePng(const TImage& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Without an error handler of its own, libpng reports failure by jumping back here, so this
    // must precede the calls that write. The structs are freed and the partial output is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    // Eight-bit RGBA without interlacing matches the layout of TImage, so rows can be passed on
    // unconverted.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.side),
                 static_cast<png_uint_32>(image.side), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.side; ++y) {
        png_write_row(png, &image.rgba[static_cast<std::size_t>(y) * image.side * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Each group of three bytes fills 24 bits, read out as four 6-bit digits from the top.
std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            // A short last group is padded: one leftover byte, 0x4D, gives two digits and two
            // signs, "TQ==", and two leftover bytes give three digits and one sign.
            out += i + k <= bytes.size() ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test so that the file is closed even after a short write;
    // buffered data may also fail only at this point.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER NAME SIZE...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor";
    const std::string name = argv[2];
    // Drawn once; every size is resampled from this same frame, not from an earlier result.
    const TImage frame = DrawFrame();
    for (int arg = 3; arg < argc; ++arg) {
        const int side = std::atoi(argv[arg]);
        // atoi gives 0 for text that doesn't start with a number, so this catches words as well as
        // zero and negatives. Sizes are handled in turn, so files for earlier arguments are
        // already written by then.
        if (side <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[arg]);
            return 2;
        }
        const std::vector<std::uint8_t> png = EncodePng(Resize(frame, side));
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        if (png.empty() || !WriteFile(folder / size / "apps" / (name + ".png"),
                                      std::string(png.begin(), png.end()))) {
            std::fprintf(stderr, "cannot write the %s icon\n", size.c_str());
            return 1;
        }
    }
    // The scalable icon: the largest picture, inside a document that scales it smoothly.
    const std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <title>Tolmo</title>\n"
        "  <image width=\"256\" height=\"256\" href=\"data:image/png;base64," +
        Base64(EncodePng(Resize(frame, 256))) + "\"/>\n</svg>\n";
    // Written after all the PNG sizes, whichever were asked for.
    if (!WriteFile(folder / "scalable" / "apps" / (name + ".svg"), svg)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
