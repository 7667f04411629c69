#include "qvcode2/gif/QvGIFDataCounter.h"

#include <cstdlib>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFile.h"

namespace {

u32* NewTable(u32 bits) {
  auto* table = static_cast<u32*>(std::malloc(QvGIFEncodeTableWords(bits) * sizeof(u32)));
  QV_THROW_IF_NULL(table, kQvErrMemory);
  return table;
}

}  // namespace

QvGIFDataCounter::QvGIFDataCounter(u8 bits, u64 pixels) : QvGIFDataCounter(bits, pixels, nullptr) {}

QvGIFDataCounter::QvGIFDataCounter(u8 bits, u64 pixels, u32* table) : mOwnsTable(table == nullptr) {
  if (bits > 11) QV_THROW(kQvErrParam);
  mState.mTableBits = QvGIFEncodeTableBits(pixels);
  mState.mTable = table ? table : NewTable(mState.mTableBits);
  // As the writer starts: at least two bits, the first clear code at the initial width.
  QvGIFFile::InitEncoder(&mState, bits == 1 ? 2 : bits, pixels);
  mState.mPrefix = -1;
  mBits = mState.mOutputWidth;
  mState.mOutputWidth = mState.mCodeWidth;
}

QvGIFDataCounter::QvGIFDataCounter(const QvGIFDataCounter& other) : mState(other.mState), mBits(other.mBits) {
  mState.mTable = NewTable(mState.mTableBits);
  std::memcpy(mState.mTable, other.mState.mTable, QvGIFEncodeTableWords(mState.mTableBits) * sizeof(u32));
}

QvGIFDataCounter::~QvGIFDataCounter() {
  if (mOwnsTable) std::free(mState.mTable);
}

void QvGIFDataCounter::Add(const u8* source, u32 width, u32 rows, u32 stride) {
  if (width == 0 || rows == 0) return;
  u64 bits = mBits;
  QvGIFEncodeRows(&mState, source, width, rows, stride, [&](u32, u32 codeWidth) { bits += codeWidth; });
  mBits = bits;
}

u64 QvGIFDataCounter::GetBytes() const {
  // The last string's code, then the end code, each at the width the writer would use.
  u64 bits = mBits;
  u32 width = mState.mOutputWidth;
  if (mState.mPrefix >= 0) {
    bits += width;
    width = mState.mCodeWidth;
  }
  bits += width;
  const u64 data = (bits + 7) / 8;
  // The code size byte, 255-byte sub-blocks each behind its size byte, and the terminator.
  return 1 + data + (data + 254) / 255 + 1;
}
