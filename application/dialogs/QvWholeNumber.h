#pragma once
// Reading a number field's text.

#include <optional>

#include "qvcode2/base/QvTypes.h"

// The counted text as a whole number: an optional minus sign and digits, nothing else. Empty text or
// text with other characters is no number (reading it as 0 would accept what the user never typed).
// Values past every 32-bit bound stop growing, so any range check refuses them instead of seeing a
// value cut to fit.
std::optional<i64> QvWholeNumber(const unsigned char* text);
