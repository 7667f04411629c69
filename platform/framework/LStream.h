#pragma once
// Byte streams with a marker. Numbers are read and written big-endian, the byte order of view
// resources and of every record the system stores. Reading past the end throws
// ExceptionCode(eofErr), so a short or damaged resource can never be read as garbage; a write that
// the stream cannot hold throws ExceptionCode(eofErr), or memFullErr when a handle cannot grow.

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/MacMemory.h"

struct SPoint32 {
  SInt32 h;
  SInt32 v;
};

struct SDimension16 {
  SInt16 width;
  SInt16 height;
};

struct SDimension32 {
  SInt32 width;
  SInt32 height;
};

class LStream {
 public:
  LStream() = default;
  LStream(const LStream&) = delete;
  LStream& operator=(const LStream&) = delete;
  virtual ~LStream() = default;

  SInt32 GetMarker() const { return mMarker; }
  // Clamped to 0 … length.
  virtual void SetMarker(SInt32 offset, SInt16 fromWhere = streamFrom_Start);
  virtual SInt32 GetLength() const { return mLength; }
  virtual void SetLength(SInt32 length);
  Boolean AtEnd() const { return mMarker >= GetLength(); }

  // The whole count or an exception; nothing is consumed on failure.
  void ReadData(void* buffer, SInt32 count);
  void WriteData(const void* buffer, SInt32 count);
  // As much as there is: the count actually read or written comes back in ioCount.
  virtual OSErr GetBytes(void* buffer, SInt32& ioCount);
  virtual OSErr PutBytes(const void* buffer, SInt32& ioCount);

  // Length byte and text; the string holds at most 255 bytes.
  void ReadPString(StringPtr text);
  void WritePString(ConstStr255Param text);
  // A length-prefixed block: the byte count (i32), then the bytes.
  Handle ReadHandle();
  void WriteHandle(Handle h);

  LStream& operator>>(UInt8& v);
  LStream& operator>>(SInt8& v);
  LStream& operator>>(bool& v);
  LStream& operator>>(SInt16& v);
  LStream& operator>>(UInt16& v);
  LStream& operator>>(SInt32& v);
  LStream& operator>>(UInt32& v);
  LStream& operator>>(StringPtr text) {
    ReadPString(text);
    return *this;
  }
  LStream& operator>>(Rect& r);
  LStream& operator>>(Point& p);
  LStream& operator>>(SPoint32& p);
  LStream& operator>>(SDimension16& d);
  LStream& operator>>(SDimension32& d);

  LStream& operator<<(UInt8 v);
  LStream& operator<<(SInt8 v);
  LStream& operator<<(bool v);
  LStream& operator<<(SInt16 v);
  LStream& operator<<(UInt16 v);
  LStream& operator<<(SInt32 v);
  LStream& operator<<(UInt32 v);
  LStream& operator<<(ConstStr255Param text) {
    WritePString(text);
    return *this;
  }
  LStream& operator<<(const Rect& r);
  LStream& operator<<(const Point& p);
  LStream& operator<<(const SPoint32& p);
  LStream& operator<<(const SDimension16& d);
  LStream& operator<<(const SDimension32& d);

  enum : SInt16 {
    streamFrom_Start = 1,
    streamFrom_End = 2,
    streamFrom_Marker = 3,
  };

 protected:
  void SetMarkerDirect(SInt32 marker) { mMarker = marker; }
  void SetLengthDirect(SInt32 length) { mLength = length; }

 private:
  UInt32 ReadBig(int bytes);
  void WriteBig(UInt32 v, int bytes);

  SInt32 mMarker = 0;
  SInt32 mLength = 0;
};

// A stream over memory the caller keeps: it never grows; writing past its end fails.
class LDataStream : public LStream {
 public:
  LDataStream() = default;
  LDataStream(void* buffer, SInt32 length);
  void SetBuffer(void* buffer, SInt32 length);
  void* GetBuffer() const { return mBuffer; }
  void SetLength(SInt32 length) override;
  OSErr GetBytes(void* buffer, SInt32& ioCount) override;
  OSErr PutBytes(const void* buffer, SInt32& ioCount) override;

 private:
  UInt8* mBuffer = nullptr;
  SInt32 mCapacity = 0;
};

// A stream over a handle it owns (a new empty one by default); writing past the end grows it.
class LHandleStream : public LStream {
 public:
  LHandleStream();
  // Takes over the handle (null: a new empty one); its size is the stream's length.
  explicit LHandleStream(Handle data);
  ~LHandleStream() override;

  void SetLength(SInt32 length) override;
  OSErr GetBytes(void* buffer, SInt32& ioCount) override;
  OSErr PutBytes(const void* buffer, SInt32& ioCount) override;

  Handle GetDataHandle() const { return mData; }
  // Hands the handle to the caller; the stream is left empty with a new handle.
  Handle DetachDataHandle();
  // Replaces the handle, disposing of the old one.
  void SetDataHandle(Handle data);

 private:
  Handle mData = nullptr;
};
