#pragma once

// Keys in the browser: a KeyboardEvent's code, or its key where it has no code, as the
// virtual-key numbers the form knows, and which keys the browser acts on by itself.

#include <string_view>

#include "platform/keys.h"

namespace tolmo {

// The key that `code` (KeyboardEvent.code, the key's place on the keyboard) names; where the
// event has no code, as some input methods and on-screen keyboards send, `key` (the
// character or the key's name) says it. vkUnknown for a key with no number here.
TKey KeyFromCode(std::string_view code, std::string_view key);

// Whether the browser would act on the page for this key by itself: move the focus (Tab),
// press the focused button (Enter and Space) or scroll (the arrows, Page Up and Page Down,
// Home and End). On the desktop the window's own dialog handling does these, and the form
// sees the keys first; here the form decides what they do, and the browser's own action is
// cancelled. Alt with an arrow is the browser's Back and Forward, which stay its own.
bool IsPageKey(const TKeyStroke& stroke);

}  // namespace tolmo
