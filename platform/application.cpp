// What every platform's application object does alike; the rest is in the platform's folder.

#include "platform/application.h"

namespace tolmo {

TApplication* Application = nullptr;

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::HandleException(const std::exception& error) {
    ShowErrorBox(WithClosingFullStop(error.what()));
}

std::string TitleFromProgramPath(std::string_view programPath) {
#ifdef _WIN32
    constexpr std::string_view kSeparators = "/\\";
#else
    constexpr std::string_view kSeparators = "/";
#endif
    const std::size_t folderEnd = programPath.find_last_of(kSeparators);
    std::string_view name =
        folderEnd == std::string_view::npos ? programPath : programPath.substr(folderEnd + 1);
    name = name.substr(0, name.find('.'));  // the whole name when there is none
    if (name.empty()) return {};
    // The first character, whole, however many bytes it takes in UTF-8.
    std::size_t first = 1;
    while (first < name.size() && (static_cast<unsigned char>(name[first]) & 0xC0) == 0x80) {
        ++first;
    }
    return std::string(name.substr(0, first)) + LowerCase(name.substr(first));
}

std::string WithClosingFullStop(std::string message) {
    // In UTF-8 every byte of a character beyond ASCII sorts after the full stop, as the
    // character does.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    return message;
}

}  // namespace tolmo
