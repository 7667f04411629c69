#pragma once
// Text utilities: numbers as length-prefixed strings, and the one conversion between
// length-prefixed strings and std::string that the toolbox and the framework share.

#include <string>
#include <string_view>

#include "platform/toolbox/MacTypes.h"

// Signed decimal, a '-' before negative numbers.
void NumToString(SInt32 number, Str255 text);
// An optional sign, then decimal digits, read up to the first character that is no digit (an empty
// text or one without digits gives 0). Values beyond the 32-bit range stop at its nearest end.
void StringToNum(ConstStr255Param text, SInt32* number);

// The text of a length-prefixed string; null gives the empty text.
std::string PStringToString(ConstStr255Param text);
// Writes the text as a length-prefixed string of its first 255 bytes (a cut may split a UTF-8
// character; everything that shows texts ignores the broken end). A null output is ignored.
void StringToPString(std::string_view text, StringPtr out);
