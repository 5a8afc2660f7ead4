// The browser's keys as the form's: KeyboardEvent.code, or .key where there is no code, and
// which of them the page must not act on by itself.

#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

struct TCodeCase {
    const char* code;
    const char* key;
    TKey expected;
};

TEST(WebKeys, CodesAndKeysGiveTheFormsNumbers) {
    const TCodeCase cases[] = {
        {"KeyA", "a", 'A'},
        {"KeyZ", "Z", 'Z'},
        {"KeyQ", "a", 'Q'},  // the key's place, whatever the layout writes there
        {"Digit0", "0", '0'},
        {"Digit9", "(", '9'},
        {"Enter", "Enter", vkReturn},
        {"NumpadEnter", "Enter", vkReturn},
        {"Tab", "Tab", vkTab},
        {"Space", " ", vkSpace},
        {"Escape", "Escape", vkEscape},
        {"ArrowLeft", "ArrowLeft", vkLeft},
        {"ArrowDown", "ArrowDown", vkDown},
        {"ShiftRight", "Shift", vkShift},
        {"ControlLeft", "Control", vkControl},
        {"AltRight", "AltGraph", vkMenu},
        {"MetaLeft", "Meta", vkLWin},
        {"ContextMenu", "ContextMenu", vkApps},
        {"F1", "F1", vkF1},
        {"F10", "F10", vkF10},
        {"F24", "F24", vkF24},
        {"F25", "F25", vkUnknown},
        {"F0", "F0", vkUnknown},
        {"Fn", "Fn", vkUnknown},
        {"KeyAB", "x", vkUnknown},
        {"Digit", "1", vkUnknown},
        {"IntlBackslash", "\\", vkUnknown},
        // No code, as some input methods send: the key says it.
        {"", "q", 'Q'},
        {"", "7", '7'},
        {"", "Enter", vkReturn},
        {"", " ", vkSpace},
        {"", "\xC3\xA9", vkUnknown},
        {"", "", vkUnknown},
    };
    for (const TCodeCase& c : cases) {
        EXPECT_EQ(KeyFromCode(c.code, c.key), c.expected) << c.code << " / " << c.key;
    }
}

TEST(WebKeys, ThePageActsOnNoneOfTheFormsOwnKeys) {
    struct TPageCase {
        TKey key;
        TShiftState shift;
        bool pageKey;
    };
    const TPageCase cases[] = {
        {vkTab, {}, true},
        {vkTab, {.Shift = true}, true},
        {vkReturn, {}, true},
        {vkReturn, {.Shift = true}, true},
        {vkSpace, {}, true},
        {vkLeft, {}, true},
        {vkDown, {.Ctrl = true}, true},
        {vkPrior, {}, true},
        {vkHome, {}, true},
        {vkLeft, {.Alt = true}, false},   // Back
        {vkRight, {.Alt = true}, false},  // Forward
        {vkEscape, {}, false},
        {'A', {}, false},
        {vkF1 + 4, {}, false},
        {vkShift, {.Shift = true}, false},
    };
    for (const TPageCase& c : cases) {
        for (const bool down : {true, false}) {
            const TKeyStroke stroke{c.key, c.shift, down, false};
            EXPECT_EQ(IsPageKey(stroke), c.pageKey) << "key " << c.key << (down ? " down" : " up");
        }
    }
}

}  // namespace
}  // namespace tolmo
