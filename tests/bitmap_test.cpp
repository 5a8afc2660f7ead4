/*
 * Checks how TBitmap loads files and how it stores, resizes and reads pixels. The loading tests
 * write their files into a TTempDir, load them and compare sizes, pixels or the error text that
 * LoadError returns. One test puts a finder in front of the file system through TFileSource, a
 * setting shared by the whole process, and takes it out again before its checks.
 */
#include "bitmap/bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bitmap/byte_source.h"
#include "bitmap/errors.h"
#include "testing/bmp_fixtures.h"

namespace tolmo {
namespace {

using fixtures::kHugeSide;
using fixtures::LoadError;
using fixtures::ManyColours;
using fixtures::Pattern;
using fixtures::TTempDir;
using fixtures::WriteHugeTexture;

// Starts from 3 x 3, so that a size of 0 shows the load replaced the old image rather than skipped
// it.
TEST(LoadFromFile, AnEmptyFileGivesAnEmptyImage) {
    TTempDir dir;
    bmp::WriteFile(dir.File("empty.bmp"), {});
    TBitmap bitmap(3, 3);
    bitmap.LoadFromFile(dir.File("empty.bmp"));
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.Pixel(0, 0), kInvalidColour);
}

// Three bytes end inside the 14-byte file header, so the read fails. The pixel set beforehand
// makes a cleared image differ from the copy.
TEST(LoadFromFile, AFailedLoadLeavesTheImageAsItWas) {
    TTempDir dir;
    bmp::WriteFile(dir.File("bad.bmp"), {'B', 'M', 0});
    TBitmap bitmap(2, 2);
    bitmap.SetPixel(1, 1, 0x123456);
    const TBitmap before = bitmap;
    EXPECT_EQ(LoadError(bitmap, dir.File("bad.bmp")), kStreamReadError);
    EXPECT_EQ(bitmap, before);
}

// The pixels take 30000 x 30000 x 3 = 2,700,000,000 bytes, beyond 2 GiB. Column 128 is inside
// Width() but past the kept part, and reads as invalid just as a column outside the image does.
TEST(LoadFromFile, AHugeTextureKeepsItsSizeButOnlyItsTopLeftPixels) {
    TOLMO_SKIP_WHERE_FILES_END_AT_2_GIB();
    TTempDir dir;
    const bmp::TPicture topLeft = WriteHugeTexture(dir.File("huge.bmp"));
    TBitmap bitmap;
    bitmap.LoadFromFile(dir.File("huge.bmp"));
    EXPECT_EQ(bitmap.Width(), kHugeSide);
    EXPECT_EQ(bitmap.Height(), kHugeSide);
    EXPECT_EQ(bitmap.KeptWidth(), 128);
    EXPECT_EQ(bitmap.KeptHeight(), 128);
    EXPECT_EQ(bitmap.Pixel(127, 127), topLeft.At(127, 127));
    EXPECT_EQ(bitmap.Pixel(128, 0), kInvalidColour);
    EXPECT_EQ(bitmap.Pixel(kHugeSide, 0), kInvalidColour);
}

// A file the platform holds, as the page holds the files it is given in the browser.
class THeldFile final : public TFileSource {
  public:
    std::uint64_t Size() const override { return Bytes().size(); }
    void Read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        TMemorySource(Bytes()).Read(offset, out);
    }
    bool StillAsOpened() const override { return true; }
    [[noreturn]] void ThrowBeingWritten() const override { throw EPlatformError(kStreamReadError); }

    static const bmp::TPicture& Picture() {
        static const auto picture = Pattern(2, 1, {0x112233, 0x445566});
        return picture;
    }
    // Built once, on first use, so the size and the reads of every THeldFile refer to the same
    // bytes.
    static const std::vector<std::uint8_t>& Bytes() {
        static const auto bytes = bmp::Build(Picture());
        return bytes;
    }
};

// A null result leaves the name to the file system.
std::unique_ptr<TFileSource> HeldFiles(const std::string& fileName) {
    if (fileName != "held.bmp") return nullptr;
    return std::make_unique<THeldFile>();
}

TEST(LoadFromFile, ANameThePlatformHoldsLeadsToItsFileAndEveryOtherToTheSystems) {
    TTempDir dir;
    TFileSource::SetPlatformFileFinder(HeldFiles);
    const bmp::TPicture disk = Pattern(1, 1, {0x778899});
    bmp::WriteFile(dir.File("on_disk.bmp"), bmp::Build(disk));
    TBitmap held;
    TBitmap onDisk;
    held.LoadFromFile("held.bmp");
    onDisk.LoadFromFile(dir.File("on_disk.bmp"));
    const std::string missing = LoadError(onDisk, dir.File("held.bmp"));
    TFileSource::SetPlatformFileFinder(nullptr);

    EXPECT_EQ(held.Width(), 2);
    // Pattern picks colour 7 % 2 = 1 for x = 1, so this is 0x445566.
    EXPECT_EQ(held.Pixel(1, 0), THeldFile::Picture().At(1, 0));
    EXPECT_EQ(onDisk.Pixel(0, 0), disk.At(0, 0));
    // The platform's name is the name alone: the same name in a folder is the system's file.
    EXPECT_NE(missing.find("Cannot open file"), std::string::npos) << missing;
}

// Column 2 is cut before it comes back, so (2, 1) must read white and not the 0x040506 once stored
// there.
TEST(TBitmap, ResizingKeepsTheTopLeftAndFillsWithWhite) {
    TBitmap bitmap(3, 2);
    bitmap.SetPixel(0, 0, 0x010203);
    bitmap.SetPixel(2, 1, 0x040506);
    bitmap.SetWidth(2);   // cuts column 2
    bitmap.SetHeight(3);  // adds a white row
    bitmap.SetWidth(3);   // adds a white column
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x010203u);
    EXPECT_EQ(bitmap.Pixel(2, 1), 0xFFFFFFu);
    EXPECT_EQ(bitmap.Pixel(1, 2), 0xFFFFFFu);
    const TBitmap before = bitmap;
    // Setting the width it already has must change nothing.
    bitmap.SetWidth(3);
    EXPECT_EQ(bitmap, before);
}

TEST(TBitmap, StoresColoursExactlyAndReadsInvalidOutside) {
    TBitmap bitmap(4, 4);
    for (const Colour c : {0x000000u, 0x3F3F3Fu, 0xFF0000u, 0x0000FFu, 0x123456u}) {
        bitmap.SetPixel(3, 2, c);
        EXPECT_EQ(bitmap.Pixel(3, 2), c);
    }
    bitmap.SetPixel(4, 0, 0);  // outside: ignored
    bitmap.SetPixel(-1, 0, 0);
    // One step past each of the four edges.
    for (const auto& [x, y] :
         {std::pair{-1, 0}, std::pair{4, 0}, std::pair{0, -1}, std::pair{0, 4}}) {
        EXPECT_EQ(bitmap.Pixel(x, y), kInvalidColour);
    }
}

}  // namespace
}  // namespace tolmo
