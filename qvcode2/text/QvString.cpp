/*
 * Implements QvString on one heap buffer per string: NewBuffer makes a buffer of n + 2 bytes with
 * its length byte and NUL already set, and Adopt frees the old buffer and points both views into
 * the new one. Every change of length builds and fills the new buffer first and adopts it last, so
 * a failed allocation raises before the string is touched, and a source that is the string itself
 * is still readable while it is copied. Case changes and Fill keep the length and edit in place.
 * Comparisons, searches and copies go by mLength, not the length byte, so texts over 255
 * characters are handled whole.
 */
#include "qvcode2/text/QvString.h"

#include <cstring>
#include <new>

#include "platform/toolbox/MacResources.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvStringUtil.h"

// Lengths are kept in u32, so n above 32 bits is refused; this also catches a 64-bit sum from
// operator+=. For n = 300 the buffer is 302 bytes, byte 0 holds 255 and byte 301 the NUL.
u8* QvString::NewBuffer(u64 n) {
  if (n > 0xFFFFFFFFu) QV_THROW(kQvErrMemory);
  u8* buffer = new (std::nothrow) u8[n + 2];
  QV_THROW_IF_NULL(buffer, kQvErrMemory);
  buffer[0] = u8(n < 255 ? n : 255);
  buffer[n + 1] = '\0';
  return buffer;
}

// mCString points one byte past the length byte, so both views share the same text. Callers copy
// out of the old buffer before calling, because it is freed here.
void QvString::Adopt(u8* buffer, u32 n) {
  delete[] mPString;
  mPString = buffer;
  mCString = reinterpret_cast<char*>(buffer + 1);
  mLength = n;
}

// Count 0 still allocates a 2-byte buffer, so an empty string has both views.
QvString::QvString() : QvString(u32(0), nullptr) {}

// CStringLength answers 0 for a null text, so the counted constructor never reads from it.
QvString::QvString(const char* text)
    : QvString(CStringLength(text), reinterpret_cast<const unsigned char*>(text)) {}

// Only the first text[0] characters are taken; a null pointer gives count 0.
QvString::QvString(const unsigned char* text) : QvString(text ? u32(text[0]) : 0u, text ? text + 1 : nullptr) {}

// Delegating first leaves valid pointers, so the assignment can free a real buffer; 10 bytes hold
// 4294967295.
QvString::QvString(u32 value) : QvString() {
  unsigned char digits[10];
  u32 n = ULongToString(value, digits);
  *this = QvString(n, digits);
}

// 11 bytes hold the sign and the 10 digits of -2147483648.
QvString::QvString(i32 value) : QvString() {
  unsigned char digits[11];
  u32 n = SLongToString(value, digits);
  *this = QvString(n, digits);
}

// The pointers start null, so Adopt's delete[] frees nothing; with count 0, bytes is never read.
QvString::QvString(u32 count, const unsigned char* bytes) : mLength(0), mCString(nullptr), mPString(nullptr) {
  Adopt(NewBuffer(count), count);
  if (count) std::memcpy(mPString + 1, bytes, count);
}

// Copies other.mLength characters rather than the length byte, so texts over 255 characters copy
// whole.
QvString::QvString(const QvString& other) : QvString(other.mLength, other.mPString + 1) {}

// Once the delegated constructor has run, the destructor frees the buffer if Load raises.
QvString::QvString(const QvStringResID& id) : QvString() { Load(id); }

QvString::~QvString() { delete[] mPString; }

QvString& QvString::operator=(const QvString& other) {
  // Copied before the old buffer goes, so assigning a string to itself keeps its text.
  u8* buffer = NewBuffer(other.mLength);
  if (other.mLength) std::memcpy(buffer + 1, other.mPString + 1, other.mLength);
  Adopt(buffer, other.mLength);
  return *this;
}

// Growing "abc" to 5 copies 3 characters and zeroes 2, so the C view then stops after "abc" while
// GetLength answers 5.
void QvString::SetLength(u32 n) {
  u8* buffer = NewBuffer(n);
  const u32 kept = n < mLength ? n : mLength;
  if (kept) std::memcpy(buffer + 1, mPString + 1, kept);
  if (n > kept) std::memset(buffer + 1 + kept, 0, n - kept);
  Adopt(buffer, n);
}

// Works on a copy, so this string stays as it was.
QvString QvString::operator+(const QvString& other) const {
  QvString sum(*this);
  sum += other;
  return sum;
}

// The sum is taken in 64 bits so that NewBuffer refuses it rather than wrapping: lengths
// 4000000000 and 400000000 give 4400000000 and raise.
QvString& QvString::operator+=(const QvString& other) {
  const u32 oldLength = mLength;
  const u32 otherLength = other.mLength;
  // Both texts go into the new buffer before the old one is freed: other may be this string.
  u8* buffer = NewBuffer(u64(oldLength) + otherLength);
  if (oldLength) std::memcpy(buffer + 1, mPString + 1, oldLength);
  if (otherLength) std::memcpy(buffer + 1 + oldLength, other.mPString + 1, otherLength);
  Adopt(buffer, oldLength + otherLength);
  return *this;
}

// GetIndString fills a Str255 and its outcome is read from ResError; on success the text is copied
// through the length-prefixed constructor.
void QvString::Load(const QvStringResID& id) {
  Str255 text;
  GetIndString(text, id.GetStringResID(), id.GetStringIndex());
  const OSErr err = ResError();
  if (err != noErr) {
    // Emptied in place: the buffer always has room for a length byte and a NUL.
    mLength = 0;
    mPString[0] = 0;
    mPString[1] = '\0';
    QV_THROW_OS(kQvErrResource, err);
  }
  *this = QvString(text);
}

// The bytes are unsigned, so each difference lies in -255..255 and fits i16.
i16 QvString::CompareN(u32 n, const unsigned char* a, const unsigned char* b) {
  for (u32 i = 0; i < n; ++i) {
    if (a[i] != b[i]) return i16(a[i] - b[i]);
  }
  return 0;
}

// Only the shorter length is compared, so strings that differ only in length count as equal: "abc"
// against "ab" with n = 3 answers 0.
i16 QvString::CompareFirstN(u32 n, const QvString& other) const {
  const u32 common = mLength < other.mLength ? mLength : other.mLength;
  return CompareN(n < common ? n : common, mPString + 1, other.mPString + 1);
}

// Once the common bytes agree, the longer string is the greater: "ab" against "abc" answers -1.
i16 QvString::Compare(const QvString& other) const {
  const u32 common = mLength < other.mLength ? mLength : other.mLength;
  if (i16 d = CompareN(common, mPString + 1, other.mPString + 1)) return d;
  return mLength > other.mLength ? 1 : mLength < other.mLength ? -1 : 0;
}

void QvString::ToUpper() {
  for (u32 i = 1; i <= mLength; ++i) {
    if (mPString[i] >= 'a' && mPString[i] <= 'z') mPString[i] = u8(mPString[i] - 'a' + 'A');
  }
}

void QvString::ToLower() {
  for (u32 i = 1; i <= mLength; ++i) {
    if (mPString[i] >= 'A' && mPString[i] <= 'Z') mPString[i] = u8(mPString[i] - 'A' + 'a');
  }
}

// A start at or past the end does nothing; for length 5, start 3 and count 10, only indices 3 and
// 4 are filled.
void QvString::Fill(u32 start, u32 count, u8 c) {
  if (start >= mLength) return;
  if (count > mLength - start) count = mLength - start;
  std::memset(mPString + 1 + start, c, count);
}

void QvString::Fill(u8 c) { Fill(0, mLength, c); }

bool QvString::NonBlank() const {
  for (u32 i = 1; i <= mLength; ++i) {
    if (mPString[i] != ' ') return true;
  }
  return false;
}

// A start at or past the end answers false and leaves position unchanged.
bool QvString::NextInstanceOf(u32 start, u8 c, u32& position) const {
  for (u32 i = start; i < mLength; ++i) {
    if (u8(mCString[i]) == c) {
      position = i;
      return true;
    }
  }
  return false;
}

bool QvString::LastInstanceOf(u32 start, u8 c, u32& position) const {
  if (mLength == 0) return false;
  // i begins one past the first index to test and is decremented before use, so index 0 is tested
  // and the unsigned counter never wraps: for length 5 and start 9, indices 4 down to 0 are
  // tested.
  for (u32 i = start < mLength ? start + 1 : mLength; i-- > 0;) {
    if (u8(mCString[i]) == c) {
      position = i;
      return true;
    }
  }
  return false;
}

// For length 4, (2, 10) is cut to (2, 3) and gives the last two characters.
QvString QvString::GetSubString(u32 first, u32 last) const {
  if (first >= mLength || first > last) return QvString();
  if (last >= mLength) last = mLength - 1;
  return QvString(last - first + 1, mPString + 1 + first);
}

void QvString::StripLeading(u8 c) {
  u32 run = 0;
  while (run < mLength && u8(mCString[run]) == c) ++run;
  if (run == 0) return;
  *this = QvString(mLength - run, mPString + 1 + run);
}

void QvString::StripTrailing(u8 c) {
  u32 n = mLength;
  while (n > 0 && u8(mCString[n - 1]) == c) --n;
  // The string only ever shrinks here, so SetLength copies the first n characters and adds none.
  if (n != mLength) SetLength(n);
}

bool QvString::Split(u32 start, u8 delimiter, u8 skipRepeats, QvString& piece, u32& next) const {
  // piece may be this very string, so nothing of it is read after piece is assigned.
  const u32 length = mLength;
  if (start >= length) return false;
  u32 found = 0;
  bool hasDelimiter = NextInstanceOf(start, delimiter, found);
  if (skipRepeats) {
    // Each delimiter lying at start moves start one on: for ",,a,b" with ',' from 0, start reaches
    // 2, the piece is "a" and next is 4.
    while (hasDelimiter && found == start) {
      ++start;
      hasDelimiter = start < length && NextInstanceOf(start, delimiter, found);
    }
  }
  if (hasDelimiter) {
    // Without skipRepeats a delimiter at start gives an empty piece: "a,,b" from 2 gives an empty
    // piece and next 3.
    piece = found == start ? QvString() : GetSubString(start, found - 1);
    next = found + 1;
    return true;
  }
  // With skipRepeats the skipped delimiters are not part of the last piece either.
  if (start < length) {
    piece = QvString(length - start, mPString + 1 + start);
    next = length;
    return true;
  }
  // Reached when skipped delimiters run to the end: ",," with skipRepeats from 0 answers false.
  return false;
}

u32 QvString::CStringLength(const char* s) { return QvStringUtil::CStringLength(s); }

u32 QvString::ULongToString(u32 value, unsigned char* out) {
  u32 written = 0;
  // Divides by each power of ten from 10^9 down and skips zero digits until the first nonzero one:
  // 305 writes '3', '0', '5', and 0 alone writes "0".
  for (u32 power = 1000000000u; power > 0; power /= 10) {
    const u32 digit = value / power;
    value %= power;
    if (written > 0 || digit != 0) out[written++] = u8('0' + digit);
  }
  if (written == 0) out[written++] = '0';
  return written;
}

u32 QvString::SLongToString(i32 value, unsigned char* out) {
  if (value >= 0) return ULongToString(u32(value), out);
  out[0] = '-';
  // The magnitude formed as unsigned, so the most negative value keeps its digits.
  return 1 + ULongToString(0u - u32(value), out + 1);
}
