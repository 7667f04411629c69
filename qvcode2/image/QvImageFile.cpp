/*
 * Runs the fixed read and write sequences of a multi-frame image file over steps that a format
 * supplies. Opening for reading resets the per-open state; StartRead then reads the header, scans
 * the frames and positions at frame 0, and mCurrentFrame tracks the next frame to hand out.
 * Writing keeps the settings made before Open, writes the header with the first frame, and writes
 * the trailer once mCurrentFrame reaches the announced count. Close flushes output, closes the
 * file and resets the state, and the same reset runs when flushing fails.
 */
#include "qvcode2/image/QvImageFile.h"

#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"

QvImageFile::QvImageFile() { Init(); }

QvImageFile::QvImageFile(const QvFileLocation& location) : QvFile(location) { Init(); }

QvImageFile::~QvImageFile() { DeleteGlobalInfo(); }

void QvImageFile::Init() {
  mProgressMode = kQvIFProgressNone;
  mFrameCount = 0;
  mStarted = 0;
  mCurrentFrame = 0;
  mFrameInfoRead = 0;
  mGlobalInfo = nullptr;
}

void QvImageFile::DeleteGlobalInfo() {
  delete mGlobalInfo;
  mGlobalInfo = nullptr;
}

void QvImageFile::SetGlobalSize(u32 width, u32 height) {
  mGlobalWidth = width;
  mGlobalHeight = height;
}

QvImgFmtGlobalInfo* QvImageFile::GetGlobalInfo() {
  if (!mGlobalInfo) QV_THROW(kQvErrInternal);
  return mGlobalInfo->Duplicate();
}

void QvImageFile::SetGlobalInfo(QvImgFmtGlobalInfo* record) {
  if (record == mGlobalInfo) return;
  delete mGlobalInfo;
  mGlobalInfo = record;
}

void QvImageFile::Open(u16 permission, u8 closeOnClose, i16 referenceNumber) {
  if ((permission & kWrite) == 0) {
    // A record left from an earlier use of this object is replaced by the one the header gives.
    DeleteGlobalInfo();
    Init();
    QvFile::Open(permission, closeOnClose, referenceNumber);
    mOpenForWriting = 0;
    StartRead();
    return;
  }
  // Init is not run for writing, so the frame count and global record set before Open are kept.
  QvFile::Open(permission, closeOnClose, referenceNumber);
  mOpenForWriting = 1;
  if (!mGlobalInfo) mGlobalInfo = GetDefaultGlobalInfo();
}

void QvImageFile::StartRead() {
  // mStarted limits the header read and frame scan to one run per open.
  if (mStarted) return;
  ReadGlobalHeader();
  ScanForFrames();
  mStarted = 1;
  // A file without frames has no frame 0 to stand at; reading a frame then raises 38.
  if (mFrameCount > 0) {
    PositionAtFrame(0);
  } else {
    mCurrentFrame = 0;
  }
}

void QvImageFile::Close() {
  if (IsOpen() && mOpenForWriting) {
    try {
      // With nothing written and nothing announced, writing the header and trailer produces a
      // complete, empty file.
      if (!mStarted && mFrameCount == 0) {
        StartWrite();
        FinishWrite();
      }
      FlushOutput();
    } catch (...) {
      QvCloseQuietly(*this);
      DeleteGlobalInfo();
      Init();
      mOpenForWriting = 0;
      FreeSettingsMemory();
      throw;
    }
  }
  QvFile::Close();
  DeleteGlobalInfo();
  Init();
  mOpenForWriting = 0;
  FreeSettingsMemory();
}

void QvImageFile::LoadFrameInfo() { delete ReadFrameInfo(); }

QvImage* QvImageFile::ReadNextFrame() {
  if (mCurrentFrame >= mFrameCount) QV_THROW(kQvErrUnhandled);
  LoadFrameInfo();
  std::unique_ptr<QvImage> image(ReadFrameImage());
  // Positions at the next frame only when one exists; otherwise the index moves to the count, so
  // the next call raises.
  if (mCurrentFrame + 1 < mFrameCount) {
    PositionAtFrame(mCurrentFrame + 1);
  } else {
    mCurrentFrame = mFrameCount;
  }
  return image.release();
}

QvImage* QvImageFile::ReadFrameAtIndex(u32 index) {
  if (index >= mFrameCount) QV_THROW(kQvErrUnhandled);
  PositionAtFrame(index);
  LoadFrameInfo();
  return ReadFrameImage();
}

QvImage* QvImageFile::ReadSingeImageFile(const QvFileLocation& location, QvImgFmtGlobalInfo** global) {
  std::unique_ptr<QvImgFmtGlobalInfo> globalCopy;
  std::unique_ptr<QvImgFmtFrameInfo> record;
  std::unique_ptr<QvImage> image;
  // Cleared up front, so a failure hands out nothing.
  if (global) *global = nullptr;
  try {
    SetLocation(location);
    Open(kRead, 1, 0);
    // The copy of the global record is taken before any frame is read.
    if (global) globalCopy.reset(GetGlobalInfo());
    if (mCurrentFrame >= mFrameCount) QV_THROW(kQvErrUnhandled);
    record.reset(ReadFrameInfo());
    image.reset(ReadFrameImage());
    // The record moves into the image, which owns it from then on.
    image->SetFormatInfo(record.release());
    Close();
  } catch (...) {
    if (IsOpen()) {
      try {
        Close();
      } catch (...) {
        // The first error is the one reported.
      }
    }
    throw;
  }
  // The out parameter is filled only once every step has succeeded.
  if (global) *global = globalCopy.release();
  return image.release();
}

void QvImageFile::StartWrite() {
  WriteGlobalHeader();
  mStarted = 1;
}

void QvImageFile::WriteNextFrame(QvImage* image, QvImgFmtFrameInfo* record) {
  if (!mStarted) StartWrite();
  WriteFrame(image, record);
  ++mCurrentFrame;
  // With 3 frames announced, the trailer is written on the third call.
  if (mCurrentFrame >= mFrameCount) FinishWrite();
}

void QvImageFile::WriteNextFrame(QvImage* image) {
  // The default record lives only for the duration of this write.
  std::unique_ptr<QvImgFmtFrameInfo> record(GetDefaultFrameInfo(image));
  QV_THROW_IF_NULL(record, kQvErrMemory);
  WriteNextFrame(image, record.get());
}

void QvImageFile::FinishWrite() { WriteGlobalTrailer(); }
