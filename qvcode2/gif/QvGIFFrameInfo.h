#pragma once
// The per-frame GIF record that a frame's indexed image holds as its format record: place and size,
// local colour table, interlacing, code size and the graphic control values. A plain value.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/gif/QvGIFDisposal.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvImgFmtFrameInfo.h"

class QvGIFFrameInfo : public QvImgFmtFrameInfo {
 public:
  QvGIFFrameInfo() = default;
  QvGIFFrameInfo(const QvGIFFrameInfo& other) = default;
  QvGIFFrameInfo& operator=(const QvGIFFrameInfo& other) = default;

  void GetFormatName(char* name) const override;
  ~QvGIFFrameInfo() override = default;
  QvImgFmtFrameInfo* Duplicate() const override;

  u16 mLeft = 0;
  u16 mTop = 0;
  u16 mWidth = 0;
  u16 mHeight = 0;
  u8 mLocalCTFlag = 1;
  QvColorTable mLocalCT;
  u8 mSortFlag = 0;
  u8 mInterlaceFlag = 0;
  u8 mLZWMinCodeSize = 8;  // as read, or as last written
  u8 mHasGraphicControl = 1;
  u16 mDelay = 0;  // hundredths of a second
  u8 mUserInputFlag = 0;
  QvGIFDisposal mDisposal = kGIFDisposalNone;
  u8 mTransparencyFlag = 0;
  u8 mTransparentIndex = 0;
};
