// Opening the texture on Windows: full paths in the system's form, the system's own reason
// texts, non-ASCII names, and the share mode that lets others read the texture but not
// write it while it is open.

#include <gtest/gtest.h>

#include <string>

#include "base/system_text.h"
#include "base/windows_api.h"
#include "bitmap/bitmap.h"
#include "bitmap/byte_source.h"
#include "testing/bmp_fixtures.h"

namespace tolmo {
namespace {

using fixtures::LoadError;
using fixtures::ManyColours;
using fixtures::Pattern;
using fixtures::SystemFullPath;
using fixtures::TTempDir;

// The temporary folder as the system names it, in UTF-8.
std::string Folder(const TTempDir& dir) { return Utf8FromWide(dir.Path().wstring()); }

// What the system says when `name` is opened for reading: its own text for the error.
std::string SystemReasonFor(const std::string& name) {
    HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    wchar_t text[1024];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, 1024, nullptr);
    std::wstring reason(text, length);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n')) {
        reason.pop_back();
    }
    return Utf8FromWide(reason);
}

void WriteWide(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::string CannotOpen(const std::string& name) {
    return "Cannot open file \"" + SystemFullPath(name) + "\". " + SystemReasonFor(name);
}

TEST(LoadFromFileOnWindows, NamesTheFullPathAndTheSystemsReason) {
    TTempDir dir;
    const std::string folder = Folder(dir);
    CreateDirectoryW(WideFromUtf8(folder + "\\folder.bmp").c_str(), nullptr);
    const std::string tooLong = folder + "\\" + std::string(300, 'x') + ".bmp";
    for (const std::string& name : {folder + "\\missing.bmp", folder + "\\folder.bmp", tooLong,
                                    folder + "/sub/../missing.bmp"}) {
        TBitmap bitmap;
        const std::string error = LoadError(bitmap, name);
        EXPECT_EQ(error, CannotOpen(name));
        EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << "a line break in: " << error;
        EXPECT_NE(error.back(), ' ');
    }
    // The system's form: drive, backslashes, no dot-dot.
    const std::string full = SystemFullPath(folder + "/sub/../missing.bmp");
    EXPECT_EQ(full, folder + "\\missing.bmp");
}

TEST(LoadFromFileOnWindows, ARelativeNameIsReportedWithItsFullPath) {
    TTempDir dir;
    SetCurrentDirectoryW(dir.Path().wstring().c_str());
    TBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, "t128_1.bmp"), CannotOpen(Folder(dir) + "\\t128_1.bmp"));
}

// Names are UTF-8 inside the program: a non-ASCII name opens, and is named right when it
// cannot be.
TEST(LoadFromFileOnWindows, NonAsciiNamesRoundTrip) {
    TTempDir dir;
    const std::string name = Folder(dir) + "\\r\xC3\xA9lief-\xE5\x9C\xB0\xE5\x9B\xBE.bmp";
    const bmp::TPicture picture = Pattern(3, 2, ManyColours(6));
    WriteWide(name, bmp::Build(picture));
    TBitmap bitmap;
    EXPECT_EQ(LoadError(bitmap, name), "loaded");
    EXPECT_EQ(bitmap.Pixel(2, 1), picture.At(2, 1));
    EXPECT_EQ(Utf8FromWide(WideFromUtf8(name)), name);

    const std::string missing = Folder(dir) + "\\\xC3\xBC" + "ber.bmp";
    EXPECT_EQ(LoadError(bitmap, missing), CannotOpen(missing));
}

// A texture that another handle may write is not opened, and one being read cannot be
// opened for writing; reading it alongside is allowed.
TEST(LoadFromFileOnWindows, LetsOthersReadButNotWrite) {
    TTempDir dir;
    const std::string name = Folder(dir) + "\\t128_1.bmp";
    WriteWide(name, bmp::Build(Pattern(4, 4, ManyColours(5))));
    const std::wstring wide = WideFromUtf8(name);

    HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    TBitmap bitmap;
    const std::string whileWritten = LoadError(bitmap, name);
    const std::string expected = CannotOpen(name);
    CloseHandle(writer);
    EXPECT_EQ(whileWritten, expected);
    EXPECT_NE(expected.find(SystemErrorText(ERROR_SHARING_VIOLATION)), std::string::npos);

    const auto source = TFileSource::Open(name);
    HANDLE second = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
    EXPECT_EQ(second, INVALID_HANDLE_VALUE) << "opened for writing while being read";
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));

    HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "another reader was kept out";
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
}

}  // namespace
}  // namespace tolmo
