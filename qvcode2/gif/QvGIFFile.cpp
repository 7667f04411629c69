#include "qvcode2/gif/QvGIFFile.h"

#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

QvImgFmtGlobalInfo* QvGIFFile::GetDefaultGlobalInfo() {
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

u8 QvGIFFile::BitDepthFromCTSize(u16 entries) {
  if (entries == 0 || entries > 256) QV_THROW(kQvErrParam);
  u8 bits = 1;
  while ((1u << bits) < entries) ++bits;
  return bits;
}
