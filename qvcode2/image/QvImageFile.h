#pragma once
// A file of several frames, read or written through a fixed sequence of steps that a format fills
// in: header, frame scan and positioning, frame records and images on the way in; header, frames and
// trailer on the way out. It is also the file itself: located, created, opened and closed as one.
//
// Reading: Open (read) reads the header and scans the frames; ReadNextFrame then hands out each
// frame in turn. Writing: settings, Open (write), WriteNextFrame per frame; the trailer follows the
// frame that reaches the announced count.

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/files/QvFile.h"

class QvImage;
class QvImgFmtFrameInfo;
class QvImgFmtGlobalInfo;

// Stored and never consulted.
enum QvIFProgressMode : u8 {
  kQvIFProgressNone = 0,
  kQvIFProgressPerFrame = 1,
};

class QvImageFile : public QvFile {
 public:
  QvImageFile();
  explicit QvImageFile(const QvFileLocation& location);
  QvImageFile(const QvImageFile&) = delete;
  QvImageFile& operator=(const QvImageFile&) = delete;

  // Steps a format provides.
  virtual void ScanForFrames() = 0;
  virtual void ReadGlobalHeader() = 0;
  virtual void WriteGlobalHeader() = 0;
  virtual void WriteFrame(QvImage* image, QvImgFmtFrameInfo* record) = 0;
  virtual void WriteGlobalTrailer() = 0;
  // Frees what the format kept for reading; run by Close.
  virtual void FreeSettingsMemory() {}
  // Writes what the format held back of its output; run by Close before the file is closed.
  virtual void FlushOutput() {}
  virtual void SetNumberOfFrames(u32 count) { mFrameCount = count; }
  virtual void SetGlobalSize(u32 width, u32 height);
  // The current frame's record; the caller owns it.
  virtual QvImgFmtFrameInfo* ReadFrameInfo() = 0;
  // Reads the current frame's record for ReadFrameImage when the caller wants no copy of it. A format
  // that keeps its own record overrides it to skip making the copy.
  virtual void LoadFrameInfo();
  // The current frame's image; the caller owns it.
  virtual QvImage* ReadFrameImage() = 0;
  virtual void PositionAtFrame(u32 index) = 0;
  // New records the caller owns.
  virtual QvImgFmtGlobalInfo* GetDefaultGlobalInfo() = 0;
  virtual QvImgFmtFrameInfo* GetDefaultFrameInfo(QvImage* image) = 0;
  // A copy of the global record (the caller owns it); 27 when there is none.
  virtual QvImgFmtGlobalInfo* GetGlobalInfo();
  // Deletes the current record and takes the given one.
  virtual void SetGlobalInfo(QvImgFmtGlobalInfo* record);
  // Leaves an open file open: the owner closes it.
  virtual ~QvImageFile();

  // Without the write bit the file is read at once: header, frame scan, frame 0. With it, the
  // settings are kept and a global record is made when none was set. A failed read leaves the file
  // open for the caller to close.
  void Open(u16 permission, u8 closeOnClose, i16 referenceNumber);
  // Once per open: header, scan, first frame.
  void StartRead();
  // Resets everything but the logical screen size and lets the format free its reading state. A file
  // opened for writing with 0 frames announced and none written gets its header and trailer first,
  // so that it is a complete, empty file.
  void Close();

  u32 GetNumberOfFrames() const { return mFrameCount; }
  u32 GetGlobalWidth() const { return mGlobalWidth; }
  u32 GetGlobalHeight() const { return mGlobalHeight; }

  // The next frame's image, carrying its record where the format gives it one; the caller owns it.
  // Past the last frame it raises 38.
  QvImage* ReadNextFrame();
  // 38 for an index past the last frame.
  QvImage* ReadFrameAtIndex(u32 index);
  // Opens the location, reads its first frame with its record and closes it again; when global is
  // given it receives a copy of the global record (the caller owns both). On failure nothing is
  // handed out and the file is closed.
  QvImage* ReadSingeImageFile(const QvFileLocation& location, QvImgFmtGlobalInfo** global);

  void StartWrite();
  // Writes the header before the first frame and the trailer after the frame that reaches the
  // announced count.
  void WriteNextFrame(QvImage* image, QvImgFmtFrameInfo* record);
  // With the format's default record for the image.
  void WriteNextFrame(QvImage* image);
  void FinishWrite();

  void SetProgressMode(QvIFProgressMode mode) { mProgressMode = mode; }

 protected:
  // Resets the state of one open; the global record is forgotten, not deleted, and the logical screen
  // size is kept.
  void Init();

  QvIFProgressMode mProgressMode;
  u32 mFrameCount;
  u32 mGlobalWidth = 0;
  u32 mGlobalHeight = 0;
  u8 mStarted;
  // Reading: the frame the next ReadNextFrame reads (the frame count once all are read). Writing:
  // the frames written.
  u32 mCurrentFrame;
  u8 mFrameInfoRead;
  QvImgFmtGlobalInfo* mGlobalInfo;

 private:
  void DeleteGlobalInfo();

  u8 mOpenForWriting = 0;
};
