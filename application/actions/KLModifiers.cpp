/*
 * Reads the mouse button and the keyboard's key map into one set of modifier bits.
 */
#include "application/actions/KLModifiers.h"

namespace {

constexpr u16 kFirstModifierKey = 55;  // Command; Shift, Caps Lock, Option and Control follow

}  // namespace

bool KeyDownInMap(u16 keyCode, const KeyMap keys) {
  // A key code past the map's bits answers false instead of reading outside it.
  if (keyCode >= sizeof(KeyMap) * 8) return false;
  const auto* bytes = reinterpret_cast<const u8*>(keys);
  return ((bytes[keyCode / 8] >> (keyCode % 8)) & 1) != 0;
}

u16 GetModifiers() {
  KeyMap keys;
  GetKeys(keys);
  u16 modifiers = Button() ? kKLModButtonDown : 0;
  for (u16 k = 0; k < 5; ++k) {
    // Key 55 + k sets kKLModCommand shifted left by k, so the five keys take five consecutive
    // bits.
    if (KeyDownInMap(u16(kFirstModifierKey + k), keys)) modifiers |= u16(kKLModCommand << k);
  }
  return modifiers;
}
