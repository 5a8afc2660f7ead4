#pragma once

// Windows' own texts, for the code that talks to its API: the file source and the platform on
// Windows.

#ifdef _WIN32
#include <string>

namespace tolmo {

// Names are UTF-8 inside the program and UTF-16 for the system.
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
// The system's own text for an error code (FormatMessage), in UTF-8, without a line break.
std::string SystemErrorText(unsigned long error);

}  // namespace tolmo
#endif
