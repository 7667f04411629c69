#pragma once
// Pascal strings of the framework: a length byte, then the text (UTF-8). LString works on storage
// its subclass gives it; LStr255 holds up to 255 bytes.
//
// Text that does not fit is cut after the last whole character that does. Equality is exact byte
// equality. A number becomes signed decimal text; a string read as a number gives its leading whole
// number (LeadingNumberOf).

#include <cstddef>

#include "platform/toolbox/MacTypes.h"

// The leading whole number of a text: optional spaces, an optional minus, then digits, saturated to
// the 32-bit range; 0 when no digit follows. Shared by the panes that hold numbers as text.
SInt32 LeadingNumberOf(const unsigned char* text, std::size_t length);
// How many of a text's bytes fit in `limit` without cutting a character in two.
std::size_t FittingTextLength(const unsigned char* text, std::size_t length, std::size_t limit);

class LString {
 public:
  LString(const LString&) = delete;

  UInt8 Length() const { return mString[0]; }
  ConstStringPtr ConstTextPtr() const { return mString; }
  operator ConstStringPtr() const { return mString; }
  // The storage itself, for calls that write a Pascal string into it.
  operator StringPtr() { return mString; }

  LString& Assign(const void* bytes, std::size_t length);
  LString& Assign(ConstStringPtr text);
  LString& Assign(const char* text);
  LString& Assign(SInt32 number);
  LString& Append(const void* bytes, std::size_t length);

  LString& operator=(const LString& other) { return Assign(other.mString); }
  LString& operator=(ConstStringPtr text) { return Assign(text); }
  LString& operator=(const char* text) { return Assign(text); }
  LString& operator+=(const LString& other) { return Append(other.mString + 1, other.Length()); }
  LString& operator+=(ConstStringPtr text);
  LString& operator+=(const char* text);

  // The leading whole number of the text.
  explicit operator SInt32() const;

  bool operator==(const LString& other) const;
  bool operator==(ConstStringPtr other) const;
  bool operator==(const char* other) const;

 protected:
  // `storage` has room for maxLength bytes after the length byte; the subclass clears it.
  LString(UInt8 maxLength, StringPtr storage);

 private:
  UInt8 mMaxLength;
  StringPtr mString;
};

class LStr255 : public LString {
 public:
  LStr255() : LString(255, mStorage) {}
  LStr255(const LStr255& other) : LStr255() { Assign(other.ConstTextPtr()); }
  LStr255(const LString& other) : LStr255() { Assign(other.ConstTextPtr()); }
  LStr255(ConstStringPtr text) : LStr255() { Assign(text); }
  LStr255(const char* text) : LStr255() { Assign(text); }
  LStr255(const void* bytes, std::size_t length) : LStr255() { Assign(bytes, length); }
  // The number as signed decimal text.
  explicit LStr255(SInt32 number) : LStr255() { Assign(number); }

  LStr255& operator=(const LStr255& other) {
    Assign(other.ConstTextPtr());
    return *this;
  }
  using LString::operator=;

 private:
  Str255 mStorage{};
};

LStr255 operator+(const LString& left, const LString& right);
LStr255 operator+(const LString& left, ConstStringPtr right);
LStr255 operator+(const LString& left, const char* right);
// A number is joined as LStr255(number): a bare number here would be pointer arithmetic on the text.
LStr255 operator+(const LString& left, SInt32 number) = delete;
