/*
 * Converts text between the program's UTF-8 and the system's UTF-16, and turns a system error code
 * into readable UTF-8. Each conversion asks the API for the length first and then fills a string
 * of that size; error texts pass through the second one.
 */
#include "base/system_text.h"

#include "base/windows_api.h"

namespace tolmo {

// Names are UTF-8 inside the program and UTF-16 for the system.
std::wstring WideFromUtf8(const std::string& utf8) {
    // The API rejects a length of zero, so empty text never reaches it.
    if (utf8.empty()) return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

std::string SystemErrorText(unsigned long error) {
    wchar_t* text = nullptr;
    // With the ALLOCATE_BUFFER flag the system allocates the text and stores its address in
    // `text`, hence the cast; the copy below is taken before LocalFree releases it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    // The system ends its texts with a line break, which the message box must not show.
    while (!reason.empty() &&
           (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ')) {
        reason.pop_back();
    }
    // A code the system has no text for still gives a message: 12345 would read "Error 12345".
    if (reason.empty()) return "Error " + std::to_string(error);
    return Utf8FromWide(reason);
}

}  // namespace tolmo
