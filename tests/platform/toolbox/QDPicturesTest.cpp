/*
 * Checks that pictures record and play back correctly. Record captures one CopyBits into a picture
 * opened on a scratch 32-bit port. Each test then plays the picture with DrawPicture into the
 * TestWorld built last, because every TestWorld becomes the current port when it is constructed.
 * Bytes builds pictures by hand, field by field in big-endian order, so playback can be fed
 * packed, masked, truncated and corrupted data. Pic kills each picture at the end of its scope.
 * Byte offsets below count from the 40-byte prefix that head writes, followed by a 12-byte clip
 * region.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "QDTestSupport.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/QDPictures.h"

namespace {

// Big-endian bytes of a hand-made picture.
struct Bytes {
  std::vector<UInt8> b;
  Bytes& u8(UInt8 v) {
    b.push_back(v);
    return *this;
  }
  // The most significant byte goes first: u16(0x1234) appends 0x12 then 0x34, and u32 splits into
  // two u16 calls the same way.
  Bytes& u16(UInt16 v) { return u8(UInt8(v >> 8)).u8(UInt8(v)); }
  Bytes& u32(UInt32 v) { return u16(UInt16(v >> 16)).u16(UInt16(v)); }
  // Takes coordinates in the left, top, right, bottom order of R, but writes them in top, left,
  // bottom, right order, the field order of a Rect.
  Bytes& rect(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    return u16(UInt16(top)).u16(UInt16(left)).u16(UInt16(bottom)).u16(UInt16(right));
  }
  Bytes& raw(std::initializer_list<UInt8> v) {
    b.insert(b.end(), v);
    return *this;
  }
  // Size, frame, version 2 and the extended header.
  Bytes& head(SInt16 w, SInt16 h) {
    // The size word is left at 0. The 18 bytes here and the 22 that follow make up the 40-byte
    // prefix.
    u16(0).rect(0, 0, w, h).u16(0x0011).u16(0x02FF).u16(0x0C00).u16(0xFFFE).u16(0);
    return u32(pict::k72dpi).u32(pict::k72dpi).rect(0, 0, w, h).u32(0);
  }
  PicHandle Handle() const {
    ::Handle h = nullptr;
    EXPECT_EQ(PtrToHand(b.data(), &h, Size(b.size())), noErr);
    return reinterpret_cast<PicHandle>(h);
  }
};

// Owns a picture handle for a scope.
struct Pic {
  PicHandle h;
  explicit Pic(PicHandle p) : h(p) {}
  // Copying is deleted, so each handle reaches KillPicture exactly once.
  ~Pic() { KillPicture(h); }
  Pic(const Pic&) = delete;
  Pic& operator=(const Pic&) = delete;
  const UInt8* bytes() const { return reinterpret_cast<const UInt8*>(*h); }
  Size size() const { return GetHandleSize(reinterpret_cast<::Handle>(h)); }
};

// A source with distinct colours in each quarter, drawn at the given depth.
void PaintQuarters(const TestWorld& w) {
  w.MakeCurrent();
  const Rect b = w.pixMap().bounds;
  // For a 13 × 7 source the midpoints are 6 and 3, so the quarters are 6 or 7 wide and 3 or 4
  // high. The diagonal from (0,0) to (12,6) passes through the red and the white quarters.
  const SInt16 midH = SInt16((b.left + b.right) / 2), midV = SInt16((b.top + b.bottom) / 2);
  const RGBColor colours[] = {RGB8c(255, 0, 0), RGB8c(0, 0, 0), RGB8c(0, 0, 255), RGB8c(255, 255, 255)};
  const Rect quarters[] = {R(b.left, b.top, midH, midV), R(midH, b.top, b.right, midV), R(b.left, midV, midH, b.bottom),
                           R(midH, midV, b.right, b.bottom)};
  for (int i = 0; i < 4; ++i) {
    RGBForeColor(&colours[i]);
    PaintRect(&quarters[i]);
  }
  const RGBColor black = RGB8c(0, 0, 0);
  RGBForeColor(&black);
  MoveTo(b.left, b.top);
  LineTo(SInt16(b.right - 1), SInt16(b.bottom - 1));
}

// Records one copy of the whole source into a picture.
PicHandle Record(const TestWorld& source) {
  const Rect b = source.pixMap().bounds;
  // The scratch port becomes current, so OpenCPicture records into it. The port is disposed of on
  // return while the picture handle outlives it.
  TestWorld port(32, b);
  OpenCPicParams params{b, pict::k72dpi, pict::k72dpi, -2, 0, 0};
  PicHandle pic = OpenCPicture(&params);
  EXPECT_EQ(QDError(), noErr);
  // The one drawing operation recorded is this CopyBits, made while the picture is open.
  CopyBits(source.bits(), port.bits(), &b, &b, srcCopy, nullptr);
  ClosePicture();
  EXPECT_EQ(QDError(), noErr);
  return pic;
}

}  // namespace

class QDPictures : public QuickDrawTest {};

TEST_F(QDPictures, RecordedCopiesOfEveryDepthPlayBackToTheSamePixels) {
  for (SInt16 depth : {1, 8, 16, 32}) {
    SCOPED_TRACE(depth);
    TestWorld source(depth, R(0, 0, 13, 7));
    PaintQuarters(source);
    // What a plain copy to 32 bits gives is what the picture must give.
    TestWorld expected(32, R(0, 0, 13, 7));
    const Rect b = R(0, 0, 13, 7);
    CopyBits(source.bits(), expected.bits(), &b, &b, srcCopy, nullptr);

    Pic pic(Record(source));
    ASSERT_NE(pic.h, nullptr);
    // The whole handle must match the size ImagePictureSize predicts for a 13 × 7 image.
    EXPECT_EQ(pic.size(), SInt64(pict::ImagePictureSize(13, 7)));
    Rect frame;
    QDGetPictureBounds(pic.h, &frame);
    EXPECT_TRUE(EqualRect(&frame, &b));
    // Offset 52 is the first opcode after the 40-byte header and the 12-byte clip region, and
    // 0x009A is DirectBitsRect.
    EXPECT_EQ(pict::Get16(pic.bytes() + 52), 0x009A);
    // The high bit flags a pixel map, and 52 is 13 pixels × 4 bytes, so sources of all four depths
    // are stored as 32-bit pixels.
    EXPECT_EQ(pict::Get16(pic.bytes() + 58), 0x8000 | 52);

    // Because played is constructed last, it is the current port DrawPicture draws into.
    TestWorld played(32, R(0, 0, 13, 7));
    DrawPicture(pic.h, &b);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(played.Bytes(), expected.Bytes());
  }
}

TEST_F(QDPictures, PlaysScaledIntoTheDestinationAndKeepsOutsideIt) {
  TestWorld source(32, R(0, 0, 2, 2));
  source.MakeCurrent();
  const RGBColor red = RGB8c(255, 0, 0);
  RGBForeColor(&red);
  const Rect corner = R(0, 0, 1, 1);
  PaintRect(&corner);
  Pic pic(Record(source));

  TestWorld big(32, R(0, 0, 6, 5));
  const Rect dst = R(1, 1, 5, 5);  // twice the size, one pixel in
  DrawPicture(pic.h, &dst);
  // Each source pixel becomes a 2 × 2 block shifted by (1,1). Red source (0,0) covers (1,1) to
  // (2,2), while (3,1) and (1,3) come from white neighbours. (0,0) lies outside dst and stays
  // white.
  EXPECT_EQ(big.Raw(1, 1), 0xFF0000u);
  EXPECT_EQ(big.Raw(2, 2), 0xFF0000u);
  EXPECT_EQ(big.Raw(3, 1), 0xFFFFFFu);
  EXPECT_EQ(big.Raw(1, 3), 0xFFFFFFu);
  EXPECT_EQ(big.Raw(0, 0), 0xFFFFFFu);

  // Halving samples every other pixel.
  TestWorld small(32, R(0, 0, 1, 1));
  const Rect one = R(0, 0, 1, 1);
  DrawPicture(pic.h, &one);
  EXPECT_EQ(small.Raw(0, 0), 0xFF0000u);
}

TEST_F(QDPictures, PlaysPackedIndexedBitmapsAndMaskedCopies) {
  // 8-bit PackBitsRect of 10 × 1: a run of five entry 1 (red), then five literal entry 2 (green).
  Bytes indexed;
  // Clip region opcode 0x0001 with a 10-byte region, which is only its size word and bounds.
  indexed.head(10, 2).u16(0x0001).u16(10).rect(0, 0, 10, 2);
  // 0x0098 is PackBitsRect. Row bytes 10 with the high bit set mark a pixel map of 10 × 1.
  indexed.u16(0x0098).u16(0x8000 | 10).rect(0, 0, 10, 1);
  // The remaining pixel map fields: version, pack type, pack size, both resolutions, pixel type 0,
  // 8 bits per pixel, one 8-bit component, then three zero longs.
  indexed.u16(0).u16(0).u32(0).u32(pict::k72dpi).u32(pict::k72dpi).u16(0).u16(8).u16(1).u16(8).u32(0).u32(0).u32(0);
  // The size word holds the entry count less one.
  indexed.u32(0).u16(0).u16(2);  // table: three entries
  indexed.u16(0).u16(0xFFFF).u16(0xFFFF).u16(0xFFFF);
  indexed.u16(1).u16(0xFFFF).u16(0).u16(0);
  indexed.u16(2).u16(0).u16(0xFFFF).u16(0);
  // Source and destination rects, then the transfer mode.
  indexed.rect(0, 0, 10, 1).rect(0, 0, 10, 1).u16(srcCopy);
  // 8 is the byte count of the packed row. 0xFC (−4) repeats the next byte 1 − (−4) = 5 times, and
  // 4 copies the next 5 bytes literally. The trailing 0 brings the stream to byte 160, so the next
  // opcode starts on an even offset.
  indexed.u8(8).raw({0xFC, 1, 4, 2, 2, 2, 2, 2}).u8(0);
  // One-bit BitsRect (no pixel map) of 8 × 1 with the left half set: black on white.
  indexed.u16(0x0090).u16(2).rect(0, 0, 16, 1).rect(0, 0, 8, 1).rect(0, 1, 8, 2).u16(srcCopy).raw({0xF0, 0});
  // 0x00FF ends the picture.
  indexed.u16(0x00FF);
  Pic pic1(indexed.Handle());
  TestWorld w(32, R(0, 0, 10, 2));
  const Rect all = R(0, 0, 10, 2);
  DrawPicture(pic1.h, &all);
  EXPECT_EQ(QDError(), noErr);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(w.Raw(x, 0), 0xFF0000u) << x;
  for (int x = 5; x < 10; ++x) EXPECT_EQ(w.Raw(x, 0), 0x00FF00u) << x;
  // Row 1 starts after the 10 characters and '/' of row 0. The bitmap covers only x 0 to 7, so x 8
  // and 9 stay white.
  EXPECT_EQ(w.Art().substr(11), "####......");

  // A 32-bit copy through an L-shaped mask region (inversion points) leaves the notch alone.
  Bytes masked;
  // 0x009B carries a mask region before its pixels. Row bytes 16 are 4 pixels × 4 bytes, with the
  // pixel map flag set.
  masked.head(4, 4).u16(0x009B).u32(0xFF).u16(0x8000 | 16).rect(0, 0, 4, 4);
  // Pixel type 16, 32 bits per pixel and three 8-bit components.
  masked.u16(0).u16(1).u32(0).u32(pict::k72dpi).u32(pict::k72dpi).u16(16).u16(32).u16(3).u16(8).u32(0).u32(0).u32(0);
  masked.rect(0, 0, 4, 4).rect(0, 0, 4, 4).u16(srcCopy);
  // Rows 0-1: x 0 to 4; rows 2-3: x 0 to 2.
  masked.u16(10 + 26).rect(0, 0, 4, 4);
  // Each row entry is v followed by x pairs and ends with 0x7FFF. Row 0 turns on x 0 to 4, row 2
  // turns x 2 to 4 back off, and row 4 turns off x 0 to 2.
  masked.u16(0).u16(0).u16(4).u16(0x7FFF).u16(2).u16(2).u16(4).u16(0x7FFF).u16(4).u16(0).u16(2).u16(0x7FFF);
  masked.u16(0x7FFF);
  // Sixteen 4-byte pixels of zero, which play back as black.
  for (int i = 0; i < 16; ++i) masked.raw({0, 0, 0, 0});
  masked.u16(0x00FF);
  Pic pic2(masked.Handle());
  TestWorld m(32, R(0, 0, 4, 4));
  const Rect four = R(0, 0, 4, 4);
  DrawPicture(pic2.h, &four);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(m.Art(), "####/####/##../##..");
}

TEST_F(QDPictures, OutsideDataThatLiesStopsWithWhatWasDrawn) {
  TestWorld source(32, R(0, 0, 3, 2));
  source.MakeCurrent();
  const Rect all = R(0, 0, 3, 2);
  PaintRect(&all);
  Pic good(Record(source));
  // Each case below starts from this copy of the good picture.
  const std::vector<UInt8> bytes(good.bytes(), good.bytes() + good.size());

  // Every truncation is refused without reading past the handle.
  for (size_t n = 0; n < bytes.size(); ++n) {
    Bytes cut;
    // n runs from 0 to size − 1, so both an empty handle and a picture missing only its last byte
    // are tried.
    cut.b.assign(bytes.begin(), bytes.begin() + SInt64(n));
    Pic pic(cut.Handle());
    TestWorld target(32, R(0, 0, 3, 2));
    DrawPicture(pic.h, &all);
    EXPECT_EQ(QDError(), paramErr) << n;
  }

  // Each case writes patch over the good bytes at offset at, and drawn says whether the copy
  // reached the target before the error. Offset 42 is the clip region's size word, and 58 is the
  // copy's row bytes. 60 is the top of its bounds, and writing 5 there puts top below bottom 2. 70
  // is the pack type, and the last two bytes are the end opcode.
  struct Case {
    const char* what;
    size_t at;
    std::vector<UInt8> patch;
    bool drawn;
  } cases[] = {
      {"unknown opcode after the copy", bytes.size() - 2, {0x12, 0x34}, true},
      {"width past the row bytes", 58, {0x80, 0x04}, false},
      {"negative-size bounds", 60, {0x00, 0x05}, false},
      {"clip region smaller than its header", 42, {0x00, 0x04}, false},
      {"unsupported pack type", 70, {0x00, 0x07}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UInt8> patched = bytes;
    // The patch overwrites bytes in place, so the size is unchanged.
    std::copy(c.patch.begin(), c.patch.end(), patched.begin() + SInt64(c.at));
    Bytes b;
    b.b = patched;
    Pic pic(b.Handle());
    TestWorld target(32, R(0, 0, 3, 2));
    DrawPicture(pic.h, &all);
    EXPECT_EQ(QDError(), paramErr);
    // The source was painted black, so a black (1,1) means the copy ran before the bad data was
    // reached, and white means nothing was drawn.
    EXPECT_EQ(target.Raw(1, 1), c.drawn ? 0u : 0xFFFFFFu);
  }

  // Comments and no-ops are skipped.
  Bytes commented;
  // Keeps everything before the copy opcode at offset 52.
  commented.b.assign(bytes.begin(), bytes.begin() + 52);
  // Inserts a long comment of kind 100 with 3 data bytes and a pad byte, a short comment of kind
  // 7, then opcodes 0x0000 and 0x001E, which carry no data.
  commented.u16(0x00A1).u16(100).u16(3).raw({1, 2, 3}).u8(0).u16(0x00A0).u16(7).u16(0x0000).u16(0x001E);
  // Appends the rest of the picture: the copy and the end opcode.
  commented.b.insert(commented.b.end(), bytes.begin() + 52, bytes.end());
  Pic pic(commented.Handle());
  TestWorld target(32, R(0, 0, 3, 2));
  DrawPicture(pic.h, &all);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(target.Raw(2, 1), 0u);
}

TEST_F(QDPictures, StoredSamplesPlayWithoutError) {
  // Component-packed and pad-less direct pixels, packed indexed rows, masked bitmaps, comments.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KINO_TEST_DATA) + "/fuzz/pict_reader")) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes b;
    b.b.assign(std::istreambuf_iterator<char>(in), {});
    Pic pic(b.Handle());
    TestWorld target(32, R(0, 0, 20, 20));
    Rect frame;
    QDGetPictureBounds(pic.h, &frame);
    // Each sample is drawn at its own frame into the 20 × 20 target. A sample that draws nothing
    // leaves (0,0) white and fails.
    DrawPicture(pic.h, &frame);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_NE(target.Raw(0, 0), 0xFFFFFFu);
  }
}
