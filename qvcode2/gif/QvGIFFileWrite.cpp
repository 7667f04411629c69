// The writing side of the GIF file: header, frames and trailer, through one output buffer.

#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFDataCounter.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFormat.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

constexpr u32 kOutSize = 65536;

// Entries of a table as the writer sees them: 1 to 256, or 21.
u8 TableBits(const QvColorTable* table) {
  const u32 n = table->GetTableSize();
  if (n == 0 || n > 256) QV_THROW(kQvErrParam);
  return QvGIFFile::BitDepthFromCTSize(u16(n));
}

}  // namespace

u8 QvGIFFile::CodeSize(u32 tableSize, u8 used) {
  if (tableSize > 256) QV_THROW(kQvErrParam);
  u8 bits = tableSize ? BitDepthFromCTSize(u16(tableSize)) : 1;
  while (bits < 8 && (used >> bits) != 0) ++bits;
  return bits;
}

// ---- Output ----

void QvGIFFile::Emit(const void* data, u32 count) {
  if (!mOut) {
    mOut.reset(new (std::nothrow) u8[kOutSize]);
    // Without the buffer everything still goes out, only in smaller pieces.
    if (!mOut) {
      WriteData(data, count);
      return;
    }
  }
  if (count > kOutSize - mOutCount) {
    FlushEmitted();
    if (count >= kOutSize) {
      WriteData(data, count);
      return;
    }
  }
  std::memcpy(mOut.get() + mOutCount, data, count);
  mOutCount += count;
}

void QvGIFFile::EmitWord(u16 value) {
  const u8 bytes[2] = {u8(value), u8(value >> 8)};
  Emit(bytes, 2);
}

void QvGIFFile::FlushEmitted() {
  if (mOutCount == 0) return;
  // Cleared first: after a failed write the bytes are not offered again ahead of later output.
  const u32 count = mOutCount;
  mOutCount = 0;
  mOutKept = 0;
  WriteData(mOut.get(), count);
}

void QvGIFFile::EndStep() {
  if (HoldingOutput()) {
    mOutKept = mOutCount;
    return;
  }
  FlushEmitted();
}

// ---- Header and trailer ----

void QvGIFFile::WriteGlobalHeader() {
  QvGIFGlobalInfo* global = GIFGlobalInfo();
  // The descriptor's fields are 16 bits wide; a larger screen would be written as a false size.
  if (mGlobalWidth > 0xFFFF || mGlobalHeight > 0xFFFF) QV_THROW(kQvErrParam);
  if (global->mGlobalCTFlag && global->mGlobalCT.GetTableSize() > 0) TableBits(&global->mGlobalCT);
  mOutCount = mOutKept;
  try {
    Emit(kGIFTag, 3);
    Emit(global->mVersion ? kGIF89aVers : kGIF87aVers, 3);
    WriteLogScrDesc(global);
    if (global->mGlobalCTFlag) WriteColorTable(&global->mGlobalCT);
    if (global->mLoopingFlag) WriteNetscapeExt(global);
    for (u32 i = 0, n = global->mComments.GetCount(); i < n; ++i) WriteComment(global->GetComment(i));
    EndStep();
  } catch (...) {
    mOutCount = mOutKept;
    throw;
  }
}

void QvGIFFile::WriteLogScrDesc(QvGIFGlobalInfo* global) {
  EmitWord(u16(mGlobalWidth));
  EmitWord(u16(mGlobalHeight));
  if (global->mGlobalCTFlag && global->mGlobalCT.GetTableSize() == 0) global->mGlobalCTFlag = 0;
  u8 packed = 0;
  if (global->mGlobalCTFlag) {
    packed = u8(0x80 | ((global->mColorResolution - 1) & 7) << 4 | (global->mSortFlag ? 0x08 : 0) |
                (TableBits(&global->mGlobalCT) - 1));
  }
  EmitByte(packed);
  EmitByte(global->mBackgroundIndex);
  EmitByte(global->mAspectByte);
}

void QvGIFFile::WriteColorTable(const QvColorTable* table) {
  const u8 bits = TableBits(table);
  const u32 n = table->GetTableSize();
  Emit(table->GetTablePtr(), n * 3);
  static constexpr u8 kBlack[256 * 3] = {};
  Emit(kBlack, ((1u << bits) - n) * 3);
}

void QvGIFFile::WriteNetscapeExt(const QvGIFGlobalInfo* global) {
  const u8 head[3] = {0x21, 0xFF, 0x0B};
  Emit(head, 3);
  Emit(kNetscapeIdent, sizeof kNetscapeIdent);
  EmitByte(0x03);
  EmitByte(0x01);
  EmitWord(global->mLoopCount);
  EmitByte(0x00);
}

void QvGIFFile::WriteComment(const QvGIFComment* comment) {
  if (!comment || comment->GetTextLength() == 0) return;
  EmitByte(0x21);
  EmitByte(0xFE);
  const u8* text = comment->GetTextPtr();
  for (u32 left = comment->GetTextLength(); left > 0;) {
    const u32 n = left < 255 ? left : 255;
    EmitByte(u8(n));
    Emit(text, n);
    text += n;
    left -= n;
  }
  EmitByte(0x00);
}

void QvGIFFile::WriteGlobalTrailer() {
  mOutCount = mOutKept;
  EmitByte(0x3B);
  FlushEmitted();
}

// ---- Frames ----

void QvGIFFile::WriteGraphicControl(const QvGIFFrameInfo* record) {
  const u8 head[3] = {0x21, 0xF9, 0x04};
  Emit(head, 3);
  EmitByte(CalcGCPackedByte(record->mDisposal, record->mUserInputFlag, record->mTransparencyFlag));
  EmitWord(record->mDelay);
  EmitByte(record->mTransparentIndex);
  EmitByte(0x00);
}

void QvGIFFile::WriteFrame(QvImage* image, QvImgFmtFrameInfo* frameRecord) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  QV_THROW_IF_NULL(frameRecord, kQvErrInternal);
  auto* indexed = dynamic_cast<QvIndexedImage*>(image);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frameRecord);
  if (!indexed || !record) QV_THROW(kQvErrParam);
  // Everything that can refuse the frame is settled before its first byte goes out.
  if (record->mWidth != indexed->GetWidth() || record->mHeight != indexed->GetHeight()) QV_THROW(kQvErrUnhandled);
  const u8 localBits = record->mLocalCTFlag ? TableBits(&record->mLocalCT) : 0;
  const QvColorTable* palette = indexed->GetColorTablePtr();
  if (palette->GetTableSize() > 256) QV_THROW(kQvErrParam);
  const u32 width = record->mWidth;
  const u32 height = record->mHeight;

  QvImageLock lock(*indexed);
  const u8* const pixels = lock.Pixels();
  const u32 r = indexed->GetRowBytes();
  // Pixel values past the table are written as they are: the code size covers the highest one.
  // Eight pixels at a time: only the bits set anywhere matter.
  u64 wide = 0;
  u8 used = 0;
  for (u32 y = 0; y < height; ++y) {
    const u8* row = pixels + u64(y) * r;
    u32 x = 0;
    for (; x + 8 <= width; x += 8) {
      u64 eight;
      std::memcpy(&eight, row + x, 8);
      wide |= eight;
    }
    for (; x < width; ++x) used |= row[x];
  }
  for (u32 k = 0; k < 8; ++k) used |= u8(wide >> (8 * k));
  const u8 bits = CodeSize(palette->GetTableSize(), used);

  std::unique_ptr<QvImgFmtFrameInfo> copy(record->Duplicate());
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  delete mCurrentFrameInfo;
  mCurrentFrameInfo = static_cast<QvGIFFrameInfo*>(copy.release());
  // A transparent index is only carried by the graphic control extension.
  if (mCurrentFrameInfo->mTransparencyFlag) mCurrentFrameInfo->mHasGraphicControl = 1;
  const QvGIFFrameInfo* written = mCurrentFrameInfo;

  QvGIFEncode encode;
  encode.mTable = nullptr;
  mOutCount = mOutKept;
  try {
    if (written->mHasGraphicControl) WriteGraphicControl(written);
    EmitByte(0x2C);
    EmitWord(written->mLeft);
    EmitWord(written->mTop);
    EmitWord(written->mWidth);
    EmitWord(written->mHeight);
    EmitByte(CalcIBPackedByte(written->mLocalCTFlag, written->mInterlaceFlag, written->mSortFlag, localBits));
    if (written->mLocalCTFlag) WriteColorTable(&written->mLocalCT);
    record->mLZWMinCodeSize = bits;
    // The rows in the order they are coded: all of them, or the four interlace passes.
    auto eachPass = [&](auto&& code) {
      QvGIFEachPass(height, written->mInterlaceFlag != 0,
                    [&](u32 first, u32 rows, u32 step) { code(pixels + first * u64(r), rows, step * r); });
    };
    if (IsCounting()) {
      // Only the length is wanted: the data is counted, not made.
      QvGIFDataCounter counter(bits, u64(width) * height);
      eachPass([&](const u8* from, u32 rows, u32 stride) { counter.Add(from, width, rows, stride); });
      FlushEmitted();
      WriteData(nullptr, u32(counter.GetBytes()));
    } else {
      EncodeInit(&encode, bits, u64(width) * height);
      eachPass([&](const u8* from, u32 rows, u32 stride) { Encode(&encode, from, width, rows, stride); });
      EncodeEnd(&encode);
    }
  } catch (...) {
    FreeEncoderMemory(&encode);
    mOutCount = mOutKept;
    throw;
  }
}
