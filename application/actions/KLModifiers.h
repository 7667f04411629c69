#pragma once
// The modifier keys as the move tool reads them while it drags: from the live keyboard state, not
// from an event, so that pressing or releasing Shift in the middle of a drag is seen at once.

#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvTypes.h"

inline constexpr u16 kKLModButtonDown = 0x80;
inline constexpr u16 kKLModCommand = 0x100;
inline constexpr u16 kKLModShift = 0x200;
inline constexpr u16 kKLModCapsLock = 0x400;
inline constexpr u16 kKLModOption = 0x800;
inline constexpr u16 kKLModControl = 0x1000;

// Bit (keyCode mod 8) of byte (keyCode div 8) of the key map.
bool KeyDownInMap(u16 keyCode, const KeyMap keys);
// The bits above for the keys held now (key codes 55 to 59) and the mouse button.
u16 GetModifiers();
