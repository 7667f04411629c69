#pragma once
// A counted string that always offers both views of its text: NUL-terminated, and length-prefixed
// (whose length byte shows at most the first 255 characters). Characters are single bytes.
//
// One buffer of length + 2 bytes: byte 0 is min(length, 255), then the text, then a NUL. Every
// string, whatever happened to it, has such a buffer, so neither view is ever null.

#include "qvcode2/base/QvTypes.h"

// A string in a string-list resource: its list and its 1-based index.
class QvStringResID {
 public:
  QvStringResID(i16 resID, i16 index) : mResID(resID), mIndex(index) {}
  i16 GetStringResID() const { return mResID; }
  i16 GetStringIndex() const { return mIndex; }

 private:
  i16 mResID;
  i16 mIndex;
};

class QvString {
 public:
  // Every constructor raises code 2 when the buffer cannot be had.
  QvString();
  // A null text gives an empty string.
  QvString(const char* text);
  QvString(const unsigned char* text);
  // Decimal digits without leading zeros; negative values have a minus sign.
  QvString(u32 value);
  QvString(i32 value);
  QvString(u32 count, const unsigned char* bytes);
  QvString(const QvString& other);
  // Load; its error is raised from here.
  QvString(const QvStringResID& id);
  virtual ~QvString();

  operator char const*() const { return mCString; }
  operator unsigned char const*() const { return mPString; }
  u32 GetLength() const { return mLength; }

  // On failure (code 2) the old text is left as it was.
  QvString& operator=(const QvString& other);
  // The first min(old, n) characters stay; characters added are NULs. On failure (code 2) the
  // string is unchanged.
  void SetLength(u32 n);
  QvString operator+(const QvString& other) const;
  QvString& operator+=(const QvString& other);

  // Reads the string from its 'STR#' list. When the list or the item is missing, raises code 35
  // with the Resource Manager's error, and the string is left empty.
  void Load(const QvStringResID& id);

  // The difference a[i] - b[i] of the first unequal bytes among the first n, else 0.
  static i16 CompareN(u32 n, const unsigned char* a, const unsigned char* b);
  i16 CompareFirstN(u32 n, const QvString& other) const;
  // Over the common length, the difference of the first unequal bytes; when all are equal, 1 when
  // this string is longer, -1 when the other is, else 0.
  i16 Compare(const QvString& other) const;
  bool operator==(const QvString& other) const { return Compare(other) == 0; }
  bool operator!=(const QvString& other) const { return Compare(other) != 0; }
  bool operator<(const QvString& other) const { return Compare(other) < 0; }
  bool operator<=(const QvString& other) const { return Compare(other) <= 0; }
  bool operator>(const QvString& other) const { return Compare(other) > 0; }
  bool operator>=(const QvString& other) const { return Compare(other) >= 0; }

  void ToUpper();
  void ToLower();
  // Characters start .. start + count - 1, clamped to the text.
  void Fill(u32 start, u32 count, u8 c);
  void Fill(u8 c);
  // True when any character is not a space; an empty string is blank.
  bool NonBlank() const;
  bool Blank() const { return !NonBlank(); }

  // The first index at or after start holding c.
  bool NextInstanceOf(u32 start, u8 c, u32& position) const;
  // The last index at or before start holding c; a start past the end searches from the end.
  bool LastInstanceOf(u32 start, u8 c, u32& position) const;
  // Characters first .. last inclusive, clamped to the text; empty when first lies past last.
  QvString GetSubString(u32 first, u32 last) const;

  void StripLeading(u8 c);
  void StripTrailing(u8 c);
  void StripLeadingSpaces() { StripLeading(' '); }
  void StripTrailingSpaces() { StripTrailing(' '); }

  // The piece from start up to the next delimiter. With skipRepeats, delimiters lying at start are
  // skipped first. Answers false when nothing is left from start; otherwise next is the index after
  // the delimiter found, or the length when the piece runs to the end.
  bool Split(u32 start, u8 delimiter, u8 skipRepeats, QvString& piece, u32& next) const;

  static u32 CStringLength(const char* s);
  // The decimal digits of the value, without NUL or length byte (at most 10, 11 with the sign);
  // answers how many were written.
  static u32 ULongToString(u32 value, unsigned char* out);
  static u32 SLongToString(i32 value, unsigned char* out);

 private:
  // A buffer for a text of n characters, its length byte and NUL set; raises code 2.
  static u8* NewBuffer(u64 n);
  // Takes over a buffer made by NewBuffer for a text of n characters.
  void Adopt(u8* buffer, u32 n);

  u32 mLength;
  char* mCString;
  unsigned char* mPString;
};
