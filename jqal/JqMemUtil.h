#pragma once
// Memory and string loops of the portable base library. None of them fails; counts are element
// counts and a count of 0 or less does nothing.

#include <cstdint>

void _JqMemCopy(void* destination, const void* source, long count);  // the ranges may overlap
void _JqMemSet8(void* destination, std::uint8_t value, long count);
void _JqMemSet16(void* destination, std::uint16_t value, long count);
void _JqMemSet32(void* destination, std::uint32_t value, long count);
inline void JqMemSet16(void* destination, std::uint16_t value, long count) { _JqMemSet16(destination, value, count); }
inline void JqMemSet32(void* destination, std::uint32_t value, long count) { _JqMemSet32(destination, value, count); }
// The difference of the first unequal bytes, read as unsigned; 0 when the ranges are equal.
int _JqMemCompare(const void* a, const void* b, long count);

long _JqStrLen(const char* text);
// Both answer the destination's terminating NUL, ready for the next append.
char* _JqStrCopy(char* destination, const char* source);
char* _JqStrCat(char* destination, const char* source);
// The difference of the first unequal characters, read as signed bytes. The terminating NUL takes
// part, so a proper prefix compares less than the longer text.
int _JqStrCmp(const char* a, const char* b);
// The same with a-z read as A-Z; the N form looks at no more than count characters.
int _JqStrCaseCmp(const char* a, const char* b);
int _JqStrCaseNCmp(const char* a, const char* b, long count);
