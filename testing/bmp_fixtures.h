#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/colour.h"
#include "bitmap/bitmap.h"
#include "bitmap/errors.h"
#include "testing/bmp_builder.h"

#ifdef _WIN32
#include "base/system_text.h"
#include "base/windows_api.h"
#endif

// Skips a test whose files reach beyond 2 GiB where the file system cannot read that far: the
// WebAssembly build's, run under Node.js.
#ifdef __EMSCRIPTEN__
#define TOLMO_SKIP_WHERE_FILES_END_AT_2_GIB() \
    GTEST_SKIP() << "this WebAssembly file system reads no further than 2 GiB"
#else
#define TOLMO_SKIP_WHERE_FILES_END_AT_2_GIB() static_cast<void>(0)
#endif

namespace tolmo::fixtures {

// A picture that uses `colours` in a pattern which differs from row to row and column to
// column, so that a flipped, shifted or misaligned decode shows.
inline bmp::TPicture Pattern(int width, int height, const std::vector<Colour>& colours) {
    bmp::TPicture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto i = static_cast<std::size_t>(x * 7 + y * 13 + x * y) % colours.size();
            picture.pixels.push_back(colours[i]);
        }
    }
    return picture;
}

// Colours whose channels are 0 or 255: exact at any channel width.
inline const std::vector<Colour> kCorners = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                             0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// `count` distinct colours with every channel in use.
inline std::vector<Colour> ManyColours(int count) {
    std::vector<Colour> colours;
    for (int i = 0; i < count; ++i) {
        const auto n = static_cast<Colour>(i);
        colours.push_back(ColourOf(static_cast<std::uint8_t>(n * 37 + 11),
                                   static_cast<std::uint8_t>(n * 91 + 3),
                                   static_cast<std::uint8_t>(n * 53 + n / 256)));
    }
    return colours;
}

// Whether every channel of `a` is within `tolerance` levels of the same channel of `b`.
inline bool ChannelsWithin(Colour a, Colour b, int tolerance) {
    auto within = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return within(RedOf(a), RedOf(b)) && within(GreenOf(a), GreenOf(b)) &&
           within(BlueOf(a), BlueOf(b));
}

// What loading `fileName` says: the error's text, or "loaded".
inline std::string LoadError(TBitmap& bitmap, const std::string& fileName) {
    try {
        bitmap.LoadFromFile(fileName);
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "loaded";
}

// A folder of its own for each test, removed afterwards.
class TTempDir {
  public:
    TTempDir() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("tolmo-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        }
        name += "-" + std::to_string(std::random_device{}());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

#ifdef _WIN32
// The system's full path for `name`, asked of it directly (GetFullPathNameW), in UTF-8.
inline std::string SystemFullPath(const std::string& name) {
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(WideFromUtf8(name).c_str(), 4096, full, nullptr);
    return Utf8FromWide(std::wstring(full, length));
}
#endif

// A texture far larger than the program keeps: 30000 x 30000 pixels, written as a sparse file
// of which only the top-left 128 x 128 pixels are written; returns those.
inline constexpr int kHugeSide = 30000;
inline bmp::TPicture WriteHugeTexture(const std::string& path) {
    bmp::TPicture topLeft = Pattern(128, 128, ManyColours(300));
    bmp::WriteSparse24(path, kHugeSide, kHugeSide, topLeft);
    return topLeft;
}

// The textures a START cannot load, and the text its error box shows for each, given the
// texture's path: missing, cut short, not a bitmap.
struct TBrokenTexture {
    const char* name;
    void (*spoil)(const std::string& texture);
    std::string (*text)(const std::string& texture);
};
inline void PrintTo(const TBrokenTexture& broken, std::ostream* out) { *out << broken.name; }
inline const std::vector<TBrokenTexture>& BrokenTextures() {
    static const std::vector<TBrokenTexture> textures = {
        {"Missing", [](const std::string& t) { std::filesystem::remove(t); },
         [](const std::string& t) {
             return "Cannot open file \"" + std::filesystem::path(t).lexically_normal().string() +
                    "\". No such file or directory.";
         }},
        {"CutShort",
         [](const std::string& t) {
             bmp::WriteFile(t, {'B', 'M', 1, 2, 3});
         },
         [](const std::string&) { return std::string("Stream read error."); }},
        {"NotABitmap",
         [](const std::string& t) {
             std::vector<std::uint8_t> bytes(300, 0);
             bytes[0] = 'G';
             bytes[1] = 'I';
             bmp::WriteFile(t, bytes);
         },
         [](const std::string&) { return std::string("Bitmap image is not valid."); }},
    };
    return textures;
}
// The test name of a case of BrokenTextures.
inline std::string BrokenTextureName(const ::testing::TestParamInfo<TBrokenTexture>& tested) {
    return tested.param.name;
}

}  // namespace tolmo::fixtures
