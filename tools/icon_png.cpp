/*
 * Turns a picture into PNG bytes in memory, wraps those as base64 text in a data: URI, and writes
 * finished bytes to disk. EncodePng hands libpng a vector to fill through AppendToVector, and
 * PngDataUri builds on its result. An empty result stands for failure and is passed on as such.
 */
#include "tools/icon_png.h"

#include <png.h>

#include <cstdio>

namespace tolmo {
namespace {

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::string Base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) n |= std::uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k) {
            // A group of b bytes yields b + 1 digits, then padding: the single byte 0x4D gives
            // "TQ==", since k = 2 needs a second byte and k = 3 a third.
            out += i + k <= bytes.size() ? kDigits[(n >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const TIconImage& image) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must be set before the writing calls
    // below; the partial output is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.side),
                 static_cast<png_uint_32>(image.side), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.side; ++y) {
        // PNG also stores straight alpha, top row first, so rows go out unconverted.
        png_write_row(png, &image.rgba[static_cast<std::size_t>(y) * image.side * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string PngDataUri(const TIconImage& image) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    return png.empty() ? std::string() : "data:image/png;base64," + Base64(png);
}

bool WriteIconFile(const std::filesystem::path& path, std::string_view bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // counts, because buffered bytes may only fail to reach the disk at that point.
    return std::fclose(file) == 0 && written;
}

}  // namespace tolmo
