#pragma once

// The BMP Suite's reference pictures as RGBA: read from their PNG files where libpng is at
// hand, and written to and read from a plain form for builds that have no PNG reader.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef TOLMO_HAVE_PNG
#include <png.h>
#endif

namespace tolmo {

struct TRgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

#ifdef TOLMO_HAVE_PNG
// Reads a reference at its own depth: palettes, grey and tRNS colour keys are expanded to
// RGBA, and 16-bit samples are rounded to 8 bits, with no gamma or colour conversion.
inline std::optional<TRgba> ReadPng(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    TRgba out;
    std::vector<png_byte> raw;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return std::nullopt;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    const bool wide = png_get_bit_depth(png, info) == 16;
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    raw.resize(rowBytes * static_cast<std::size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        rows.push_back(&raw[rowBytes * static_cast<std::size_t>(y)]);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);

    const std::size_t samples = static_cast<std::size_t>(out.width * out.height) * 4;
    for (std::size_t i = 0; i < samples; ++i) {
        if (!wide) {
            out.rgba.push_back(raw[i]);
        } else {
            const unsigned v = raw[2 * i] << 8 | raw[2 * i + 1];  // big-endian
            out.rgba.push_back(static_cast<std::uint8_t>((v * 255 + 32767) / 65535));
        }
    }
    return out;
}

#endif

// The plain form: "width height\n", then the RGBA bytes, top row first.
inline std::vector<std::uint8_t> WriteRgba(const TRgba& picture) {
    const std::string head =
        std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), picture.rgba.begin(), picture.rgba.end());
    return bytes;
}

inline std::optional<TRgba> ReadRgba(const std::vector<std::uint8_t>& bytes) {
    TRgba picture;
    const auto newline = std::find(bytes.begin(), bytes.end(), '\n');
    if (newline == bytes.end()) return std::nullopt;
    if (std::sscanf(std::string(bytes.begin(), newline).c_str(), "%d %d", &picture.width,
                    &picture.height) != 2) {
        return std::nullopt;
    }
    picture.rgba.assign(newline + 1, bytes.end());
    if (picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return std::nullopt;
    }
    return picture;
}

}  // namespace tolmo
