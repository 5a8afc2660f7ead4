#include <array>

#include "platform/web/web_keys.h"

namespace tolmo {
namespace {

struct TNamedKey {
    std::string_view name;
    TKey key;
};

// The codes of the keys beyond the letters, the digits and F1 to F24. A key's code and its
// key name are the same for all of these but the modifiers, which have a left and a right
// code, and Space, whose key is " ".
constexpr std::array<TNamedKey, 32> kNamedKeys{{
    {"Backspace", vkBack},
    {"Tab", vkTab},
    {"Enter", vkReturn},
    {"NumpadEnter", vkReturn},
    {"ShiftLeft", vkShift},
    {"ShiftRight", vkShift},
    {"Shift", vkShift},
    {"ControlLeft", vkControl},
    {"ControlRight", vkControl},
    {"Control", vkControl},
    {"AltLeft", vkMenu},
    {"AltRight", vkMenu},
    {"Alt", vkMenu},
    {"Pause", vkPause},
    {"CapsLock", vkCapital},
    {"Escape", vkEscape},
    {"Space", vkSpace},
    {" ", vkSpace},
    {"PageUp", vkPrior},
    {"PageDown", vkNext},
    {"End", vkEnd},
    {"Home", vkHome},
    {"ArrowLeft", vkLeft},
    {"ArrowUp", vkUp},
    {"ArrowRight", vkRight},
    {"ArrowDown", vkDown},
    {"Insert", vkInsert},
    {"Delete", vkDelete},
    {"MetaLeft", vkLWin},
    {"MetaRight", vkLWin},
    {"Meta", vkLWin},
    {"ContextMenu", vkApps},
}};

TKey Named(std::string_view name) {
    for (const TNamedKey& named : kNamedKeys) {
        if (named.name == name) return named.key;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && name[1] >= '1' &&
        name[1] <= '9') {
        int number = name[1] - '0';
        if (name.size() == 3) {
            if (name[2] < '0' || name[2] > '9') return vkUnknown;
            number = number * 10 + (name[2] - '0');
        }
        if (number <= 24) return static_cast<TKey>(vkF1 + number - 1);
    }
    return vkUnknown;
}

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
TKey Character(char c) { return static_cast<TKey>(static_cast<unsigned char>(c)); }

}  // namespace

TKey KeyFromCode(std::string_view code, std::string_view key) {
    // "KeyA" to "KeyZ" and "Digit0" to "Digit9": the letters and digits are their own
    // characters.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && IsLetter(code[3]))
        return Character(code[3]);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && IsDigit(code[5]))
        return Character(code[5]);
    if (!code.empty()) return Named(code);
    if (key.size() == 1) {
        const char c =
            key[0] >= 'a' && key[0] <= 'z' ? static_cast<char>(key[0] - 'a' + 'A') : key[0];
        if (IsLetter(c) || IsDigit(c)) return Character(c);
    }
    return Named(key);
}

bool IsPageKey(const TKeyStroke& stroke) {
    switch (stroke.Key) {
        case vkTab:
        case vkReturn:
        case vkSpace:
        case vkPrior:
        case vkNext:
        case vkEnd:
        case vkHome:
            return true;
        case vkLeft:
        case vkRight:
        case vkUp:
        case vkDown:
            return !stroke.Shift.Alt;
        default:
            return false;
    }
}

}  // namespace tolmo
