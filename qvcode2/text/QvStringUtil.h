#pragma once
// Operations on plain strings of both kinds: NUL-terminated, and length-prefixed (a length byte,
// then at most 255 characters). Characters are single bytes; case changes touch only a-z.
// Destinations are the caller's and must be large enough: 256 bytes for a length-prefixed string.

#include "qvcode2/base/QvTypes.h"

class QvStringUtil {
 public:
  // A null string has length 0.
  static u32 CStringLength(const char* s);
  // Copies through the NUL.
  static void CopyCString(const char* source, char* destination);
  // Copies min(length, n) characters and a NUL: the destination holds n + 1 bytes.
  static void CopyCStringN(const char* source, char* destination, u32 n);
  static void CopyPString(const u8* source, u8* destination);
  // Appends the source's characters while the destination holds fewer than 255; the rest is dropped.
  static void CatPString(const u8* source, u8* destination);
  // Appends one character; a destination that already holds 255 stays as it is.
  static void CatCharOntoPString(u8 c, u8* destination);

  // Over the common length, the difference of the first unequal characters taken as signed bytes;
  // when all are equal, the difference of the lengths (kept within 16 bits, sign preserved).
  static i16 CompareCString(const char* a, const char* b);
  static i16 CompareCStringCaseInsensitive(const char* a, const char* b);
  // The same with the characters taken as unsigned bytes.
  static i16 ComparePString(const u8* a, const u8* b);

  static u8 ToUpperChar(u8 c);
  static void ToUpperCString(char* s);
  static void ToUpperPString(u8* s);
};
