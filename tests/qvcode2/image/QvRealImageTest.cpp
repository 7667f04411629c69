/*
 * Checks QvRealImage, the base for images held in a buffer of rows. The tests cover row-byte
 * sizing, allocation and ownership of the buffer (including failures and sizes past 32 bits),
 * SetSize rollback, bounds checks in Get and Set, the tiling of masked drawing by the operation
 * buffer size, and blend arithmetic. TestRGB supplies packed 3-byte RGB pixels drawn by copying.
 * RecordingMask logs each tile handed to Mask1Bit and passes only the pixels whose x + y is even.
 * Together they show how DrawAsRGBMasked splits a rectangle into tiles, and that locks are
 * released on every path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvRealImage.h"

namespace {

// Packed R, G, B pixels, drawn by copying.
class TestRGB : public QvRealImage {
 public:
  // The image is 8 bits by 3 channels with default row bytes; a nullptr buffer uses the base
  // class's own storage.
  TestRGB(u32 w, u32 h, QvBaseBuffer* buffer = nullptr)
      : QvRealImage(w, h, 8, 3, QvDefaultRowBytesProc, buffer, kQvImageTypeRGB, 1) {}

  QvImage* Duplicate() override {
    auto* copy = new TestRGB(GetWidth(), GetHeight());
    // The copy is made by pasting this whole image into a blank one of the same size.
    copy->Set({0, 0}, this);
    return copy;
  }
  void DrawAsRGB(QvUnsRect32 r, QvUnsPoint32 pt, u32 dstRowBytes, u16 pixelBytes, u16 ri, u16 gi, u16 bi,
                 void* dst) const override {
    QvImageLock lock(*this);
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) {
        // The source is read at (x, y) with 3 bytes a pixel; DestPixel is used to place that pixel
        // relative to the rectangle's corner at pt.
        const u8* s = lock.Pixels() + y * GetRowBytes() + x * 3;
        u8* d = DestPixel(dst, r, pt, dstRowBytes, pixelBytes, x, y);
        d[ri] = s[0];
        d[gi] = s[1];
        d[bi] = s[2];
      }
  }
  // Only a blank TestRGB of the rectangle's size is made here, yet the Get test finds the piece
  // comes back as a TestRGB with the pixels copied.
  QvRealImage* GetSelf(QvUnsRect32 r) override { return new TestRGB(r.right - r.left, r.bottom - r.top); }

  // The storage never moves, so the address stays good after the lock is given back.
  u8* At(u32 x, u32 y) { return QvImageLock(*this).Pixels() + y * GetRowBytes() + x * 3; }
  void Fill(u8 base) {
    QvImageLock lock(*this);
    // Each byte is its index plus base, wrapping past 255, so any byte shows where it came from.
    // For example, after Fill(10), byte 11 reads 21.
    for (u64 i = 0; i < GetBufferBytes(); ++i) lock.Pixels()[i] = u8(base + i);
  }
  std::vector<u8> Bytes() {
    QvImageLock lock(*this);
    return std::vector<u8>(lock.Pixels(), lock.Pixels() + GetBufferBytes());
  }
};

// A mask of any depth that records the tiles it is asked to mask (1 bit) and lets through the
// pixels whose x + y is even.
class RecordingMask : public QvRealImage {
 public:
  struct Call {
    QvUnsRect32 tile;
    QvUnsPoint32 at;
    // The row stride of the tile buffer passed in as src.
    u32 srcRowBytes;
  };
  std::vector<Call> calls;
  // This is the index of the call that throws kQvErrData; -1 never matches.
  int failOnCall = -1;

  RecordingMask(u32 w, u32 h, u16 bits = 1)
      : QvRealImage(w, h, bits, 1, QvDefaultRowBytesProc, nullptr, kQvImageTypePlain, 1) {}
  void Mask1Bit(QvUnsRect32 r, QvUnsPoint32 at, u32 dstRowBytes, u16 pixelBytes, u16 ri, u16 gi, u16 bi, void* dst,
                u32 srcRowBytes, void* src) override {
    // The throw happens before the push, so calls lists only tiles that were masked.
    if (int(calls.size()) == failOnCall) QV_THROW(kQvErrData);
    calls.push_back({r, at, srcRowBytes});
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) {
        if ((x + y) % 2) continue;
        // src holds just this tile, so coordinates are made relative to the tile's corner and
        // stepped by the tile's own row bytes.
        const u8* s = static_cast<u8*>(src) + (y - r.top) * srcRowBytes + (x - r.left) * 3;
        u8* d = DestPixel(dst, r, at, dstRowBytes, pixelBytes, x, y);
        d[ri] = s[0];
        d[gi] = s[1];
        d[bi] = s[2];
      }
  }
};

struct Tile {
  u32 x, y, w, h;
};

// Tiles must arrive in the given order. Each tile's destination point is dstPt shifted by that
// tile's offset from the first tile.
void ExpectTiles(const RecordingMask& mask, const std::vector<Tile>& want, QvUnsPoint32 dstPt) {
  ASSERT_EQ(mask.calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& c = mask.calls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.tile.left, want[i].x);
    EXPECT_EQ(c.tile.top, want[i].y);
    EXPECT_EQ(c.tile.right - c.tile.left, want[i].w);
    EXPECT_EQ(c.tile.bottom - c.tile.top, want[i].h);
    // The first tile starts at the rectangle's corner, which lands on dstPt.
    EXPECT_EQ(c.at.h, dstPt.h + want[i].x - want[0].x);
    EXPECT_EQ(c.at.v, dstPt.v + want[i].y - want[0].y);
  }
}

// The largest u32, used to provoke overflow in sizes and coordinates.
constexpr u32 kHuge = std::numeric_limits<u32>::max();

}  // namespace

TEST(QvRealImage, RowBytesProcedures) {
  struct Case {
    u16 bits, channels;
    u32 width, plain, aligned;
  } cases[] = {
      {8, 3, 5, 15, 16},   // RGB
      {8, 1, 7, 7, 8},     // indexed
      {1, 1, 10, 2, 4},    // bitmap
      {16, 2, 3, 12, 12},  // 16-bit samples
      {1, 3, 3, 2, 4},     // packed bits count channels too
      {8, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QvDefaultRowBytesProc(nullptr, c.bits, c.channels, c.width, 1), c.plain) << c.width;
    EXPECT_EQ(Qv32AlignRowBytesProc(nullptr, c.bits, c.channels, c.width, 1), c.aligned) << c.width;
  }
  // A row that 32 bits cannot count is refused, not wrapped around to a short row.
  EXPECT_EQ(ErrorOf([] { QvDefaultRowBytesProc(nullptr, 8, 3, 0x60000000, 1); }), kQvErrMemory);
  EXPECT_EQ(ErrorOf([] { Qv32AlignRowBytesProc(nullptr, 8, 1, kHuge, 1); }), kQvErrMemory);
}

TEST(QvRealImage, NewImageHoldsExactlyRowBytesTimesHeightOfZeros) {
  TestRGB image(5, 3);
  // 5 pixels x 3 bytes; the default procedure adds no padding, so 45 bytes hold 3 rows.
  EXPECT_EQ(image.GetRowBytes(), 15u);
  EXPECT_TRUE(image.IsAllocated());
  EXPECT_FALSE(image.IsLocked());
  EXPECT_EQ(image.GetImageType(), kQvImageTypeRGB);
  EXPECT_EQ(image.Bytes(), std::vector<u8>(45, 0));
  // A new image tiles by 100 pixels by default.
  EXPECT_EQ(image.GetOperationBufferSize()->h, 100);
  EXPECT_EQ(image.GetFormatInfo(), nullptr);
}

TEST(QvRealImage, BufferIsOwnedOnEveryPath) {
  CountingBuffer::sLiveObjects = CountingBuffer::sLiveBlocks = 0;
  { TestRGB image(4, 4, new CountingBuffer); }
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
  EXPECT_EQ(CountingBuffer::sLiveBlocks, 0);

  // Zero-sized images still hold a block of their own, which must not leak.
  {
    // A zero width allocates no pixels, but the block it holds is still freed on destruction.
    TestRGB image(0, 7, new CountingBuffer);
    EXPECT_FALSE(image.IsAllocated());
  }
  EXPECT_EQ(CountingBuffer::sLiveBlocks, 0);

  // A failed construction deletes the buffer it was handed.
  auto* failing = new CountingBuffer;
  failing->failAlloc = true;
  // The buffer is deleted even though the constructor throws.
  EXPECT_EQ(ErrorOf([&] { TestRGB image(4, 4, failing); }), kQvErrMemory);
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
}

TEST(QvRealImage, SizesPast32BitsRaiseMemoryInsteadOfShortBuffers) {
  CountingBuffer::sLiveObjects = 0;
  // 40000 x 40000 RGB pixels need 4.8 GB: the byte count must not wrap to a small buffer.
  EXPECT_EQ(ErrorOf([] { TestRGB image(40000, 40000, new CountingBuffer); }), kQvErrMemory);
  // A single row of kHuge pixels overflows the row size itself.
  EXPECT_EQ(ErrorOf([] { TestRGB image(kHuge, 1, new CountingBuffer); }), kQvErrMemory);
  EXPECT_EQ(CountingBuffer::sLiveObjects, 0);
}

TEST(QvRealImage, SetSizeReplacesStorageAndRollsBackOnFailure) {
  TestRGB image(3, 2, new CountingBuffer);
  image.Fill(10);
  const std::vector<u8> before = image.Bytes();

  // SetSize to the current size neither reallocates nor clears the contents.
  image.SetSize(3, 2);  // same size: nothing happens
  EXPECT_EQ(image.Bytes(), before);

  struct Case {
    const char* what;
    u32 width, height;
    bool failAlloc;
    u32 cloneError;
    long code;
  } cases[] = {
      {"allocation fails", 8, 8, true, 0, kQvErrMemory},
      {"size past 32 bits", 40000, 40000, false, 0, kQvErrMemory},
      {"row past 32 bits", kHuge, 1, false, 0, kQvErrMemory},
      {"clone fails", 8, 8, false, kQvErrData, kQvErrData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The image asks its own buffer for the new one, so the failure is set up on that buffer.
    auto* buffer = new CountingBuffer;
    TestRGB probe(3, 2, buffer);
    probe.Fill(10);
    buffer->failAlloc = c.failAlloc;
    buffer->cloneError = c.cloneError;
    EXPECT_EQ(ErrorOf([&] { probe.SetSize(c.width, c.height); }), c.code);
    // After any failure, the old size, row bytes, contents and unlocked state are all kept.
    EXPECT_EQ(probe.GetWidth(), 3u);
    EXPECT_EQ(probe.GetHeight(), 2u);
    EXPECT_EQ(probe.GetRowBytes(), 9u);
    EXPECT_FALSE(probe.IsLocked());
    buffer->failAlloc = false;
    EXPECT_EQ(probe.Bytes(), before);
  }

  // A buffer kind that cannot clone is replaced by a plain one.
  auto* buffer = new CountingBuffer;
  // A clone that reports kQvErrNotSupported makes SetSize fall back to a plain buffer rather than
  // fail.
  buffer->cloneError = kQvErrNotSupported;
  TestRGB image2(3, 2, buffer);
  image2.SetSize(4, 5);
  EXPECT_EQ(image2.GetRowBytes(), 12u);
  EXPECT_TRUE(image2.IsAllocated());
  // Size 0 x 0 leaves the image with no pixels allocated.
  image.SetSize(0, 0);
  EXPECT_FALSE(image.IsAllocated());
}

TEST(QvRealImage, GetCopiesTheRectangleAndChecksBounds) {
  TestRGB image(6, 4);
  image.Fill(0);
  image.SetFormatInfo(new TestRecord(7));
  std::unique_ptr<QvImage> piece(image.Get({2, 1, 3, 5}));  // left, top, bottom, right
  auto* rgb = dynamic_cast<TestRGB*>(piece.get());
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->GetWidth(), 3u);
  EXPECT_EQ(rgb->GetHeight(), 2u);
  EXPECT_EQ(RecordValue(rgb->GetFormatInfo()), 7);
  for (u32 y = 0; y < 2; ++y)
    for (u32 x = 0; x < 3; ++x) EXPECT_EQ(*rgb->At(x, y), u8((1 + y) * 18 + (2 + x) * 3));
  EXPECT_FALSE(image.IsLocked());

  // The failures are: bottom past 4; right past 6; left past right; top past bottom; left past the
  // width.
  const QvUnsRect32 bad[] = {{0, 0, 5, 6}, {0, 0, 4, 7}, {3, 0, 4, 2}, {0, 3, 2, 6}, {7, 0, 4, 7}};
  for (const auto& r : bad) EXPECT_EQ(ErrorOf([&] { delete image.Get(r); }), kQvErrParam) << r.left << "," << r.top;
  // An empty rectangle at the far corner (left 6, top 4) is allowed and gives a 0 x 0 piece.
  std::unique_ptr<QvImage> empty(image.Get({6, 4, 4, 6}));
  EXPECT_EQ(empty->GetWidth(), 0u);
  EXPECT_FALSE(image.IsLocked());
}

TEST(QvRealImage, SetPastesInsideOnlyAndRefusesOtherLayouts) {
  TestRGB image(4, 3);
  TestRGB patch(2, 2);
  patch.Fill(100);
  image.Set({2, 1}, &patch);
  EXPECT_EQ(image.At(2, 1)[0], 100);
  // Patch pixel (1, 1) byte 2 sits at 6 + 3 + 2 = 11 in the patch, so it reads 100 + 11.
  EXPECT_EQ(image.At(3, 2)[2], 100 + 11);
  EXPECT_EQ(image.At(1, 1)[0], 0);
  const std::vector<u8> before = image.Bytes();

  RecordingMask oneBit(2, 2);
  RecordingMask gray(1, 1, 8);
  // (3, 1) and (2, 2) overhang by one column or one row. The kHuge points would wrap if added in
  // 32 bits.
  const QvUnsPoint32 far[] = {{3, 1}, {2, 2}, {kHuge, 0}, {0, kHuge}};
  for (const auto& pt : far) EXPECT_EQ(ErrorOf([&] { image.Set(pt, &patch); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image.Set({0, 0}, &oneBit); }), kQvErrParam);
  // A patch of another depth or channel count is refused even when it fits.
  EXPECT_EQ(ErrorOf([&] { image.Set({0, 0}, &gray); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image.Set({0, 0}, nullptr); }), kQvErrInternal);
  EXPECT_EQ(image.Bytes(), before);
  EXPECT_FALSE(image.IsLocked());
  EXPECT_FALSE(patch.IsLocked());
}

TEST(QvRealImage, TileWalkOverA250By120Rectangle) {
  TestRGB image(250, 120);
  RecordingMask mask(250, 120);
  std::vector<u8> dst(250 * 120 * 4);
  mask.SetBufferToBackground();
  // The rectangle is 250 wide and 120 high. The walk goes row by row in 100 x 100 tiles, with the
  // last column 50 wide and the last row 20 high.
  image.DrawAsRGBMasked(&mask, {0, 0, 120, 250}, {0, 0}, 250 * 4, 4, 1, 2, 3, dst.data());
  ExpectTiles(mask,
              {{0, 0, 100, 100},
               {100, 0, 100, 100},
               {200, 0, 50, 100},
               {0, 100, 100, 20},
               {100, 100, 100, 20},
               {200, 100, 50, 20}},
              {0, 0});
  // 100 pixels x 3 bytes.
  for (const auto& c : mask.calls) EXPECT_EQ(c.srcRowBytes, 300u);  // the full tile width, even for narrow tiles

  // An inner rectangle drawn to another place walks from its own corner.
  RecordingMask mask2(250, 120);
  // Starting at (10, 5) leaves 240 columns and 115 rows, so the edge tiles are 40 wide and 15
  // high.
  image.DrawAsRGBMasked(&mask2, {10, 5, 120, 250}, {3, 4}, 250 * 4, 4, 1, 2, 3, dst.data());
  ExpectTiles(mask2,
              {{10, 5, 100, 100},
               {110, 5, 100, 100},
               {210, 5, 40, 100},
               {10, 105, 100, 15},
               {110, 105, 100, 15},
               {210, 105, 40, 15}},
              {3, 4});

  RecordingMask whole(250, 120);
  // {-1, -1} means no tiling: the whole rectangle goes in one pass, and its buffer rows are 250 x
  // 3 = 750 bytes.
  image.SetOperationBufferSize({-1, -1});
  image.DrawAsRGBMasked(&whole, {0, 0, 120, 250}, {0, 0}, 250 * 4, 4, 1, 2, 3, dst.data());
  ExpectTiles(whole, {{0, 0, 250, 120}}, {0, 0});
  EXPECT_EQ(whole.calls[0].srcRowBytes, 750u);

  // An empty rectangle still makes one empty pass.
  RecordingMask none(250, 120);
  // The tile size is set back to 100 before the empty case.
  image.SetOperationBufferSize({100, 100});
  image.DrawAsRGBMasked(&none, {5, 5, 5, 5}, {0, 0}, 250 * 4, 4, 1, 2, 3, dst.data());
  ExpectTiles(none, {{5, 5, 0, 0}}, {0, 0});
}

TEST(QvRealImage, TileSizesOfZeroAreRefused) {
  TestRGB image(4, 4);
  // Zero and negative sizes other than -1 are refused, and the size in force stays at 100 x 100.
  const QvIntPoint32 bad[] = {{0, 100}, {100, 0}, {0, 0}, {-2, 10}, {10, -5}};
  for (const auto& s : bad) {
    EXPECT_EQ(ErrorOf([&] { image.SetOperationBufferSize(s); }), kQvErrParam) << s.h << "," << s.v;
    EXPECT_EQ(image.GetOperationBufferSize()->h, 100);
    EXPECT_EQ(image.GetOperationBufferSize()->v, 100);
  }
  image.SetOperationBufferSize({-1, 7});
  EXPECT_EQ(image.GetOperationBufferSize()->h, -1);
}

TEST(QvRealImage, MaskedDrawingMovesTheTilePixelsThroughTheMask) {
  TestRGB image(3, 3);
  image.Fill(1);
  RecordingMask mask(3, 3);
  // 2 x 2 tiles over 3 x 3 make four passes: 2 x 2, 1 x 2, 2 x 1 and 1 x 1.
  image.SetOperationBufferSize({2, 2});
  // Destination: 4-byte pixels, 5 wide, starting filled with 0xEE; the picture goes to (1, 1).
  std::vector<u8> dst(5 * 4 * 5, 0xEE);
  image.DrawAsRGBMasked(&mask, {0, 0, 3, 3}, {1, 1}, 20, 4, 1, 2, 3, dst.data());
  for (u32 y = 0; y < 3; ++y)
    for (u32 x = 0; x < 3; ++x) {
      const u8* d = dst.data() + (y + 1) * 20 + (x + 1) * 4;
      // The source rows are 9 bytes, and Fill(1) makes pixel (x, y) start at 1 + 9y + 3x.
      const u8 first = u8(1 + y * 9 + x * 3);
      EXPECT_EQ(d[0], 0xEE);  // the pad byte is never written
      // Mask coordinates are source coordinates, so the checkerboard is decided by (x, y) rather
      // than by the destination position.
      if ((x + y) % 2 == 0) {
        EXPECT_EQ(d[1], first);
        EXPECT_EQ(d[3], u8(first + 2));
      } else {
        EXPECT_EQ(d[1], 0xEE);
      }
    }
  // A 2 x 2 tile over the 3 x 3 image makes 2 x 2 passes, so the mask must be called exactly four
  // times.
  EXPECT_EQ(mask.calls.size(), 4u);
  EXPECT_FALSE(image.IsLocked());
  EXPECT_FALSE(mask.IsLocked());
}

TEST(QvRealImage, MaskAndBlendErrors) {
  TestRGB image(4, 4);
  std::vector<u8> dst(4 * 4 * 3);
  auto draw = [&](QvImage* mask, QvUnsRect32 r = {0, 0, 4, 4}) {
    return ErrorOf([&] { image.DrawAsRGBMasked(mask, r, {0, 0}, 12, 3, 0, 1, 2, dst.data()); });
  };
  auto blend = [&](QvImage* mask, QvUnsRect32 r = {0, 0, 4, 4}) {
    return ErrorOf([&] { image.BlendAsRGBAtRatio(0.5f, mask, r, {0, 0}, 12, 3, 0, 1, 2, dst.data()); });
  };
  RecordingMask oneBit(4, 4), sixteen(4, 4, 16), four(4, 4, 4), eight(4, 4, 8), small(3, 4), wide(5, 4);
  TestRGB rgbMask(4, 4);
  // A null mask gives kQvErrInternal, and a mask that is not exactly the image's size gives
  // kQvErrParam. The mask's depth then picks the error: 16-bit, non-grayscale 8-bit and RGB masks
  // are not supported, while a 4-bit mask gives kQvErrUnhandled.
  EXPECT_EQ(draw(nullptr), kQvErrInternal);
  EXPECT_EQ(draw(&small), kQvErrParam);
  EXPECT_EQ(draw(&wide), kQvErrParam);
  EXPECT_EQ(draw(&oneBit, {0, 0, 5, 4}), kQvErrParam);
  EXPECT_EQ(draw(&sixteen), kQvErrNotSupported);
  EXPECT_EQ(draw(&four), kQvErrUnhandled);
  EXPECT_EQ(draw(&eight), kQvErrNotSupported);  // an 8-bit mask that is no grayscale image
  EXPECT_EQ(draw(&rgbMask), kQvErrNotSupported);
  EXPECT_EQ(blend(&small), kQvErrParam);
  EXPECT_EQ(blend(&eight), kQvErrNotSupported);  // only 1-bit masks blend
  // With no mask, the rectangle is still checked: bottom 5 is past 4.
  EXPECT_EQ(blend(nullptr, {0, 3, 5, 4}), kQvErrParam);
  oneBit.failOnCall = 0;
  // A throw from inside a tile pass reaches the caller, and both images' locks are still released.
  EXPECT_EQ(draw(&oneBit), kQvErrData);
  EXPECT_FALSE(image.IsLocked());
  EXPECT_FALSE(oneBit.IsLocked());

  u8 pixel[3] = {};
  EXPECT_EQ(ErrorOf([&] {
              image.BlendRGB(0.5f, {0, 0, 1, 1}, {0, 0}, 3, 3, 0, 1, 2, nullptr, 3, pixel);
            }),
            kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] {
              image.BlendRGB(0.5f, {0, 0, 1, 1}, {0, 0}, 3, 3, 0, 1, 2, pixel, 3, nullptr);
            }),
            kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] {
              // A NaN ratio is refused before any byte is written.
              image.BlendRGB(std::nanf(""), {0, 0, 1, 1}, {0, 0}, 3, 3, 0, 1, 2, pixel, 3, pixel);
            }),
            kQvErrParam);
}

TEST(QvRealImage, BlendRGBNumbers) {
  struct Case {
    float ratio;
    u8 s, d, want;
  } cases[] = {
      {0.5f, 255, 0, 128}, {1.0f, 255, 0, 255},    {0.0f, 255, 0, 0},     {1.0f, 17, 200, 17},
      {0.5f, 0, 255, 127}, {0.25f, 200, 100, 125}, {2.0f, 255, 100, 255}, {-1.0f, 200, 100, 0},
  };
  TestRGB image(1, 1);
  for (const auto& c : cases) {
    u8 src[3] = {c.s, c.s, c.s};
    u8 dst[4] = {9, c.d, c.d, c.d};
    image.BlendRGB(c.ratio, {0, 0, 1, 1}, {0, 0}, 4, 4, 1, 2, 3, dst, 3, src);
    // Pad byte 0 of the destination pixel keeps its 9.
    EXPECT_EQ(dst[0], 9);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(dst[i], c.want) << c.ratio << " " << int(c.s) << " over " << int(c.d);
  }
}

TEST(QvRealImage, BlendAsRGBAtRatioWithoutMaskCoversTheRectangle) {
  TestRGB image(3, 2);
  {
    QvImageLock lock(image);
    std::fill(lock.Pixels(), lock.Pixels() + 18, 255);
  }
  // A 2 x 1 tile makes the blend run in several passes.
  image.SetOperationBufferSize({2, 1});
  std::vector<u8> dst(3 * 2 * 3, 0);
  image.BlendAsRGBAtRatio(0.5f, {1, 0, 2, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
  // Columns 1 and 2 of both rows (left 1, top 0, bottom 2, right 3) land in destination columns 0
  // and 1 as 255 half over 0 = 128. Column 2 stays 0.
  EXPECT_EQ(dst, (std::vector<u8>{128, 128, 128, 128, 128, 128, 0, 0, 0, 128, 128, 128, 128, 128, 128, 0, 0, 0}));

  // Through a 1-bit mask the base class cannot blend.
  RecordingMask mask(3, 2);
  EXPECT_EQ(ErrorOf([&] {
              image.BlendAsRGBAtRatio(0.5f, &mask, {0, 0, 2, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
            }),
            kQvErrNotSupported);
}

TEST(QvRealImage, PlainPiecesAndFlipsOfTheBaseClass) {
  // Nothing overrides the virtuals here, so the bare base class shows its defaults: some
  // operations throw kQvErrNotSupported and others return null.
  QvRealImage plain(3, 2, 8, 2, QvDefaultRowBytesProc, nullptr, kQvImageTypeRGB, 1);
  EXPECT_EQ(ErrorOf([&] { delete plain.Duplicate(); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { delete plain.FlipHoriz(); }), kQvErrNotSupported);
  EXPECT_EQ(plain.Resize(2, 2), nullptr);
  EXPECT_EQ(plain.Rotate(1.0f), nullptr);
  // A piece is still made, but as a plain-typed QvRealImage. It keeps 2 channels, so 2 pixels need
  // 4 row bytes.
  std::unique_ptr<QvImage> piece(plain.Get({1, 0, 2, 3}));
  auto* real = dynamic_cast<QvRealImage*>(piece.get());
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->GetImageType(), kQvImageTypePlain);
  EXPECT_EQ(real->GetChannels(), 2u);
  EXPECT_EQ(real->GetRowBytes(), 4u);
}

TEST(QvRealImage, FreeBufferKeepsTheObjectAndAllocBufferKeepsSameSizedStorage) {
  TestRGB image(2, 2);
  image.Fill(5);
  image.AllocBuffer();  // same size: contents stay
  // Byte 11 was filled with 5 + 11, so the old contents survived AllocBuffer.
  EXPECT_EQ(image.Bytes()[11], 16);
  image.LockImage();
  // Freeing while locked drops the lock too, and the object stays usable for a later AllocBuffer.
  image.FreeBuffer();
  EXPECT_FALSE(image.IsAllocated());
  EXPECT_FALSE(image.IsLocked());
  image.AllocBuffer();
  EXPECT_TRUE(image.IsAllocated());
}
