#pragma once
// Plain memory loops. Counts are numbers of elements of the width in the name.

#include "qvcode2/base/QvTypes.h"

class QvMemUtil {
 public:
  static void Copy(const void* source, void* destination, u32 count);
  static void Copy32Bit(const void* source, void* destination, u32 count);
  static void Set(void* destination, u8 value, u32 count);
  static void Set16Bit(void* destination, u16 value, u32 count);
  static void Set32Bit(void* destination, u32 value, u32 count);
  // The difference of the first unequal bytes, taken as unsigned; 0 when all are equal.
  static i16 Compare(const void* a, const void* b, u32 count);
  static void Swap32Bit(void* a, void* b, u32 count);
};
