#pragma once
// Asks for a whole number within bounds (dialog 31000): the title, a prompt, and a field showing
// the current value.

#include "qvcode2/base/QvTypes.h"

inline constexpr i16 kQvNumberDialogID = 31000;

// True when the user confirmed a number within min..max, which is then stored in value; false on
// Cancel, value unchanged. OK with a text that is not a whole number within the bounds beeps and
// keeps the dialog open. Raises 27 when the dialog or its panes are missing.
bool QvNumberDialog(const char* title, const char* prompt, i32 min, i32 max, i32& value);
