#pragma once
// Hexadecimal digits and numbers, for dialog fields that show colour values and the like.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

// The low four bits as one of "0123456789ABCDEF".
char HexChar(u16 value);
// '0'-'9' → 0-9, 'a'-'f' and 'A'-'F' → 10-15, anything else -1.
i16 HexCharValue(char c);
// Upper case, no leading zeros: 0 gives "0", at most 8 digits.
void NumToHexStr(u32 value, Str255 out);
// Reads digits from the start of the length-prefixed text. Reading stops at the first character
// that is no digit, or after 8 digits, which is all a u32 holds; *ok (when given) is false when
// anything of the text was left unread. Empty text gives 0 with ok true.
u32 HexStrToNum(ConstStr255Param text, Boolean* ok);
