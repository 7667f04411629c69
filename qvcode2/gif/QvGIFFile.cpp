/*
 * Releases the GIF file's read and write state, reports the frame count, and builds default
 * records for writing. FreeSettingsMemory returns the object to its just-constructed state after a
 * read or write. The two GetDefault methods fill a fresh record that the caller owns once it is
 * released.
 */
#include "qvcode2/gif/QvGIFFile.h"

#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

QvGIFFile::QvGIFFile() = default;

QvGIFFile::QvGIFFile(const QvFileLocation& location) : QvImageFile(location) {}

QvGIFFile::~QvGIFFile() { delete mCurrentFrameInfo; }

void QvGIFFile::FreeSettingsMemory() {
  // The pixel codes counted by mDecodePixelCodes lived in this block, so the count is cleared
  // along with it.
  mDecodeBlock.reset();
  mDecodePixelCodes = 0;
  mFramePositions.clear();
  mFramePositions.shrink_to_fit();
  // Nulling the pointer after the delete keeps the destructor from deleting the same record again.
  delete mCurrentFrameInfo;
  mCurrentFrameInfo = nullptr;
  mGraphicControlSeen = 0;
  mGraphicControlPosition = 0;
  mDataPosition = 0;
  mFileLength = 0;
  mPosition = 0;
  mWindow.reset();
  mWindowStart = 0;
  mWindowCount = 0;
  mDecodeInput = nullptr;
  mOut.reset();
  mOutCount = 0;
  mOutKept = 0;
}

u16 QvGIFFile::GetFrameCount() const { return u16(mFramePositions.size()); }

QvImgFmtGlobalInfo* QvGIFFile::GetDefaultGlobalInfo() {
  // The unique_ptr holds the record until release, so a throw in between still frees it.
  std::unique_ptr<QvGIFGlobalInfo> record(new (std::nothrow) QvGIFGlobalInfo);
  QV_THROW_IF_NULL(record, kQvErrMemory);
  record->mVersion = 0;
  record->mGlobalCTFlag = 0;
  record->mColorResolution = 0;
  record->mGlobalCTSizeRead = 0;
  record->mSortFlag = 0;
  record->mBackgroundIndex = 0;
  record->mLoopingFlag = 0;
  record->mLoopCount = 0;
  record->mAspectByte = 0;
  return record.release();
}

QvImgFmtFrameInfo* QvGIFFile::GetDefaultFrameInfo(QvImage* image) {
  // Only an indexed image has the palette that a frame record needs.
  const auto* indexed = dynamic_cast<const QvIndexedImage*>(image);
  if (!indexed) QV_THROW(kQvErrParam);
  // The record's fields are 16 bits wide; a larger image would be written with a false size.
  if (indexed->GetWidth() > 0xFFFF || indexed->GetHeight() > 0xFFFF) QV_THROW(kQvErrParam);
  const QvColorTable* palette = indexed->GetColorTablePtr();
  if (palette->GetTableSize() > 256) QV_THROW(kQvErrParam);
  // Worked example: a palette of 5 entries gives a code size of 3 bits.
  const u8 bits = BitDepthFromCTSize(u16(palette->GetTableSize()));
  std::unique_ptr<QvGIFFrameInfo> record(new (std::nothrow) QvGIFFrameInfo);
  QV_THROW_IF_NULL(record, kQvErrMemory);
  record->mLeft = 0;
  record->mTop = 0;
  record->mWidth = u16(indexed->GetWidth());
  record->mHeight = u16(indexed->GetHeight());
  record->mLocalCTFlag = 1;
  record->mLocalCT = *palette;
  record->mSortFlag = 0;
  record->mInterlaceFlag = 0;
  record->mLZWMinCodeSize = bits;
  record->mHasGraphicControl = 0;
  record->mDelay = 0;
  record->mUserInputFlag = 0;
  record->mDisposal = kGIFDisposalLeave;
  record->mTransparencyFlag = 0;
  record->mTransparentIndex = 0;
  return record.release();
}

u8 QvGIFFile::BitDepthFromCTSize(u16 entries) {
  if (entries == 0 || entries > 256) QV_THROW(kQvErrParam);
  u8 bits = 1;
  while ((1u << bits) < entries) ++bits;
  return bits;
}
