#pragma once

// Keys as the form sees them, whatever the toolkit: a virtual-key number, as the Windows
// keyboard names keys, and which of Shift, Ctrl and Alt are held.

#include <cstdint>

namespace tolmo {

using TKey = std::uint16_t;

inline constexpr TKey vkBack = 0x08;
inline constexpr TKey vkTab = 0x09;
inline constexpr TKey vkReturn = 0x0D;  // Enter, on the main keyboard and the keypad
inline constexpr TKey vkShift = 0x10;
inline constexpr TKey vkControl = 0x11;
inline constexpr TKey vkMenu = 0x12;  // Alt
inline constexpr TKey vkPause = 0x13;
inline constexpr TKey vkCapital = 0x14;  // Caps Lock
inline constexpr TKey vkEscape = 0x1B;
inline constexpr TKey vkSpace = 0x20;
inline constexpr TKey vkPrior = 0x21;  // Page Up
inline constexpr TKey vkNext = 0x22;   // Page Down
inline constexpr TKey vkEnd = 0x23;
inline constexpr TKey vkHome = 0x24;
inline constexpr TKey vkLeft = 0x25;
inline constexpr TKey vkUp = 0x26;
inline constexpr TKey vkRight = 0x27;
inline constexpr TKey vkDown = 0x28;
inline constexpr TKey vkInsert = 0x2D;
inline constexpr TKey vkDelete = 0x2E;
// The digits and the letters are their own upper-case characters: '0'..'9', 'A'..'Z'.
inline constexpr TKey vkLWin = 0x5B;
inline constexpr TKey vkApps = 0x5D;  // the context-menu key
inline constexpr TKey vkF1 = 0x70;
inline constexpr TKey vkF10 = 0x79;
inline constexpr TKey vkF24 = 0x87;
// A key the platform knows no number for; it still stops the animation.
inline constexpr TKey vkUnknown = 0xFF;

// The modifiers held while a key went down or up.
struct TShiftState {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;

    bool operator==(const TShiftState&) const = default;
};

// One key going down or up, as a platform hands it to the form. `Repeat` marks what the
// keyboard's auto-repeat sends while a key is held.
struct TKeyStroke {
    TKey Key = vkUnknown;
    TShiftState Shift;
    bool WentDown = true;  // the key went down; otherwise it came up
    bool Repeat = false;
};

}  // namespace tolmo
