// Conformance over the public BMP Suite, when a copy of it lies beside the checkout: every
// good file decodes to its reference picture, and no questionable or bad file does anything
// worse than fail with one of the reader's errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap/bmp_reader.h"
#include "bitmap/errors.h"
#include "testing/bmp_fixtures.h"
#include "tests/bmpsuite_references.h"

namespace tolmo {
namespace {

const std::filesystem::path kSuite = TOLMO_BMPSUITE_DIR;

struct TEntry {
    std::string group, path;
    std::vector<std::string> references;
};

std::vector<TEntry> Manifest() {
    std::vector<TEntry> entries;
    std::ifstream file(kSuite / "MANIFEST.tsv");
    std::string line;
    std::getline(file, line);  // column names
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
        if (fields.size() < 10) continue;
        TEntry entry{fields[0], fields[1], {}};
        std::stringstream references(fields[9]);
        for (std::string ref; std::getline(references, ref, ';');) {
            if (ref != "-") entry.references.push_back(ref);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

#ifdef TOLMO_HAVE_PNG
std::optional<TRgba> ReadReference(const std::string& reference) {
    return ReadPng(kSuite / reference);
}
#else
// Where there is no PNG reader (the Windows build), the references are read as the host
// converted them beforehand (tolmo_bmpsuite_refs): TOLMO_BMPSUITE_REFS names the folder.
std::optional<TRgba> ReadReference(const std::string& reference) {
    const char* folder = std::getenv("TOLMO_BMPSUITE_REFS");
    if (folder == nullptr) return std::nullopt;
    return ReadRgba(ReadFile(std::filesystem::path(folder) / (reference + ".rgba")));
}
#endif

// Compares colours where the reference is opaque; where it is fully transparent only the
// alpha would count, and the reader has none.
std::string Mismatch(const TDecodedBmp& image, const TRgba& ref, int tolerance) {
    if (image.keptWidth != ref.width || image.keptHeight != ref.height) {
        return "size " + std::to_string(image.keptWidth) + " x " +
               std::to_string(image.keptHeight) + ", reference " + std::to_string(ref.width) +
               " x " + std::to_string(ref.height);
    }
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            const std::uint8_t* p = &ref.rgba[static_cast<std::size_t>(y * ref.width + x) * 4];
            if (p[3] != 255) continue;
            const Colour expected = ColourOf(p[0], p[1], p[2]);
            const Colour got = image.pixels[static_cast<std::size_t>(y * ref.width + x)];
            if (!fixtures::ChannelsWithin(got, expected, tolerance)) {
                std::ostringstream what;
                what << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", reference "
                     << expected;
                return what.str();
            }
        }
    }
    return "";
}

// Questionable files made from 8-bit pictures with channels wider than 8 bits: rounding
// v * 255 / (2^n - 1) gives back the original only to within one level (1690 of 2047 is
// 210.53, where the picture had 210).
int Tolerance(const TEntry& entry) { return entry.path == "q/rgb32-111110.bmp" ? 1 : 0; }

// Decodes the file; returns the reason it failed to match, or "" when it matched one of its
// references (or failed with one of the reader's own errors, where `mayFail`).
std::string Check(const TEntry& entry, bool mayFail) {
    const std::vector<std::uint8_t> bytes = ReadFile(kSuite / entry.path);
    const TMemorySource source(bytes);
    TDecodedBmp image;
    try {
        image = DecodeBmp(source, 128, 128);
    } catch (const EPlatformError& error) {
        const std::string message = error.what();
        if (message != kStreamReadError && message != kInvalidBitmap) return "threw " + message;
        return mayFail ? "" : "threw " + message;
    }
    if (entry.references.empty()) return "";
    std::string reasons;
    for (const std::string& reference : entry.references) {
        const std::optional<TRgba> ref = ReadReference(reference);
        if (!ref) return "cannot read " + reference;
        const std::string mismatch = Mismatch(image, *ref, Tolerance(entry));
        if (mismatch.empty()) return "";
        reasons += reference + ": " + mismatch + "; ";
    }
    return reasons;
}

// Questionable files that decode but look other than their reference, and why that is right.
const std::set<std::string> kDecodedDifferently = {
    // The profile in this file swaps red and green back; colour profiles are not applied.
    "q/rgb24prof2.bmp",
};

class BmpSuite : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSuite / "MANIFEST.tsv")) {
            GTEST_SKIP() << "no BMP Suite at " << kSuite
                         << ": the public BMP conformance suite (BMP Suite 2.8, "
                            "https://entropymine.com/jason/bmpsuite/), its files in g/, q/ and "
                            "b/ and its reference PNGs in ref/, listed in MANIFEST.tsv; put it "
                            "there, or name its folder in TOLMO_BMPSUITE_DIR";
        }
#ifndef TOLMO_HAVE_PNG
        if (std::getenv("TOLMO_BMPSUITE_REFS") == nullptr) {
            GTEST_SKIP() << "no converted references (TOLMO_BMPSUITE_REFS)";
        }
#endif
    }
};

TEST_F(BmpSuite, GoodFilesMatchTheirReferences) {
    int checked = 0;
    for (const TEntry& entry : Manifest()) {
        if (entry.group != "g") continue;
        EXPECT_EQ(Check(entry, false), "") << entry.path;
        ++checked;
    }
    EXPECT_EQ(checked, 27);
}

TEST_F(BmpSuite, QuestionableFilesDecodeAsTheirReferencesOrFailCleanly) {
    for (const TEntry& entry : Manifest()) {
        if (entry.group != "q" || kDecodedDifferently.contains(entry.path)) continue;
        EXPECT_EQ(Check(entry, true), "") << entry.path;
    }
}

TEST_F(BmpSuite, BadFilesFailCleanly) {
    for (const TEntry& entry : Manifest()) {
        if (entry.group != "b") continue;
        TEntry unchecked = entry;
        unchecked.references.clear();  // a bad file need not look like anything
        EXPECT_EQ(Check(unchecked, true), "") << entry.path;
    }
}

}  // namespace
}  // namespace tolmo
