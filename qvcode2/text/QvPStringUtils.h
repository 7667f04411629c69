#pragma once
// In-place edits of length-prefixed strings (a length byte, then at most 255 characters) and small
// number <-> text conversions. Offsets are 0-based positions in the text.

#include "qvcode2/base/QvTypes.h"

// Removes the characters at from .. to - 1 (a text selection), clamped to the text; nothing
// happens when the clamped range is empty.
void QvDeleteRangePStr(unsigned char* s, u32 from, u32 to);
// Inserts c at the offset, or appends it when the offset is at or past the end. A string that
// already holds 255 characters stays as it is.
void QvInsertCharPString(u8 c, unsigned char* s, u32 offset);
// The two upper-case hexadecimal digits of the value, as a string of length 2.
void QvIntToHex(u8 value, unsigned char* s);
// Reads the text as decimal digits (characters are not checked: each adds its code - 48). Answers 0
// and stores the value when it lies in 0..255, else answers 1 and leaves out alone.
u8 QvStrToInt(const unsigned char* s, u8* out);
// out = out * 16 + the character's position in "0123456789ABCDEF" for each character, in 8-bit
// arithmetic; a character not in it (lower case included) counts as 16.
void QvHexToInt(const unsigned char* s, u8* out);
