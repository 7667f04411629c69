#pragma once
// A file opened by location or adopted by reference number, read and written at the current mark
// with no buffering of its own. In counting mode (permission 6) nothing is opened and writes only add
// up their sizes, to measure how large a file would be.
//
// Destroying an open QvFile leaves the file open: owners close explicitly, on error paths too.

#include "qvcode2/files/QvFileLocator.h"

class QvFile : public QvFileLocator {
 public:
  // Permissions given to Open.
  static constexpr u16 kRead = 1;
  static constexpr u16 kWrite = 2;
  static constexpr u16 kReadWrite = 3;
  static constexpr u16 kCount = 6;

  QvFile() = default;
  explicit QvFile(const QvFileLocation& location) : QvFileLocator(location) {}

  // referenceNumber 0 opens the location's data fork; any other adopts that open file, which its
  // owner closes unless closeOnClose is set.
  void Open(u16 permission, u8 closeOnClose, i16 referenceNumber);
  // A failed flush is still raised, but once the close itself succeeded the object is closed.
  void Close();

  void Read(void* buffer, u32 count) { ReadData(buffer, count); }
  void Write(const void* buffer, u32 count) { WriteData(buffer, count); }
  void ReadData(void* buffer, u32 count);
  // SetPosition(0, offset) and ReadData in one call to the file system.
  void ReadDataAt(i32 offset, void* buffer, u32 count);
  void WriteData(const void* buffer, u32 count);

  i32 GetPosition() const;
  // mode 0 from the start, 1 from the mark, 2 from the logical end.
  void SetPosition(i16 mode, i32 offset);
  // The logical end when open for real, else the bytes written in the last (or current) run.
  u32 GetLength() const;
  void SetLength(u32 length);

  void Create();
  void Delete();

  bool IsOpen() const { return mOpen != 0; }
  // Opened with kCount: writes only count their bytes.
  bool IsCounting() const { return (mPermission & kCount) == kCount; }
  i16 GetFileRef() const { return mFileRef; }

  u8 ReadByte();
  u16 ReadWordBE();
  u16 ReadWordLE();
  u32 ReadLongBE();
  u32 ReadLongLE();
  void WriteByte(u8 value);
  void WriteWordBE(u16 value);
  void WriteWordLE(u16 value);
  void WriteLongBE(u32 value);
  void WriteLongLE(u32 value);

  // The file object's own table: file-system errors only.
  static u32 TranslateMacErr(OSErr err);

 private:
  u8 mOpen = 0;
  u16 mPermission = 0;
  u32 mByteCount = 0;
  i16 mFileRef = 0;
  u8 mCloseOnClose = 0;
};

// Closes the file if it is open, for the way out of a failed operation: a failure to close is
// dropped, because the error already on its way is the one the caller needs.
void QvCloseQuietly(QvFile& file);

// Raises a File Manager result through the file object's table, with the result as platform code
// (QV_THROW_OS, from qvcode2/base/QvErrorCode.h).
#define QV_THROW_IF_FILE_ERR(osErr)                                                        \
  do {                                                                                     \
    const OSErr qvFileErr_ = (osErr);                                                      \
    if (qvFileErr_ != noErr) QV_THROW_OS(QvFile::TranslateMacErr(qvFileErr_), qvFileErr_); \
  } while (0)
