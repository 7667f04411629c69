/*
 * Keeps the marker and length, builds exact-count reads and writes on top of the virtual GetBytes
 * and PutBytes, and encodes numbers, strings and handles big-endian. LDataStream moves bytes
 * within a fixed caller buffer, while LHandleStream grows its own handle as it writes. Subclasses
 * move the marker and length through SetMarkerDirect and SetLengthDirect, which skip the clamping
 * done by the public setters.
 */
#include "platform/framework/LStream.h"

#include <algorithm>
#include <cstring>

#include "platform/toolbox/MacErrors.h"

namespace {

// Turns each toolbox error raised here into the framework's exception.
[[noreturn]] void Throw(OSErr err) { throw MakeExceptionCode(err); }

}  // namespace

void LStream::SetMarker(SInt32 offset, SInt16 fromWhere) {
  SInt64 base = 0;
  if (fromWhere == streamFrom_End) base = GetLength();
  if (fromWhere == streamFrom_Marker) base = mMarker;
  // Sums in 64 bits so a large offset cannot wrap before clamping; with length 10 and marker 8, an
  // offset of 5 from the marker lands at 10. Any fromWhere other than the end or the marker counts
  // from the start.
  mMarker = SInt32(std::clamp<SInt64>(base + offset, 0, GetLength()));
}

void LStream::SetLength(SInt32 length) {
  mLength = std::max<SInt32>(length, 0);
  // A shorter length pulls the marker back to the new end.
  mMarker = std::min(mMarker, mLength);
}

OSErr LStream::GetBytes(void*, SInt32& ioCount) {
  // The base stream holds no bytes, so each transfer moves nothing and reports the end.
  ioCount = 0;
  return eofErr;
}

OSErr LStream::PutBytes(const void*, SInt32& ioCount) {
  ioCount = 0;
  return eofErr;
}

void LStream::ReadData(void* buffer, SInt32 count) {
  // The count is checked against the bytes left before GetBytes is called, so a short stream
  // throws without moving the marker.
  if (count < 0 || SInt64(count) > SInt64(GetLength()) - mMarker) Throw(eofErr);
  SInt32 got = count;
  const OSErr err = GetBytes(buffer, got);
  // A short count with no error still throws eofErr.
  if (err != noErr || got != count) Throw(err != noErr ? err : OSErr(eofErr));
}

void LStream::WriteData(const void* buffer, SInt32 count) {
  if (count < 0) Throw(paramErr);
  SInt32 put = count;
  const OSErr err = PutBytes(buffer, put);
  if (err != noErr || put != count) Throw(err != noErr ? err : OSErr(eofErr));
}

UInt32 LStream::ReadBig(int bytes) {
  UInt8 b[4];
  ReadData(b, bytes);
  UInt32 v = 0;
  // Builds the number with the most significant byte first, so bytes 0x01 0x02 read as 258.
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[i];
  return v;
}

void LStream::WriteBig(UInt32 v, int bytes) {
  UInt8 b[4];
  // Fills the bytes from the last one backwards, so the lowest byte of v ends up last.
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[i] = UInt8(v);
  WriteData(b, bytes);
}

void LStream::ReadPString(StringPtr text) {
  UInt8 length;
  ReadData(&length, 1);
  // The length byte is stored only after the text has been read, so a throw leaves the old length
  // in text[0]; text needs room for 256 bytes.
  ReadData(text + 1, length);
  text[0] = length;
}

void LStream::WritePString(ConstStr255Param text) { WriteData(text, 1 + text[0]); }

Handle LStream::ReadHandle() {
  SInt32 size;
  *this >> size;
  // The size is checked against the bytes left before allocating, so a damaged count cannot ask
  // for a huge handle.
  if (size < 0 || SInt64(size) > SInt64(GetLength()) - mMarker) Throw(eofErr);
  Handle h = NewHandle(size);
  if (!h) Throw(memFullErr);
  try {
    ReadData(*h, size);
  } catch (...) {
    // Frees the new handle before passing the exception on.
    DisposeHandle(h);
    throw;
  }
  return h;
}

void LStream::WriteHandle(Handle h) {
  // A null handle is written as an empty block of size 0.
  const Size size = h ? GetHandleSize(h) : 0;
  if (size > 0x7FFFFFFF) Throw(paramErr);
  *this << SInt32(size);
  if (size > 0) WriteData(*h, SInt32(size));
}

LStream& LStream::operator>>(UInt8& v) {
  v = UInt8(ReadBig(1));
  return *this;
}
LStream& LStream::operator>>(SInt8& v) {
  v = SInt8(ReadBig(1));
  return *this;
}
LStream& LStream::operator>>(bool& v) {
  v = ReadBig(1) != 0;
  return *this;
}
LStream& LStream::operator>>(SInt16& v) {
  v = SInt16(ReadBig(2));
  return *this;
}
LStream& LStream::operator>>(UInt16& v) {
  v = UInt16(ReadBig(2));
  return *this;
}
LStream& LStream::operator>>(SInt32& v) {
  v = SInt32(ReadBig(4));
  return *this;
}
LStream& LStream::operator>>(UInt32& v) {
  v = ReadBig(4);
  return *this;
}
// A Rect reads top, left, bottom, right; a Point reads v before h, while an SPoint32 reads h
// before v.
LStream& LStream::operator>>(Rect& r) { return *this >> r.top >> r.left >> r.bottom >> r.right; }
LStream& LStream::operator>>(Point& p) { return *this >> p.v >> p.h; }
LStream& LStream::operator>>(SPoint32& p) { return *this >> p.h >> p.v; }
LStream& LStream::operator>>(SDimension16& d) { return *this >> d.width >> d.height; }
LStream& LStream::operator>>(SDimension32& d) { return *this >> d.width >> d.height; }

LStream& LStream::operator<<(UInt8 v) {
  WriteBig(v, 1);
  return *this;
}
LStream& LStream::operator<<(SInt8 v) {
  WriteBig(UInt8(v), 1);
  return *this;
}
LStream& LStream::operator<<(bool v) {
  WriteBig(v ? 1 : 0, 1);
  return *this;
}
LStream& LStream::operator<<(SInt16 v) {
  WriteBig(UInt16(v), 2);
  return *this;
}
LStream& LStream::operator<<(UInt16 v) {
  WriteBig(v, 2);
  return *this;
}
LStream& LStream::operator<<(SInt32 v) {
  WriteBig(UInt32(v), 4);
  return *this;
}
LStream& LStream::operator<<(UInt32 v) {
  WriteBig(v, 4);
  return *this;
}
LStream& LStream::operator<<(const Rect& r) { return *this << r.top << r.left << r.bottom << r.right; }
// The writes use the same orders as the reads, so values come back as they went in.
LStream& LStream::operator<<(const Point& p) { return *this << p.v << p.h; }
LStream& LStream::operator<<(const SPoint32& p) { return *this << p.h << p.v; }
LStream& LStream::operator<<(const SDimension16& d) { return *this << d.width << d.height; }
LStream& LStream::operator<<(const SDimension32& d) { return *this << d.width << d.height; }

// LDataStream

LDataStream::LDataStream(void* buffer, SInt32 length) { SetBuffer(buffer, length); }

void LDataStream::SetBuffer(void* buffer, SInt32 length) {
  mBuffer = static_cast<UInt8*>(buffer);
  // A null buffer or a negative length gives capacity 0.
  mCapacity = buffer ? std::max<SInt32>(length, 0) : 0;
  // The whole buffer counts as data, so it can be read at once, and writing overwrites it from the
  // start.
  SetLengthDirect(mCapacity);
  SetMarkerDirect(0);
}

void LDataStream::SetLength(SInt32 length) { LStream::SetLength(std::min(length, mCapacity)); }

OSErr LDataStream::GetBytes(void* buffer, SInt32& ioCount) {
  const SInt32 available = GetLength() - GetMarker();
  // Copies only what lies before the end: asking for 10 bytes with 4 left copies 4 and returns
  // eofErr with ioCount set to 4.
  const SInt32 n = std::clamp<SInt32>(ioCount, 0, available);
  if (n > 0) std::memcpy(buffer, mBuffer + GetMarker(), std::size_t(n));
  SetMarkerDirect(GetMarker() + n);
  const OSErr err = n < ioCount ? eofErr : noErr;
  ioCount = n;
  return err;
}

OSErr LDataStream::PutBytes(const void* buffer, SInt32& ioCount) {
  // Room is measured to the capacity, not the length, so a write may extend the length up to the
  // buffer's end.
  const SInt32 room = mCapacity - GetMarker();
  const SInt32 n = std::clamp<SInt32>(ioCount, 0, room);
  if (n > 0) std::memcpy(mBuffer + GetMarker(), buffer, std::size_t(n));
  SetMarkerDirect(GetMarker() + n);
  if (GetMarker() > GetLength()) SetLengthDirect(GetMarker());
  const OSErr err = n < ioCount ? eofErr : noErr;
  ioCount = n;
  return err;
}

// LHandleStream

LHandleStream::LHandleStream() : LHandleStream(nullptr) {}

LHandleStream::LHandleStream(Handle data) { SetDataHandle(data); }

LHandleStream::~LHandleStream() { DisposeHandle(mData); }

void LHandleStream::SetDataHandle(Handle data) {
  if (!data) {
    // A null handle is replaced by a new empty one so that mData is never null.
    data = NewHandle(0);
    if (!data) Throw(memFullErr);
  }
  // Passing the current handle again keeps it rather than disposing it.
  if (data != mData) DisposeHandle(mData);
  mData = data;
  SetLengthDirect(SInt32(std::min<Size>(GetHandleSize(mData), 0x7FFFFFFF)));
  SetMarkerDirect(0);
}

Handle LHandleStream::DetachDataHandle() {
  // The new handle is made before the old one is released, so a failed allocation throws with the
  // stream unchanged.
  Handle fresh = NewHandle(0);
  if (!fresh) Throw(memFullErr);
  Handle old = mData;
  mData = fresh;
  SetLengthDirect(0);
  SetMarkerDirect(0);
  return old;
}

void LHandleStream::SetLength(SInt32 length) {
  length = std::max<SInt32>(length, 0);
  // The handle is resized first, and on failure the length is left untouched.
  SetHandleSize(mData, length);
  if (MemError() != noErr) Throw(memFullErr);
  LStream::SetLength(length);
}

OSErr LHandleStream::GetBytes(void* buffer, SInt32& ioCount) {
  const SInt32 available = GetLength() - GetMarker();
  const SInt32 n = std::clamp<SInt32>(ioCount, 0, available);
  if (n > 0) std::memcpy(buffer, *mData + GetMarker(), std::size_t(n));
  SetMarkerDirect(GetMarker() + n);
  const OSErr err = n < ioCount ? eofErr : noErr;
  ioCount = n;
  return err;
}

OSErr LHandleStream::PutBytes(const void* buffer, SInt32& ioCount) {
  // A count of zero or less writes nothing and succeeds.
  if (ioCount <= 0) {
    ioCount = 0;
    return noErr;
  }
  // Computed in 64 bits, so a marker plus count beyond the 32-bit range is refused instead of
  // wrapping.
  const SInt64 end = SInt64(GetMarker()) + ioCount;
  if (end > 0x7FFFFFFF) {
    ioCount = 0;
    return memFullErr;
  }
  if (end > GetLength()) {
    // Grows the handle before copying; mData is dereferenced only after the resize because
    // resizing may move the block.
    SetHandleSize(mData, end);
    if (MemError() != noErr) {
      ioCount = 0;
      return memFullErr;
    }
    SetLengthDirect(SInt32(end));
  }
  std::memcpy(*mData + GetMarker(), buffer, std::size_t(ioCount));
  SetMarkerDirect(SInt32(end));
  return noErr;
}
