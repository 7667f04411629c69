#pragma once
// A stop alert with one line of text (alert 31002): option dialogs report refused input with it.

#include "qvcode2/base/QvTypes.h"

inline constexpr i16 kQvAlertStringID = 31002;

// The text is cut to 255 bytes. The other windows are deactivated while the alert is up.
void QvAlertString(const char* text);
