/*
 * Holds one comment's bytes in an owned heap copy with its length; every change goes through
 * SetText, which builds the new copy before freeing the old.
 */
#include "qvcode2/gif/QvGIFComment.h"

#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"

QvGIFComment::QvGIFComment(u32 length, const u8* text) { SetText(length, text); }

QvGIFComment::QvGIFComment(const QvGIFComment& other) { *this = other; }

QvGIFComment& QvGIFComment::operator=(const QvGIFComment& other) {
  // An empty source passes null, so the copy comes out empty with no allocation.
  if (this != &other) SetText(other.mLength, other.mLength ? other.mText : nullptr);
  return *this;
}

QvGIFComment::~QvGIFComment() { delete[] mText; }

void QvGIFComment::SetText(u32 length, const u8* text) {
  u8* copy = nullptr;
  if (length != 0 && text != nullptr) {
    copy = new (std::nothrow) u8[length];
    QV_THROW_IF_NULL(copy, kQvErrMemory);
    std::memcpy(copy, text, length);
  } else {
    length = 0;
  }
  delete[] mText;
  mText = copy;
  mLength = length;
}

void QvGIFComment::AppendText(u32 length, const u8* text) {
  if (length == 0 || text == nullptr) return;
  // The sum is taken in 64 bits: 0xFFFFFFFF bytes plus 1 more make 2^32, which would wrap to 0 in
  // u32 and is refused with 2 instead.
  const u64 total = u64(mLength) + length;
  if (total > 0xFFFFFFFFu) QV_THROW(kQvErrMemory);
  std::unique_ptr<u8[]> joined(new (std::nothrow) u8[total]);
  QV_THROW_IF_NULL(joined, kQvErrMemory);
  if (mLength) std::memcpy(joined.get(), mText, mLength);
  std::memcpy(joined.get() + mLength, text, length);
  SetText(u32(total), joined.get());
}

QvGIFComment* QvGIFComment::Duplicate() const {
  auto* copy = new (std::nothrow) QvGIFComment(0, nullptr);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  try {
    *copy = *this;
  } catch (...) {
    delete copy;
    throw;
  }
  return copy;
}
