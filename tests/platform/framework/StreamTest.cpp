/*
 * Checks the framework's streams: values written big-endian into a growing handle stream and read
 * back from a fixed data stream, reads and writes past the end throwing eofErr, and handle streams
 * that grow, hand over their handle and carry length-prefixed blocks.
 */
#include "platform/framework/LStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/toolbox/MacErrors.h"

namespace {

// Answers the error value carried by the ExceptionCode that f throws, or noErr when f returns
// normally.
OSErr ThrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (ExceptionCode code) {
    return OSErr(ExceptionValue(code));
  }
  return noErr;
}

TEST(Stream, NumbersAreBigEndianBothWays) {
  LHandleStream out;
  const Rect r{1, -2, 300, 400};
  Str255 name = "\x05Hello";
  out << UInt8(0xAB) << SInt16(-2) << UInt32(0x01020304) << true << r << Point{7, -8} << SPoint32{-70000, 80000}
      << SDimension32{5, 6} << static_cast<ConstStr255Param>(name);
  // Worked through: SInt16 -2 is FF FE, true is one byte 1, the Rect's four fields follow in order
  // (300 is 01 2C), Point{7, -8} is 00 07 FF F8 with -8 read back as h, and the Str255 is its
  // length byte then its text.
  const UInt8 expected[] = {0xAB, 0xFF, 0xFE, 1, 2, 3, 4, 1, 0, 1, 0xFF, 0xFE, 0x01, 0x2C, 0x01, 0x90, 0, 7, 0xFF, 0xF8,
                            0xFF, 0xFE, 0xEE, 0x90, 0, 1, 0x38, 0x80, 0, 0, 0, 5, 0, 0, 0, 6, 5, 'H', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(out.GetLength(), SInt32(sizeof expected));
  EXPECT_EQ(std::memcmp(*out.GetDataHandle(), expected, sizeof expected), 0);

  LDataStream in(const_cast<UInt8*>(expected), sizeof expected);
  UInt8 b;
  SInt16 s;
  UInt32 u;
  bool flag;
  Rect rr;
  Point p;
  SPoint32 p32;
  SDimension32 d;
  Str255 text;
  in >> b >> s >> u >> flag >> rr >> p >> p32 >> d >> text;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_TRUE(flag);
  EXPECT_EQ(rr.right, 400);
  EXPECT_EQ(p.h, -8);
  EXPECT_EQ(p32.h, -70000);
  EXPECT_EQ(p32.v, 80000);
  EXPECT_EQ(d.height, 6);
  EXPECT_EQ(std::memcmp(text, name, 6), 0);
  EXPECT_TRUE(in.AtEnd());
}

TEST(Stream, ReadingPastTheEndThrowsAndConsumesNothing) {
  UInt8 bytes[] = {0, 1, 0, 9, 200};
  LDataStream in(bytes, sizeof bytes);
  SInt32 v = 0;
  in >> v;
  // The bytes 0, 1, 0, 9 read as 0x00010009, leaving only the 200.
  EXPECT_EQ(v, 0x00010009);
  EXPECT_EQ(ThrownBy([&] { in >> v; }), eofErr);
  // The failed read leaves the marker where it was.
  EXPECT_EQ(in.GetMarker(), 4);
  // A string whose length byte runs past the end.
  Str255 text;
  // The length byte 200 promises text that is not there.
  EXPECT_EQ(ThrownBy([&] { in >> text; }), eofErr);
  // A fixed buffer does not grow.
  in.SetMarker(0, LStream::streamFrom_End);
  EXPECT_EQ(ThrownBy([&] { in << SInt16(1); }), eofErr);
  // Seeking before the start stops at 0.
  in.SetMarker(-100, LStream::streamFrom_Marker);
  EXPECT_EQ(in.GetMarker(), 0);
}

TEST(Stream, HandleStreamGrowsAndHandsOverItsHandle) {
  LHandleStream s;
  s << SInt32(1) << SInt32(2);
  s.SetMarker(2, LStream::streamFrom_Start);
  // Overwrites bytes 2–3 of the first value, so it reads back as 0x00007777 and the length stays
  // 8.
  s << SInt16(0x7777);
  EXPECT_EQ(s.GetLength(), 8);
  s.SetMarker(0, LStream::streamFrom_Start);
  SInt32 a, b;
  s >> a >> b;
  EXPECT_EQ(a, 0x00007777);
  EXPECT_EQ(b, 2);

  // After detaching, the caller owns the handle and the stream is empty.
  Handle h = s.DetachDataHandle();
  EXPECT_EQ(GetHandleSize(h), 8);
  EXPECT_EQ(s.GetLength(), 0);
  LHandleStream again(h);  // takes it over
  EXPECT_EQ(again.GetLength(), 8);
  // Shrinking the length resizes the handle itself.
  again.SetLength(2);
  EXPECT_EQ(GetHandleSize(again.GetDataHandle()), 2);

  // Length-prefixed blocks.
  LHandleStream blocks;
  Handle payload = NewHandle(3);
  std::memcpy(*payload, "abc", 3);
  blocks.WriteHandle(payload);
  DisposeHandle(payload);
  blocks.SetMarker(0, LStream::streamFrom_Start);
  Handle back = blocks.ReadHandle();
  EXPECT_EQ(GetHandleSize(back), 3);
  EXPECT_EQ(std::memcmp(*back, "abc", 3), 0);
  DisposeHandle(back);
  // A block whose count claims more than the stream holds is refused before allocating.
  LHandleStream lying;
  lying << SInt32(0x7FFFFFF0);
  lying.SetMarker(0, LStream::streamFrom_Start);
  // It throws before anything is allocated, so there is nothing to dispose.
  EXPECT_EQ(ThrownBy([&] { DisposeHandle(lying.ReadHandle()); }), eofErr);
}

}  // namespace
