#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "GIFCoderFile.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFDataCounter.h"

namespace {

using Bytes = std::vector<u8>;

struct Code {
  u16 value;
  u8 width;
};

// Codes packed least significant bit first, as sub-blocks of at most 255 bytes and the terminator,
// after the code size byte.
Bytes Stream(u8 codeSize, const std::vector<Code>& codes) {
  Bytes data;
  u64 acc = 0;
  u32 n = 0;
  for (const Code& c : codes) {
    acc |= u64(c.value) << n;
    n += c.width;
    while (n >= 8) {
      data.push_back(u8(acc));
      acc >>= 8;
      n -= 8;
    }
  }
  if (n) data.push_back(u8(acc));
  Bytes out{codeSize};
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t size = std::min<size_t>(255, data.size() - i);
    out.push_back(u8(size));
    out.insert(out.end(), data.begin() + i, data.begin() + i + size);
  }
  out.push_back(0);
  return out;
}

// Row order of the four interlace passes: start row, row count and step between rows.
struct Pass {
  u32 start, count, step;
};
std::vector<Pass> Passes(u32 height, bool interlaced) {
  if (!interlaced) return {{0, height, 1}};
  std::vector<Pass> passes{{0, (height + 7) / 8, 8}};
  if (height > 4) passes.push_back({4, (height - 4 + 7) / 8, 8});
  if (height > 2) passes.push_back({2, (height - 2 + 3) / 4, 4});
  if (height > 1) passes.push_back({1, height / 2, 2});
  return passes;
}

// The two-colour fixture whose codes widen from 3 to 4 bits: clear, 0, 1, 6 at 3 bits, then
// 7, 8, 9 and end at 4 bits, giving the twelve pixels below.
const Bytes kGrowthStream = {0x02, 0x04, 0x44, 0x7C, 0x98, 0x05, 0x00};
const Bytes kGrowthPixels = {0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0};

class QvGIFLZW : public GIFFileTest {
 protected:
  // Decodes a w x h frame from bytes (the code size byte first); unreached pixels are 0xAA. What a
  // stream that ends early leaves after the pixels it placed is the caller's to set (the decoder may
  // have written a few of them), so the pixels each pass does not place are set here.
  Bytes Decode(const Bytes& stream, u32 w, u32 h, bool interlaced = false) {
    WriteBytes("in", stream);
    GIFCoderFile file(LocationOf("in"));
    file.QvFile::Open(QvFile::kRead, 1, 0);
    Bytes pixels(size_t(w) * h, 0x55);
    QvGIFDecode d;
    try {
      file.DecodeInit(&d);
      for (const Pass& p : Passes(h, interlaced)) {
        const u64 placed = file.Decode(&d, pixels.data() + size_t(p.start) * w, w, p.count, p.step * w);
        EXPECT_LE(placed, u64(w) * p.count);
        for (u64 i = placed; i < u64(w) * p.count; ++i) pixels[size_t(p.start + i / w * p.step) * w + i % w] = 0xAA;
      }
    } catch (...) {
      file.DecodeEnd(&d);
      file.Close();
      throw;
    }
    file.DecodeEnd(&d);
    file.Close();
    return pixels;
  }

  // The image data the encoder writes for a w x h frame: code size byte, sub-blocks, terminator.
  Bytes Encode(const Bytes& pixels, u32 w, u32 h, u8 bits, bool interlaced = false) {
    GIFCoderFile file(LocationOf("out"));
    file.Create();
    file.QvFile::Open(QvFile::kWrite, 1, 0);
    QvGIFEncode e;
    try {
      file.EncodeInit(&e, bits);
      for (const Pass& p : Passes(h, interlaced))
        file.Encode(&e, pixels.data() + size_t(p.start) * w, w, p.count, p.step * w);
      file.EncodeEnd(&e);
    } catch (...) {
      file.FreeEncoderMemory(&e);
      file.Close();
      throw;
    }
    file.Close();
    const Bytes out = ReadBytes("out");
    file.Delete();
    return out;
  }

  u32 DecodeError(const Bytes& stream, u32 w, u32 h) {
    try {
      Decode(stream, w, h);
    } catch (const QvErrorCode& error) {
      return error.GetErrorCode();
    }
    return 0;
  }
};

}  // namespace

TEST_F(QvGIFLZW, DecodesPlainStreams) {
  struct Case {
    const char* what;
    Bytes stream;
    u32 w, h;
    Bytes pixels;
  };
  const Case cases[] = {
      {"clear 1 2 end", Stream(2, {{4, 3}, {1, 3}, {2, 3}, {5, 3}}), 2, 1, {1, 2}},
      // The code being defined: the previous string and its own first pixel.
      {"code being defined", Stream(2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}), 3, 1, {1, 1, 1}},
      {"no clear at the start", Stream(2, {{1, 3}, {2, 3}, {6, 3}, {5, 3}}), 4, 1, {1, 2, 1, 2}},
      {"clears in a row", Stream(2, {{4, 3}, {4, 3}, {3, 3}, {5, 3}}), 1, 1, {3}},
      // Damaged but decodable: a code past the table right after a clear is taken as a pixel, and a
      // code past the next one as the code being defined.
      {"table code after clear", Stream(2, {{4, 3}, {7, 3}, {1, 3}, {5, 3}}), 2, 1, {7, 1}},
      {"code past the next", Stream(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 4}}), 4, 1, {1, 1, 1, 2}},
      // Nothing is written: the frame ends at once.
      {"end right after clear", Stream(2, {{4, 3}, {5, 3}}), 2, 1, {0xAA, 0xAA}},
      {"codes after a second clear start afresh",
       Stream(2, {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {6, 3}, {5, 3}}),
       5,
       1,
       {1, 2, 3, 3, 3}},
      // A terminator before the end code ends the frame quietly; the rest stays as it was.
      {"cut short", Bytes{0x02, 0x01, 0x0C, 0x00}, 2, 2, {1, 0xAA, 0xAA, 0xAA}},
      {"widening at next code 8", kGrowthStream, 12, 1, kGrowthPixels},
      // Sub-blocks split anywhere: the growth fixture's four bytes as blocks of 1 and 3.
      {"split sub-blocks", Bytes{0x02, 0x01, 0x44, 0x03, 0x7C, 0x98, 0x05, 0x00}, 12, 1, kGrowthPixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.stream, c.w, c.h), c.pixels);
  }
}

TEST_F(QvGIFLZW, WideningFollowsTheTableUpToTwelveBits) {
  // The growth fixture's codes all sent at 3 bits make another picture: the decoder must widen
  // exactly when its next code reaches 8.
  const Bytes narrow = Stream(2, {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {5, 3}});
  EXPECT_NE(Decode(narrow, 12, 1), kGrowthPixels);
  EXPECT_EQ(Decode(kGrowthStream, 12, 1), kGrowthPixels);

  // Minimum code size 11 starts at 12 bits and stays there.
  const Bytes wide = Stream(11, {{2048, 12}, {7, 12}, {2050, 12}, {2049, 12}});
  EXPECT_EQ(Decode(wide, 3, 1), (Bytes{7, 7, 7}));
}

TEST_F(QvGIFLZW, FullTableWithoutClearDecodesLiterally) {
  // A 1000 x 1000 frame of four colours sent as one literal code per pixel, never clearing: the
  // table fills after 4090 codes and stays as it is for the other 995,910, however many there are.
  const u32 w = 1000, h = 1000;
  std::mt19937 random(7);
  Bytes pixels(size_t(w) * h);
  for (u8& p : pixels) p = u8(random() & 3);
  std::vector<Code> codes{{4, 3}};
  u32 next = 6;  // the decoder's next code, one behind the codes sent
  u8 width = 3;
  for (size_t i = 0; i < pixels.size(); ++i) {
    codes.push_back({pixels[i], width});
    if (i > 0 && next < 4096) ++next;
    if (next >= (1u << width) && width < 12) ++width;
  }
  // Two strings from the table as it was when it filled: code 6 is pixels 0 and 1, code 4095 the
  // pixels 4089 and 4090.
  codes.push_back({6, 12});
  codes.push_back({4095, 12});
  codes.push_back({5, 12});
  Bytes expected = pixels;
  expected.insert(expected.end(), {pixels[0], pixels[1], pixels[4089], pixels[4090]});
  EXPECT_EQ(Decode(Stream(2, codes), u32(expected.size()), 1), expected);
}

TEST_F(QvGIFLZW, BadStreamsRaiseDataErrors) {
  struct Case {
    const char* what;
    Bytes stream;
  };
  const Case cases[] = {
      // 7 after a clear passes as a pixel; the entry made next has 7 as its prefix, undefined when
      // code 6 is expanded.
      {"chain meets an undefined code", Stream(2, {{4, 3}, {7, 3}, {1, 3}, {6, 3}, {5, 3}})},
      // 7 read as the code being defined leaves 7 the previous code, so entry 7 becomes its own
      // prefix: expanding it would loop for ever.
      {"string loops", Stream(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {7, 4}, {5, 4}})},
      {"code size 12", Stream(12, {{4096, 13}, {1, 13}, {4097, 13}})},
      {"code size 255", Bytes{0xFF, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeError(c.stream, 64, 64), kQvErrData);
  }
  // Image data that stops without its terminator is an end of file.
  EXPECT_EQ(DecodeError(Bytes{0x02, 0x05, 0x44}, 4, 1), kQvErrEndOfFile);
}

TEST_F(QvGIFLZW, ZeroWidthOrRowsWriteNothing) {
  WriteBytes("in", kGrowthStream);
  GIFCoderFile file(LocationOf("in"));
  file.QvFile::Open(QvFile::kRead, 1, 0);
  QvGIFDecode d;
  file.DecodeInit(&d);
  Bytes pixels(12, 0xAA);
  file.Decode(&d, pixels.data(), 0, 3, 4);
  file.Decode(&d, pixels.data(), 4, 0, 4);
  EXPECT_EQ(pixels, Bytes(12, 0xAA));
  // Nothing was taken from the stream either.
  file.Decode(&d, pixels.data(), 4, 3, 4);
  file.DecodeEnd(&d);
  file.Close();
  EXPECT_EQ(pixels, kGrowthPixels);
}

TEST_F(QvGIFLZW, InterlacedPassesShareOneStream) {
  // Width 3, height 4: the stream fills rows 0, 2, 1, 3 in that order; its fourth code (pixels 0, 1)
  // starts at the end of row 0 and finishes in row 2, a pass later.
  const Bytes rows0213 = {0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0};
  EXPECT_EQ(Decode(kGrowthStream, 3, 4, true), rows0213);
  // Height 1: one pass of one row. Height 5, width 2: passes of 1, 1, 1 and 2 rows take rows 0, 4,
  // 2, 1, 3; the last two pixels of the stream are left over.
  EXPECT_EQ(Decode(kGrowthStream, 12, 1, true), kGrowthPixels);
  EXPECT_EQ(Decode(kGrowthStream, 2, 5, true), (Bytes{0, 1, 0, 1, 1, 0, 1, 1, 0, 1}));
}

TEST_F(QvGIFLZW, EncoderWritesExactBytes) {
  struct Case {
    const char* what;
    Bytes pixels;
    u32 w, h;
    u8 bits;
    Bytes expected;
  };
  const Case cases[] = {
      // Clear 4, pixel 0, end 5 at 3 bits; the end code flushes the partial byte. A one-bit table
      // still writes code size 2.
      {"1 x 1, two colours", {0}, 1, 1, 1, {0x02, 0x02, 0x44, 0x01, 0x00}},
      // Clear 256, the pixel, end 257, 9 bits each.
      {"1 x 1, code size 8", {0}, 1, 1, 8, {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}},
      {"empty frame", {}, 0, 0, 2, {0x02, 0x01, 0x2C, 0x00}},
      // The code after the one that fills the 3-bit table is still 3 bits wide.
      {"widening", kGrowthPixels, 12, 1, 2, kGrowthStream},
      {"widening over rows", kGrowthPixels, 3, 4, 2, kGrowthStream},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Encode(c.pixels, c.w, c.h, c.bits), c.expected);
  }
  // Interlaced, the rows go out in pass order: rows 0, 2, 1, 3 of this frame are the fixture.
  const Bytes rows0213 = {0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0};
  EXPECT_EQ(Encode(rows0213, 3, 4, 2, true), kGrowthStream);
}

TEST_F(QvGIFLZW, EncoderFillsWholeSubBlocks) {
  // 224 pixels that never repeat a pair are 224 codes of 9 bits; with clear and end that is 2034
  // bits, 255 bytes: one full sub-block and then the terminator, no empty block between.
  Bytes pixels(224);
  for (u32 i = 0; i < 224; ++i) pixels[i] = u8(i);
  const Bytes out = Encode(pixels, 224, 1, 8);
  ASSERT_EQ(out.size(), 1u + 256 + 1);
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(Decode(out, 224, 1), pixels);
  // One code more (2043 bits) spills one byte into a second block.
  pixels.push_back(224);
  const Bytes longer = Encode(pixels, 225, 1, 8);
  ASSERT_EQ(longer.size(), 1u + 256 + 2 + 1);
  EXPECT_EQ(longer[257], 1);
  EXPECT_EQ(Decode(longer, 225, 1), pixels);
}

TEST_F(QvGIFLZW, EncoderRunsOfOneColourNeedNoClear) {
  // Ever longer runs: a million pixels take about 1,400 codes, far from a full table.
  const u32 w = 1000, h = 1000;
  const Bytes pixels(size_t(w) * h, 3);
  const Bytes out = Encode(pixels, w, h, 2);
  EXPECT_LT(out.size(), 3000u);
  EXPECT_EQ(Decode(out, w, h), pixels);
}

TEST_F(QvGIFLZW, RandomRoundTrips) {
  std::mt19937 random(11);
  for (u8 bits = 1; bits <= 8; ++bits) {
    for (bool interlaced : {false, true}) {
      // Sizes with odd heights for the passes; the larger ones clear the table several times.
      for (auto [w, h] : {std::pair<u32, u32>{1, 1}, {7, 5}, {13, 9}, {250, 3}, {301, 203}}) {
        SCOPED_TRACE(testing::Message() << "bits " << int(bits) << (interlaced ? " interlaced " : " plain ") << w
                                        << " x " << h);
        Bytes pixels(size_t(w) * h);
        // Runs mixed with noise, so that both long strings and fresh codes occur.
        u8 run = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
          if (random() % 4 == 0) run = u8(random() % (1u << bits));
          pixels[i] = (random() % 3 == 0) ? u8(random() % (1u << bits)) : run;
        }
        const Bytes out = Encode(pixels, w, h, bits, interlaced);
        ASSERT_EQ(out[0], bits == 1 ? 2 : bits);
        ASSERT_EQ(Decode(out, w, h, interlaced), pixels);
      }
    }
  }
}

// The encoder's bytes are part of what the writer promises (the exports' checksums rest on them):
// every kind of stream pinned as a length and a checksum (64-bit FNV-1a). Noise fills the table and
// clears it many times, runs grow long strings, gradients repeat short patterns, and the frames are
// coded in one call and in interlace passes, at every table width.
TEST_F(QvGIFLZW, EncoderBytesStayTheSame) {
  enum Kind { kNoise, kRuns, kGradient };
  struct Case {
    u8 bits;
    Kind kind;
    u32 w, h;
    bool interlaced;
    u64 length;
    u64 checksum;
  };
  const Case cases[] = {
      {1, kNoise, 97, 61, false, 938, 0xd3a28469404df007ull},
      {2, kRuns, 640, 480, true, 25877, 0x90174787fb7ba0c5ull},
      {3, kGradient, 301, 203, false, 10428, 0x8668a7314d6b75cdull},
      {4, kNoise, 301, 203, true, 37335, 0xb9844b8cf092cf25ull},
      {5, kRuns, 255, 17, false, 1041, 0x0d6ccfdc1c0f9b8cull},
      {6, kGradient, 1000, 3, true, 1382, 0x84e3727db9c80b44ull},
      {7, kNoise, 5, 1000, false, 6245, 0xd248d7cb104f4478ull},
      {8, kNoise, 640, 480, false, 422494, 0x7a1fc938824b5830ull},
      {8, kRuns, 640, 480, false, 98172, 0x68f89aca83f77020ull},
      {8, kGradient, 512, 384, true, 101634, 0x5fda2737e38ddcebull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << int(c.bits) << " kind " << c.kind << " " << c.w << " x " << c.h
                                    << (c.interlaced ? " interlaced" : ""));
    std::mt19937 random(c.bits * 7 + c.kind);
    const u32 colours = 1u << c.bits;
    Bytes pixels(size_t(c.w) * c.h);
    u8 run = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const u32 x = u32(i % c.w), y = u32(i / c.w);
      switch (c.kind) {
        case kNoise: pixels[i] = u8(random() % colours); break;
        case kRuns:
          if (random() % 64 == 0) run = u8(random() % colours);
          pixels[i] = (random() % 16 == 0) ? u8(random() % colours) : run;
          break;
        case kGradient: pixels[i] = u8((x / 3 + y / 2 + (random() % 8 == 0)) % colours); break;
      }
    }
    const Bytes out = Encode(pixels, c.w, c.h, c.bits, c.interlaced);
    ASSERT_EQ(Decode(out, c.w, c.h, c.interlaced), pixels);
    u64 checksum = 0xcbf29ce484222325ull;
    for (const u8 b : out) checksum = (checksum ^ b) * 0x100000001b3ull;
    EXPECT_EQ(out.size(), c.length);
    EXPECT_EQ(checksum, c.checksum);
  }
}

// The same image data cut into sub-blocks of another size: code size byte, blocks of `size` bytes,
// terminator.
Bytes Reblocked(const Bytes& stream, size_t size) {
  Bytes data;
  for (size_t i = 1; stream[i] != 0; i += 1 + stream[i])
    data.insert(data.end(), stream.begin() + i + 1, stream.begin() + i + 1 + stream[i]);
  Bytes out{stream[0]};
  for (size_t i = 0; i < data.size(); i += size) {
    const size_t n = std::min(size, data.size() - i);
    out.push_back(u8(n));
    out.insert(out.end(), data.begin() + i, data.begin() + i + n);
  }
  out.push_back(0);
  return out;
}

TEST_F(QvGIFLZW, SubBlockSizesDoNotChangeThePixels) {
  // Codes are taken several bytes at a time inside a sub-block and byte by byte across its end; the
  // passes of an interlaced frame stop and resume between them. Blocks around four and eight bytes,
  // the sizes such a load may take, and a stream long enough to cross the file read-ahead's pieces.
  std::mt19937 random(5);
  const u32 w = 301, h = 203;
  Bytes pixels(size_t(w) * h);
  for (u8& p : pixels) p = (random() % 4 == 0) ? u8(random()) : u8(random() % 3);
  for (bool interlaced : {false, true}) {
    const Bytes stream = Encode(pixels, w, h, 8, interlaced);
    ASSERT_GT(stream.size(), 16384u);
    for (size_t size : {1, 3, 4, 5, 7, 8, 9, 100, 255}) {
      SCOPED_TRACE(testing::Message() << "blocks of " << size << (interlaced ? " interlaced" : " plain"));
      EXPECT_EQ(Decode(Reblocked(stream, size), w, h, interlaced), pixels);
    }
  }
}

TEST_F(QvGIFLZW, EncoderRefusesCodeSizesPastTwelveBits) {
  GIFCoderFile file;
  file.QvFile::Open(QvFile::kCount, 1, 0);
  QvGIFEncode e;
  u32 code = 0;
  try {
    file.EncodeInit(&e, 12);
  } catch (const QvErrorCode& error) {
    code = error.GetErrorCode();
  }
  EXPECT_EQ(code, kQvErrParam);
  EXPECT_EQ(e.mTable, nullptr);
  EXPECT_EQ(file.GetLength(), 0u);
  file.Close();
}

TEST_F(QvGIFLZW, DamagedStreamsStayInsideTheFrame) {
  // Every byte of a real stream cut off or changed: each decode ends in success or a data or
  // end-of-file error, and never writes outside the frame (the buffer is exactly the frame's size).
  const u32 w = 23, h = 11;
  std::mt19937 random(5);
  Bytes pixels(size_t(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (random() % 5 == 0) ? u8(random() % 16) : u8(i / 7 % 16);
  const Bytes good = Encode(pixels, w, h, 4);
  ASSERT_EQ(Decode(good, w, h), pixels);
  auto decodes = [&](const Bytes& stream, bool interlaced) {
    try {
      Decode(stream, w, h, interlaced);
    } catch (const QvErrorCode& error) {
      return error.GetErrorCode() == kQvErrData || error.GetErrorCode() == kQvErrEndOfFile;
    }
    return true;
  };
  for (size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE(at);
    EXPECT_TRUE(decodes(Bytes(good.begin(), good.begin() + at), false));
    for (u8 flip : {u8(0x01), u8(0xFF)}) {
      Bytes damaged = good;
      damaged[at] ^= flip;
      EXPECT_TRUE(decodes(damaged, (at + flip) % 2 == 0));
    }
  }
}

namespace {

// The decoder as plainly as it can be written: codes read bit by bit across the sub-blocks, every
// string walked link by link onto a stack, pixels in stream order until the frame has them all and
// then placed pass by pass. Returns the error code (0 when none) and the pixels.
std::pair<u32, Bytes> PlainDecode(const Bytes& stream, u32 w, u32 h, bool interlaced) {
  const size_t total = size_t(w) * h;
  Bytes flat;
  size_t at = 0;
  auto byte = [&]() -> u32 {
    if (at >= stream.size()) throw u32(kQvErrEndOfFile);
    return stream[at++];
  };
  try {
    const u32 m = byte();
    if (m > 11) throw u32(kQvErrData);
    const u32 clear = 1u << m, end = clear + 1;
    u32 codeSize = m + 1, next = clear + 2, previous = 0, firstChar = 0, blockLeft = 0, bitCount = 0;
    u64 bits = 0;
    bool afterClear = true, ended = false;
    std::vector<u16> prefix(4097);
    Bytes suffix(4097);
    while (flat.size() < total && !ended) {
      while (bitCount < codeSize && !ended) {
        if (blockLeft == 0) {
          blockLeft = byte();
          if (blockLeft == 0) {
            ended = true;
            break;
          }
        }
        bits |= u64(byte()) << bitCount;
        bitCount += 8;
        --blockLeft;
      }
      if (ended) break;
      const u32 code = u32(bits) & ((1u << codeSize) - 1);
      bits >>= codeSize;
      bitCount -= codeSize;
      if (code == end) break;
      if (code == clear) {
        codeSize = m + 1;
        next = clear + 2;
        afterClear = true;
        continue;
      }
      if (afterClear) {
        afterClear = false;
        previous = firstChar = code;
        flat.push_back(u8(code));
        continue;
      }
      std::vector<u8> stack;
      u32 c = code;
      if (code >= next) {
        c = previous;
        stack.push_back(u8(firstChar));
      }
      while (c >= clear) {
        if (stack.size() > 4097 || c >= next) throw u32(kQvErrData);
        stack.push_back(suffix[c]);
        c = prefix[c];
      }
      if (stack.size() > 4097) throw u32(kQvErrData);
      stack.push_back(u8(c));
      firstChar = c;
      for (size_t i = stack.size(); i > 0; --i) flat.push_back(stack[i - 1]);
      if (next < 4096) {
        prefix[next] = u16(previous);
        suffix[next] = u8(firstChar);
        ++next;
      }
      previous = code;
      if (next >= (1u << codeSize) && codeSize < 12) ++codeSize;
    }
  } catch (u32 error) {
    return {error, {}};
  }
  Bytes pixels(total, 0xAA);
  size_t from = 0;
  for (const Pass& p : Passes(h, interlaced))
    for (u32 r = 0; r < p.count && from < flat.size(); ++r) {
      const size_t row = size_t(p.start + r * p.step) * w;
      for (u32 x = 0; x < w && from < flat.size(); ++x) pixels[row + x] = flat[from++];
    }
  return {0, pixels};
}

}  // namespace

TEST_F(QvGIFLZW, DamagedStreamsDecodeAsAPlainWalkDoes) {
  // Real streams with bytes changed, cut off or inserted, and streams of random codes: every outcome,
  // pixels or error, is the plain decoder's. Damage makes strings on codes not yet defined, codes past
  // the next one, links that meet undefined codes or loop, and ends in the middle of a sub-block.
  std::mt19937 random(23);
  auto check = [&](const Bytes& stream, u32 w, u32 h, bool interlaced) {
    const auto [error, pixels] = PlainDecode(stream, w, h, interlaced);
    u32 got = 0;
    Bytes decoded;
    try {
      decoded = Decode(stream, w, h, interlaced);
    } catch (const QvErrorCode& e) {
      got = e.GetErrorCode();
    }
    EXPECT_EQ(got, error);
    if (error == 0) {
      EXPECT_EQ(decoded, pixels);
    }
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const u8 bits = u8(1 + random() % 8);
    // Every tenth frame large enough (up to 24,000 pixels) that most of its pixels are decoded
    // straight into the rows rather than through the decoder's pixel buffer.
    const bool large = round % 10 == 0;
    const u32 w = 1 + random() % (large ? 200 : 40), h = (large ? 40 : 1) + random() % (large ? 80 : 30);
    const bool interlaced = random() % 2 == 0;
    Bytes pixels(size_t(w) * h);
    u8 run = 0;
    for (u8& p : pixels) {
      if (random() % 4 == 0) run = u8(random() % (1u << bits));
      p = random() % 3 == 0 ? u8(random() % (1u << bits)) : run;
    }
    const Bytes good = Encode(pixels, w, h, bits, interlaced);
    check(good, w, h, interlaced);
    for (int k = 0; k < 8; ++k) {
      Bytes damaged = good;
      const size_t at = 1 + random() % (damaged.size() - 1);
      switch (random() % 4) {
        case 0: damaged[at] ^= u8(1u << (random() % 8)); break;
        case 1: damaged[at] = u8(random()); break;
        case 2: damaged.resize(at); break;
        default: {
          Bytes grown;
          for (size_t i = 0; i < good.size(); ++i) {
            if (i == at) grown.push_back(u8(random()));
            grown.push_back(good[i]);
          }
          damaged = grown;
          break;
        }
      }
      check(damaged, w, h, interlaced);
    }
    // Random codes in well-formed sub-blocks: mostly codes the table does not hold yet.
    Bytes noise{u8(1 + random() % 11)};
    for (u32 blocks = 1 + random() % 4; blocks > 0; --blocks) {
      const u8 size = u8(1 + random() % 255);
      noise.push_back(size);
      for (u8 i = 0; i < size; ++i) noise.push_back(u8(random()));
    }
    noise.push_back(0);
    check(noise, w, h, interlaced);
  }
}

// The counter's length is the length of the bytes the encoder writes, whatever the stream does: full
// and partial sub-blocks, code widening, clear codes after 4094 strings, interlace passes.
TEST_F(QvGIFLZW, CounterMeasuresWhatTheEncoderWrites) {
  std::mt19937 random(3);
  auto noise = [&](size_t n, u32 values) {
    Bytes pixels(n);
    for (u8& p : pixels) p = u8(random() % values);
    return pixels;
  };
  Bytes unique(225);
  for (u32 i = 0; i < unique.size(); ++i) unique[i] = u8(i);
  Bytes runs(300 * 40);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = u8((i / 37) % 5);
  struct Case {
    const char* name;
    Bytes pixels;
    u32 w, h;
    u8 bits;
    bool interlaced;
  };
  const std::vector<Case> cases = {
      {"one pixel", {0}, 1, 1, 1, false},
      {"one full sub-block", Bytes(unique.begin(), unique.begin() + 224), 224, 1, 8, false},
      {"one byte into a second block", unique, 225, 1, 8, false},
      {"two colours", noise(64 * 64, 2), 64, 64, 1, false},
      {"noise past many clear codes", noise(200 * 200, 256), 200, 200, 8, false},
      {"runs", runs, 300, 40, 3, false},
      {"a column", noise(500, 16), 1, 500, 4, false},
      {"interlaced", noise(37 * 29, 64), 37, 29, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QvGIFDataCounter counter(c.bits, u64(c.w) * c.h);
    for (const Pass& p : Passes(c.h, c.interlaced))
      counter.Add(c.pixels.data() + size_t(p.start) * c.w, c.w, p.count, p.step * c.w);
    EXPECT_EQ(counter.GetBytes(), Encode(c.pixels, c.w, c.h, c.bits, c.interlaced).size());
  }
  EXPECT_THROW(QvGIFDataCounter(12), QvErrorCode);
}

// A copy carries the whole state: two images that share their first rows, counted from one count of
// those rows, measure what each measures counted alone. Rows may be handed over in pieces.
TEST_F(QvGIFLZW, CounterCopiesContinueAsTheOriginal) {
  std::mt19937 random(5);
  const u32 w = 120, h = 90, common = 50 * w + 17;
  Bytes a(size_t(w) * h), b;
  for (u8& p : a) p = u8(random() % 200);
  b = a;
  for (size_t i = common; i < b.size(); ++i) b[i] = u8((b[i] + 1) % 200);
  auto alone = [&](const Bytes& pixels) {
    QvGIFDataCounter counter(8);
    counter.Add(pixels.data(), w, h, w);
    return counter.GetBytes();
  };
  QvGIFDataCounter first(8);
  first.Add(a.data(), w, common / w, w);
  first.Add(a.data() + common / w * w, common % w, 1, w);
  QvGIFDataCounter second(first);
  for (auto [counter, pixels] : {std::pair{&first, &a}, std::pair{&second, &b}}) {
    counter->Add(pixels->data() + common, w - common % w, 1, w);
    counter->Add(pixels->data() + (common / w + 1) * w, w, h - common / w - 1, w);
  }
  EXPECT_EQ(first.GetBytes(), alone(a));
  EXPECT_EQ(second.GetBytes(), alone(b));
  EXPECT_NE(alone(a), alone(b));
}
