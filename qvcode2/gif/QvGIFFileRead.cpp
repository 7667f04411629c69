// The reading side of the GIF file: header, block scan, frame records and frame images.

#include <cstring>
#include <memory>
#include <new>

#include "platform/toolbox/MacErrors.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFormat.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// Large enough that the scan of most files and the records and image data of many small frames
// come from one read.
constexpr u32 kWindowSize = 65536;

[[noreturn]] void ThrowEndOfFile() { QV_THROW_OS(kQvErrEndOfFile, eofErr); }

// Frames up to this many pixels (a megabyte) are made whatever their data holds (a stream that ends
// early leaves the rest as it was); a larger one must have data that can fill it. A well-made stream
// always can: ending early is a fault of the file, not a way of saying "background", so the
// allowance only keeps damaged frames of ordinary size.
constexpr u64 kFramePixelsFreeOfTheData = u64(1) << 20;

// The most pixels LZW data of that many bytes can decode to: every code takes at least
// minCodeSize + 1 bits, and a code's string is at most one pixel longer than the longest before it
// since the last clear, and never longer than the 4096 entries of the table.
u64 MostPixelsFromData(u64 dataBytes, u8 minCodeSize) {
  const u64 bitsPerCode = minCodeSize < 1 ? 2 : u64(minCodeSize) + 1;
  const u64 codes = dataBytes * 8 / bitsPerCode;
  constexpr u64 kLongest = 4096;
  if (codes <= kLongest) return codes * (codes + 1) / 2;
  return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}

// Sets pixels from the placed-th on of rows rows of width pixels, stride bytes apart, to value.
void ClearRowsFrom(u8* start, u32 width, u32 rows, u64 stride, u64 placed, u8 value) {
  u64 row = placed / width;
  const u32 x = u32(placed % width);
  if (x != 0) std::memset(start + row++ * stride + x, value, width - x);
  for (; row < rows; ++row) std::memset(start + row * stride, value, width);
}

}  // namespace

// ---- The reading window ----

void QvGIFFile::LoadWindow(u32 position) {
  if (position >= mFileLength) ThrowEndOfFile();
  if (!mWindow) {
    // No larger than the file, which the window never reaches past: a small file costs little.
    mWindow.reset(new (std::nothrow) u8[mFileLength < kWindowSize ? mFileLength : kWindowSize]);
    QV_THROW_IF_NULL(mWindow, kQvErrMemory);
  }
  const u32 count = mFileLength - position < kWindowSize ? mFileLength - position : kWindowSize;
  // Forget the old contents first: a failed read must not leave them labelled with the new place.
  mWindowCount = 0;
  ReadDataAt(i32(position), mWindow.get(), count);
  mWindowStart = position;
  mWindowCount = count;
}

const u8* QvGIFFile::Fetch(u32 count) {
  if (count > mFileLength || mPosition > mFileLength - count) ThrowEndOfFile();
  if (mPosition < mWindowStart || mPosition - mWindowStart + u64(count) > mWindowCount) LoadWindow(mPosition);
  return mWindow.get() + (mPosition - mWindowStart);
}

u8 QvGIFFile::GetByte() {
  const u8 value = *Fetch(1);
  ++mPosition;
  return value;
}

u16 QvGIFFile::GetWord() {
  const u8* p = Fetch(2);
  mPosition += 2;
  return u16(p[0] | p[1] << 8);
}

void QvGIFFile::Skip(u32 count) {
  if (count > mFileLength - mPosition) ThrowEndOfFile();
  mPosition += count;
}

void QvGIFFile::SkipSubBlocks() {
  for (u8 size = GetByte(); size != 0; size = GetByte()) Skip(size);
}

// ---- Header ----

namespace {

void CheckTag(const u8* tag) {
  if (std::memcmp(tag, kGIFTag, 3) != 0) QV_THROW(kQvErrFormat);
}

u8 VersionOf(const u8* version) {
  if (std::memcmp(version, kGIF87aVers, 3) == 0) return 0;
  if (std::memcmp(version, kGIF89aVers, 3) == 0) return 1;
  QV_THROW(kQvErrVersion);
}

}  // namespace

void QvGIFFile::ReadGIFTag(QvFile& file) {
  u8 tag[3];
  file.SetPosition(0, 0);
  file.ReadData(tag, 3);
  CheckTag(tag);
}

u8 QvGIFFile::ReadGIFVersion(QvFile& file) {
  u8 version[3];
  file.ReadData(version, 3);
  return VersionOf(version);
}

bool QvGIFFile::IsThisFormat(QvFile& file) {
  try {
    ReadGIFTag(file);
    ReadGIFVersion(file);
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() == kQvErrFormat || error.GetErrorCode() == kQvErrVersion) return false;
    throw;
  }
  return true;
}

QvGIFGlobalInfo* QvGIFFile::GIFGlobalInfo() const {
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(mGlobalInfo);
  QV_THROW_IF_NULL(global, kQvErrInternal);
  return global;
}

void QvGIFFile::ReadGlobalHeader() {
  // State left by an earlier open that was never closed is of no use to this one.
  FreeSettingsMemory();
  std::unique_ptr<QvGIFGlobalInfo> global(new (std::nothrow) QvGIFGlobalInfo);
  QV_THROW_IF_NULL(global, kQvErrMemory);
  // Only the looping extension makes a file loop.
  global->mLoopingFlag = 0;
  global->mLoopCount = 0;
  SetGlobalInfo(global.release());

  // The tag and version as ReadGIFTag and ReadGIFVersion read them, but through the window, which
  // for a small file then holds all of it.
  mFileLength = GetLength();
  mPosition = 0;
  CheckTag(Fetch(3));
  mPosition = 3;
  GIFGlobalInfo()->mVersion = VersionOf(Fetch(3));
  mPosition = 6;
  ReadLogScrDesc();
}

void QvGIFFile::ReadLogScrDesc() {
  QvGIFGlobalInfo* global = GIFGlobalInfo();
  mGlobalWidth = GetWord();
  mGlobalHeight = GetWord();
  const u8 packed = GetByte();
  global->mGlobalCTFlag = (packed & 0x80) ? 1 : 0;
  global->mGlobalCTSizeRead = global->mGlobalCTFlag ? u16(2u << (packed & 7)) : 0;
  global->mColorResolution = u8(((packed >> 4) & 7) + 1);
  global->mSortFlag = (packed & 0x08) ? 1 : 0;
  global->mBackgroundIndex = GetByte();
  global->mAspectByte = GetByte();
  if (global->mGlobalCTFlag) ReadColorTable(global->mGlobalCTSizeRead, &global->mGlobalCT);
}

void QvGIFFile::ReadColorTable(u32 count, QvColorTable* table) {
  // At most 256 entries, so the bytes fit in the window at once.
  const u8* bytes = Fetch(count * 3);
  table->SetTableSize(count);
  std::memcpy(table->GetTablePtr(), bytes, count * 3);
  mPosition += count * 3;
}

// ---- Block scan ----

void QvGIFFile::ScanForFrames() {
  mGraphicControlSeen = 0;
  for (;;) {
    // A file that ends where a block would start lacks only its trailer (an interrupted copy, or a
    // writer that never adds one): every frame before is whole, so it reads as if the trailer were
    // there. An end inside a block stays an end of file.
    if (mPosition == mFileLength) {
      mFrameCount = u32(mFramePositions.size());
      return;
    }
    switch (GetByte()) {
      case 0x2C: ScanFrame(); break;
      case 0x21: ScanExtension(); break;
      case 0x00:
        // A stray terminator between blocks.
        break;
      case 0x3B: mFrameCount = u32(mFramePositions.size()); return;
      default: QV_THROW(kQvErrData);
    }
  }
}

void QvGIFFile::ScanFrame() {
  QvGIFFramePosition entry{mGraphicControlSeen, mGraphicControlPosition, mPosition, 0};
  const u32 left = GetWord();
  const u32 top = GetWord();
  const u32 width = GetWord();
  const u32 height = GetWord();
  GrowScreenToHold(left, top, width, height);
  const u8 packed = GetByte();
  if (packed & 0x80) Skip(3u * (2u << (packed & 7)));
  Skip(1);
  SkipSubBlocks();
  entry.mEndPosition = mPosition;
  try {
    mFramePositions.push_back(entry);
  } catch (const std::bad_alloc&) {
    QV_THROW(kQvErrMemory);
  }
  mGraphicControlSeen = 0;
}

void QvGIFFile::GrowScreenToHold(u32 left, u32 top, u32 width, u32 height) {
  // Several encoders place frames partly or wholly off the logical screen. Growing the screen here,
  // once, means every frame handed out lies inside it, which drawing relies on, and a copy written
  // back is a valid file. An empty frame grows nothing and a frame that would need a side above the
  // format's 65535 leaves the screen as it is; both are refused when read.
  if (width == 0 || height == 0) return;
  const u32 right = left + width;
  const u32 bottom = top + height;
  if (right > 0xFFFF || bottom > 0xFFFF) return;
  if (right > mGlobalWidth) mGlobalWidth = right;
  if (bottom > mGlobalHeight) mGlobalHeight = bottom;
}

void QvGIFFile::ScanExtension() {
  switch (GetByte()) {
    case 0xFE: ScanCommentExt(); break;
    case 0xFF: ScanApplicationExt(); break;
    case 0xF9: ScanGraphicControl(); break;
    default: SkipSubBlocks(); break;
  }
}

void QvGIFFile::ScanCommentExt() {
  // The sub-blocks are gathered first and the comment made from them once, so a long comment costs
  // time in proportion to its length.
  std::vector<u8> text;
  try {
    for (u8 size = GetByte(); size != 0; size = GetByte()) {
      const u8* bytes = Fetch(size);
      text.insert(text.end(), bytes, bytes + size);
      mPosition += size;
    }
  } catch (const std::bad_alloc&) {
    QV_THROW(kQvErrMemory);
  }
  std::unique_ptr<QvGIFComment> comment(new (std::nothrow) QvGIFComment(0, nullptr));
  QV_THROW_IF_NULL(comment, kQvErrMemory);
  comment->SetText(u32(text.size()), text.data());
  GIFGlobalInfo()->AppendComment(comment.get());
  comment.release();
}

void QvGIFFile::ScanApplicationExt() {
  const u8 size = GetByte();
  // A size byte of 0 is the extension's terminator: there is nothing more to skip.
  if (size == 0) return;
  if (size != sizeof kNetscapeIdent) {
    Skip(size);
  } else {
    const u8* ident = Fetch(size);
    const bool looping = std::memcmp(ident, kNetscapeIdent, sizeof kNetscapeIdent) == 0;
    mPosition += size;
    if (looping) {
      const u8 first = GetByte();
      if (first == 0) return;
      if (first == 3) {
        Skip(1);
        QvGIFGlobalInfo* global = GIFGlobalInfo();
        global->mLoopCount = GetWord();
        global->mLoopingFlag = 1;
      } else {
        Skip(first);
      }
    }
  }
  SkipSubBlocks();
}

void QvGIFFile::ScanGraphicControl() {
  mGraphicControlSeen = 1;
  mGraphicControlPosition = mPosition;
  SkipSubBlocks();
}

// ---- Frames ----

void QvGIFFile::PositionAtFrame(u32 index) {
  if (index >= mFramePositions.size()) QV_THROW(kQvErrUnhandled);
  const QvGIFFramePosition& entry = mFramePositions[index];
  mPosition = entry.mHasGraphicControl ? entry.mGraphicControlPosition : entry.mImagePosition;
  mCurrentFrame = index;
  mFrameInfoRead = 0;
}

QvImgFmtFrameInfo* QvGIFFile::ReadFrameInfo() {
  LoadFrameInfo();
  QvImgFmtFrameInfo* copy = mCurrentFrameInfo->Duplicate();
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  return copy;
}

void QvGIFFile::LoadFrameInfo() {
  if (mCurrentFrame >= mFramePositions.size()) QV_THROW(kQvErrUnhandled);
  delete mCurrentFrameInfo;
  mCurrentFrameInfo = new (std::nothrow) QvGIFFrameInfo;
  QV_THROW_IF_NULL(mCurrentFrameInfo, kQvErrMemory);
  QvGIFFrameInfo* record = mCurrentFrameInfo;
  const QvGIFFramePosition& entry = mFramePositions[mCurrentFrame];
  try {
    record->mHasGraphicControl = entry.mHasGraphicControl;
    if (entry.mHasGraphicControl) {
      ReadGraphicControl(record);
      mPosition = entry.mImagePosition;
    } else {
      record->mDelay = 0;
      record->mUserInputFlag = 0;
      record->mDisposal = kGIFDisposalNone;
      record->mTransparencyFlag = 0;
      record->mTransparentIndex = 0;
    }
    ReadImageBlockInfo(record);
    mDataPosition = mPosition - 1;
  } catch (...) {
    delete mCurrentFrameInfo;
    mCurrentFrameInfo = nullptr;
    throw;
  }
  mFrameInfoRead = 1;
}

void QvGIFFile::ReadGraphicControl(QvGIFFrameInfo* record) {
  if (GetByte() != 4) QV_THROW(kQvErrData);
  const u8 packed = GetByte();
  record->mDisposal = GetGCPackedDisposal(packed);
  record->mTransparencyFlag = GetGCPackedTransFlag(packed);
  record->mUserInputFlag = GetGCPackedUserInputFlag(packed);
  record->mDelay = GetWord();
  record->mTransparentIndex = GetByte();
  // The rest of the extension's sub-blocks is passed over: the image is reached by its position.
}

void QvGIFFile::ReadImageBlockInfo(QvGIFFrameInfo* record) {
  record->mLeft = GetWord();
  record->mTop = GetWord();
  record->mWidth = GetWord();
  record->mHeight = GetWord();
  const u8 packed = GetByte();
  record->mLocalCTFlag = GetIBPackedLocalCTFlag(packed);
  record->mInterlaceFlag = GetIBPackedInterlaceFlag(packed);
  record->mSortFlag = GetIBPackedSortFlag(packed);
  if (record->mLocalCTFlag)
    ReadColorTable(GetIBPackedLocalCTSize(packed), &record->mLocalCT);
  else
    record->mLocalCT.SetTableSize(0);
  record->mLZWMinCodeSize = GetByte();
}

QvImage* QvGIFFile::ReadFrameImage() {
  const QvReadBudget budget;
  QV_THROW_IF_NULL(mCurrentFrameInfo, kQvErrInternal);
  const QvGIFFrameInfo* record = mCurrentFrameInfo;
  // The frame's place is checked before its pixels cost anything, in 32 bits so that no sum wraps.
  const u32 left = record->mLeft;
  const u32 top = record->mTop;
  const u32 width = record->mWidth;
  const u32 height = record->mHeight;
  if (width == 0 || height == 0) QV_THROW(kQvErrData);
  if (left >= mGlobalWidth || top >= mGlobalHeight || left + width > mGlobalWidth || top + height > mGlobalHeight)
    QV_THROW(kQvErrData);
  // Pixels the frame's data can fill may take the machine's share of memory; others only what a
  // read may take for what its file does not back, and a few bytes of data claiming a huge frame are
  // refused before the frame is made.
  const u64 dataBytes = u64(mFramePositions[mCurrentFrame].mEndPosition) - mDataPosition;
  mFrameBackedByData = u64(width) * height <= MostPixelsFromData(dataBytes, record->mLZWMinCodeSize);
  if (mFrameBackedByData) {
    QvCheckBackedImageSize(width, height, 8);
  } else {
    QvCheckImageSize(width, height, 8);
    if (u64(width) * height > kFramePixelsFreeOfTheData) QV_THROW(kQvErrEndOfFile);
  }

  const QvColorTable* table = record->mLocalCTFlag ? &record->mLocalCT : &GIFGlobalInfo()->mGlobalCT;
  // Not cleared: the decoder writes the pixels, and only those a stream that ends early leaves
  // are cleared after it.
  std::unique_ptr<QvIndexedImage> image(new (std::nothrow)
                                            QvIndexedImage(width, height, table, QvDefaultRowBytesProc, nullptr, 0));
  QV_THROW_IF_NULL(image, kQvErrMemory);

  // The decoder starts on what the window holds of the image data, and reads on from the file.
  mPosition = mDataPosition;
  Fetch(1);
  mDecodeInput = mWindow.get() + (mDataPosition - mWindowStart);
  mDecodeInputEnd = mWindowStart + mWindowCount;
  mDecodeInputCount = mDecodeInputEnd - mDataPosition;
  mDecodeFileLength = mFileLength;

  QvGIFDecode decode;
  DecodeInit(&decode);
  try {
    QvImageLock lock(*image);
    u8* const pixels = lock.Pixels();
    const u32 r = image->GetRowBytes();
    QvGIFEachPass(height, record->mInterlaceFlag != 0, [&](u32 first, u32 rows, u32 step) {
      u8* const start = pixels + first * u64(r);
      const u64 placed = Decode(&decode, start, width, rows, step * r);
      // What the data did not reach gets index 0, as in a cleared image.
      if (placed < u64(width) * rows) ClearRowsFrom(start, width, rows, step * u64(r), placed, 0);
    });
  } catch (...) {
    DecodeEnd(&decode);
    throw;
  }
  DecodeEnd(&decode);

  image->SetFormatInfo(mCurrentFrameInfo);
  mCurrentFrameInfo = nullptr;
  return image.release();
}
