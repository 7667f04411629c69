/*
 * Exercises the shared parts of QvImage through TestImage, a subclass without pixels: defaults and
 * Init, ownership of the format record, resizing by a factor, deleting image lists, the static
 * pixel copies, blits and channel packing, and FillMasked. The stub's Resize records its target
 * size, and its MaskRGB records each tile and can throw on a chosen call. FillMasked is therefore
 * checked through those records and through the destination bytes.
 */
#include "qvcode2/image/QvImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvList.h"
#include "qvcode2/image/ImageTestSupport.h"

namespace {

using Bytes = std::vector<u8>;

// An image without pixels. Used as a mask it lets through the pixels whose x + y is even, and it
// records the tiles it is asked to mask.
class TestImage : public QvImage {
 public:
  // Count of live instances, raised by the constructor and lowered by the destructor, so
  // DeleteImageList can be seen to delete.
  static inline int sLive = 0;
  struct Call {
    QvUnsRect32 rect;
    QvUnsPoint32 pt;
    u32 srcRowBytes;
  };
  std::vector<Call> calls;
  u32 resizedTo[2] = {0, 0};
  // Index of the MaskRGB call that throws kQvErrData; -1 means no call throws.
  int failOnCall = -1;

  TestImage(u32 w, u32 h) : QvImage(w, h, kQvImageTypeIndexed) { ++sLive; }
  ~TestImage() override { --sLive; }

  using QvImage::Resize;
  // Records the target size and returns no image, so Resize(float) is checked through resizedTo
  // alone.
  QvImage* Resize(u32 width, u32 height) override {
    resizedTo[0] = width;
    resizedTo[1] = height;
    return nullptr;
  }
  void MaskRGB(QvUnsRect32 r, QvUnsPoint32 pt, u32 dstRowBytes, u16 pixelBytes, u16 ri, u16 gi, u16 bi, void* dst,
               u32 srcRowBytes, void* src) override {
    // The check comes before the record, so a failing call is not added to calls.
    if (int(calls.size()) == failOnCall) QV_THROW(kQvErrData);
    calls.push_back({r, pt, srcRowBytes});
    for (u32 y = r.top; y < r.bottom; ++y)
      for (u32 x = r.left; x < r.right; ++x) {
        if ((x + y) % 2) continue;
        // Source pixels are tile-local: rectangle point (x, y) is at (x - left, y - top) in 3-byte
        // pixels.
        const u8* s = static_cast<u8*>(src) + (y - r.top) * srcRowBytes + (x - r.left) * 3;
        // The destination pixel lies at pt plus the same tile-local offset, and only bytes ri, gi
        // and bi are written.
        u8* d = static_cast<u8*>(dst) + (pt.v + y - r.top) * dstRowBytes + (pt.h + x - r.left) * pixelBytes;
        d[ri] = s[0];
        d[gi] = s[1];
        d[bi] = s[2];
      }
  }

  QvImage* Duplicate() override { return nullptr; }
  void DrawAsRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) const override {}
  QvImage* Get(QvUnsRect32) override { return nullptr; }
  void Set(const QvUnsPoint32&, QvImage*) override {}
  QvImage* Rotate(float, const QvRGBColor&) override { return nullptr; }
  QvImage* Rotate(float) override { return nullptr; }
  QvImage* FlipHoriz() override { return nullptr; }
  QvImage* FlipVert() override { return nullptr; }
  void DrawAsRGBMasked(QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void BlendAsRGBAtRatio(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void BlendAsRGBAtRatio(float, QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) override {}
  void BlendRGB(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) override {}
  void BlendRGBMasked(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) override {}
};

}  // namespace

TEST(QvImage, NewImageAndInit) {
  TestImage image(7, 3);
  EXPECT_EQ(image.GetWidth(), 7u);
  EXPECT_EQ(image.GetHeight(), 3u);
  EXPECT_EQ(image.GetImageType(), kQvImageTypeIndexed);
  EXPECT_EQ(image.GetFormatInfo(), nullptr);
  // A new image's operation buffer is 100 x 100 and its client value 0.
  EXPECT_EQ(image.GetOperationBufferSize()->h, 100);
  EXPECT_EQ(image.GetOperationBufferSize()->v, 100);
  EXPECT_EQ(image.GetClientValue(), 0u);

  image.SetOperationBufferSize({-1, 20});
  image.SetClientValue(42);
  image.SetFormatInfo(new TestRecord(1));
  image.SetImageType(kQvImageTypeGray);
  // Init forgets the record without deleting it: it is meant for fresh objects.
  QvImgFmtFrameInfo* held = image.GetFormatInfo();
  // Init resets the width, the format record and the operation buffer, but keeps the client value
  // and image type set before it.
  image.Init();
  delete held;
  EXPECT_EQ(image.GetWidth(), 0u);
  EXPECT_EQ(image.GetFormatInfo(), nullptr);
  EXPECT_EQ(image.GetOperationBufferSize()->h, 100);
  EXPECT_EQ(image.GetClientValue(), 42u);
  EXPECT_EQ(image.GetImageType(), kQvImageTypeGray);
  // held was deleted by hand, so no record remains.
  EXPECT_EQ(TestRecord::sLive, 0);
}

TEST(QvImage, FormatRecordOwnership) {
  {
    TestImage a(1, 1), b(1, 1);
    a.SetFormatInfo(new TestRecord(1));
    a.SetFormatInfo(new TestRecord(2));  // the first is deleted
    EXPECT_EQ(TestRecord::sLive, 1);
    a.SetFormatInfo(a.GetFormatInfo());  // holding it already: kept
    EXPECT_EQ(RecordValue(a.GetFormatInfo()), 2);

    b.SetFormatInfo(new TestRecord(3));
    // CopyFormatInfo deletes b's record 3 and gives b its own copy of a's record 2, so two records
    // are alive.
    b.CopyFormatInfo(&a);
    EXPECT_EQ(TestRecord::sLive, 2);
    EXPECT_NE(b.GetFormatInfo(), a.GetFormatInfo());
    EXPECT_EQ(RecordValue(b.GetFormatInfo()), 2);
    const QvImage& constB = b;
    EXPECT_EQ(RecordValue(constB.GetFormatInfo()), 2);

    TestImage none(1, 1);
    b.CopyFormatInfo(&none);  // from an image without a record: none, old one deleted
    EXPECT_EQ(b.GetFormatInfo(), nullptr);
    EXPECT_EQ(TestRecord::sLive, 1);
    // A null source throws a QvErrorCode.
    EXPECT_THROW(b.CopyFormatInfo(nullptr), QvErrorCode);

    // SwapFormatInfo returns the old record without deleting it and installs the new one, which
    // may be null.
    QvImgFmtFrameInfo* released = a.SwapFormatInfo(nullptr);
    EXPECT_EQ(RecordValue(released), 2);
    EXPECT_EQ(a.GetFormatInfo(), nullptr);
    QvImgFmtFrameInfo* nothing = a.SwapFormatInfo(released);
    EXPECT_EQ(nothing, nullptr);
    EXPECT_EQ(a.GetFormatInfo(), released);
    // ReleaseFormatInfo hands the record to the caller, who must delete it.
    QvImgFmtFrameInfo* mine = a.ReleaseFormatInfo();
    EXPECT_EQ(a.GetFormatInfo(), nullptr);
    char name[kQvFormatNameSize];
    mine->GetFormatName(name);
    EXPECT_STREQ(name, "TEST");
    delete mine;
    a.SetFormatInfo(new TestRecord(4));  // deleted with the image
  }
  // Leaving the scope deletes a, b and none along with any record they hold.
  EXPECT_EQ(TestRecord::sLive, 0);
}

TEST(QvImage, ResizeByFactorInSinglePrecision) {
  TestImage image(5, 3);
  // Sizes truncate: 5 * 0.5 = 2.5 and 3 * 0.5 = 1.5 give 2 x 1.
  image.Resize(0.5f);
  EXPECT_EQ(image.resizedTo[0], 2u);
  EXPECT_EQ(image.resizedTo[1], 1u);
  // 5 * 2.5 = 12.5 and 3 * 2.5 = 7.5 give 12 x 7.
  image.Resize(2.5f);
  EXPECT_EQ(image.resizedTo[0], 12u);
  EXPECT_EQ(image.resizedTo[1], 7u);
  // 10 x 0.7f rounds to exactly 7 in single precision; carried in double it would truncate to 6.
  TestImage ten(10, 10);
  ten.Resize(0.7f);
  EXPECT_EQ(ten.resizedTo[0], 7u);

  const struct {
    float factor;
    u32 code;
  } bad[] = {{-1.0f, kQvErrParam}, {std::nanf(""), kQvErrParam}, {1e10f, kQvErrMemory}};
  for (const auto& c : bad) {
    try {
      image.Resize(c.factor);
      // Reached only when Resize did not throw.
      ADD_FAILURE() << c.factor;
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), c.code) << c.factor;
    }
  }
}

TEST(QvImage, DeleteImageList) {
  for (u8 remove : {0, 1}) {
    QvList list;
    list.Append(new TestImage(1, 1));
    list.Append(nullptr);
    list.Append(new TestImage(2, 2));
    EXPECT_EQ(TestImage::sLive, 2);
    // Null entries are skipped; with remove 0 each slot stays as null, otherwise the list is
    // emptied.
    QvImage::DeleteImageList(&list, remove);
    EXPECT_EQ(TestImage::sLive, 0);
    if (remove) {
      EXPECT_EQ(list.GetCount(), 0u);
    } else {
      ASSERT_EQ(list.GetCount(), 3u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(list.GetItem(i), nullptr);
    }
  }
  // A null list is accepted.
  QvImage::DeleteImageList(nullptr, 1);
}

TEST(QvImage, CopyPixelDataByDepth) {
  // Source 4 x 3 with 2 channels: sample (x, y, c) = 10 y + 2 x + c + 1 (8 bits) or the same in
  // both bytes of a 16-bit sample.
  auto source = [](u32 sampleBytes) {
    Bytes b(4 * 3 * 2 * sampleBytes);
    for (u32 y = 0; y < 3; ++y)
      for (u32 x = 0; x < 4; ++x)
        for (u32 c = 0; c < 2; ++c)
          for (u32 k = 0; k < sampleBytes; ++k) b[((y * 4 + x) * 2 + c) * sampleBytes + k] = u8(10 * y + 2 * x + c + 1);
    return b;
  };
  const QvUnsRect32 srcRect{1, 1, 3, 3};  // x 1..2, y 1..2
  const QvUnsRect32 dstRect{2, 0, 0, 0};  // only left and top count
  for (u16 bits : {8, 16, 32, 24}) {
    SCOPED_TRACE(bits);
    const u32 sampleBytes = bits / 8;
    // Samples are 1 byte except at 16 bits, so the 32- and 24-bit runs reuse the 8-bit source.
    const Bytes src = source(bits == 16 ? 2 : 1);
    const u32 srcRowBytes = 4 * 2 * (bits == 16 ? 2 : 1);
    // The extra byte per destination row keeps the two row widths different, so each stride must
    // be applied to its own buffer.
    const u32 dstRowBytes = 4 * 2 * sampleBytes + 1;
    Bytes dst(dstRowBytes * 2, 0xEE);
    // Source x 1..2, rows 1..2 go to destination x 2..3, rows 0..1; every other byte must stay
    // 0xEE.
    QvImage::CopyPixelData(bits, 2, srcRowBytes, dstRowBytes, srcRect, dstRect, src.data(), dst.data());
    if (bits != 8 && bits != 16) {
      EXPECT_EQ(dst, Bytes(dst.size(), 0xEE));  // other depths copy nothing
      continue;
    }
    for (u32 y = 0; y < 2; ++y)
      for (u32 x = 0; x < 4; ++x)
        for (u32 c = 0; c < 2; ++c)
          for (u32 k = 0; k < sampleBytes; ++k) {
            const u8 got = dst[y * dstRowBytes + (x * 2 + c) * sampleBytes + k];
            // Destination x holds source x - 1 from source row y + 1; for example x 2, y 0,
            // channel 1 wants 10 + 2 + 1 + 1 = 14.
            const u8 want = x < 2 ? 0xEE : u8(10 * (y + 1) + 2 * (x - 1) + c + 1);
            EXPECT_EQ(got, want) << x << "," << y << "," << c;
          }
  }

  // The 32-bit copy exists for its direct callers.
  const u8 words[] = {1, 2, 3, 4, 5, 6, 7, 8};
  u8 out[8] = {};
  // One channel of 4-byte pixels: pixel 1 of row 0, bytes 5..8, goes to destination pixel 0.
  QvImage::Copy32BitPixelData(1, 8, 8, QvUnsRect32{1, 0, 1, 2}, QvUnsRect32{0, 0, 0, 0}, words, out);
  EXPECT_EQ(Bytes(out, out + 8), (Bytes{5, 6, 7, 8, 0, 0, 0, 0}));
}

TEST(QvImage, Copy1BitKeepsTheBitsAround) {
  // Two rows of 2 bytes. Copy bits 3..9 of source row 0 to bit 5 of destination row 1.
  const Bytes src = {0b00011111, 0b11000000, 0, 0};
  Bytes dst = {0xAA, 0xAA, 0b10100000, 0b00000101};
  // Bits count from the top of each byte: source bits 3..9 are the seven ones, written to bits
  // 5..11 of destination row 1 while its other bits stay.
  QvImage::CopyPixelData(1, 1, 2, 2, QvUnsRect32{3, 0, 1, 10}, QvUnsRect32{5, 1, 0, 0}, src.data(), dst.data());
  // Byte 2 gets its low three bits set, giving 0b10100111, and byte 3 its high four, giving
  // 0b11110101.
  EXPECT_EQ(dst, (Bytes{0xAA, 0xAA, 0b10100111, 0b11110101}));

  // Two channels: pixel 1 of the source (bits 2, 3) to pixel 0 of the destination.
  Bytes two = {0x00};
  // With 2 channels each pixel is 2 bits: pixel 1 is bits 2 and 3, both set, and lands in bits 0
  // and 1.
  QvImage::Copy1BitPixelData(2, 1, 1, QvUnsRect32{1, 0, 1, 2}, QvUnsRect32{0, 0, 0, 0}, Bytes{0b00110000}.data(),
                             two.data());
  EXPECT_EQ(two[0], 0b11000000);
}

// The bit copy one bit at a time, in row order, as the copy is defined.
void CopyBitsOneByOne(u16 channels, u32 srcRowBytes, u32 dstRowBytes, QvUnsRect32 srcRect, QvUnsRect32 dstRect,
                      const u8* src, u8* dst) {
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y)
    for (u64 k = 0; k < u64(srcRect.right - srcRect.left) * channels; ++k) {
      const u64 s = u64(srcRect.left) * channels + k, d = u64(dstRect.left) * channels + k;
      // Bit 0 of a byte is its most significant bit, matching the copy under test.
      const bool on = (src[y * srcRowBytes + s / 8] >> (7 - s % 8)) & 1;
      u8& to = dst[(dstRect.top + y - srcRect.top) * dstRowBytes + d / 8];
      to = on ? u8(to | (0x80 >> d % 8)) : u8(to & ~(0x80 >> d % 8));
    }
}

TEST(QvImage, Copy1BitMatchesABitByBitCopy) {
  struct Case {
    u32 srcLeft, dstLeft, width;
    u16 channels;
  };
  // Same and different bit offsets; runs inside one byte, ending on a byte, spanning many bytes.
  std::vector<Case> cases = {{0, 0, 64, 1},  {8, 16, 40, 1}, {3, 3, 50, 1},  {3, 5, 50, 1},  {7, 0, 33, 1},
                             {0, 7, 33, 1},  {2, 3, 3, 1},   {5, 5, 1, 1},   {1, 9, 15, 1},  {4, 12, 8, 1},
                             {3, 1, 20, 2},  {0, 4, 16, 3},  {6, 2, 9, 1},   {1, 0, 7, 1}};
  // A fixed seed makes the random cases and buffer contents repeat on every run.
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i)
    cases.push_back({u32(random() % 40), u32(random() % 40), u32(1 + random() % 90), u16(1 + random() % 2)});

  for (const Case& c : cases) {
    const u32 rows = 3, srcRowBytes = 32, dstRowBytes = 30;
    Bytes src(rows * srcRowBytes), dst(rows * dstRowBytes);
    for (u8& b : src) b = u8(random());
    for (u8& b : dst) b = u8(random());
    const u32 maxLeft = std::max(c.srcLeft, c.dstLeft);
    // The width is cut so the run ends inside the 30-byte destination row; at 2 channels and a
    // left of 39, 240 / 2 - 39 leaves 81 pixels. The 32-byte source rows are wider, so the run
    // fits there too.
    const u32 width = std::min<u32>(c.width, (dstRowBytes * 8) / c.channels - maxLeft);
    const QvUnsRect32 srcRect{c.srcLeft, 0, rows, c.srcLeft + width};
    const QvUnsRect32 dstRect{c.dstLeft, 0, 0, 0};
    Bytes want = dst;
    CopyBitsOneByOne(c.channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src.data(), want.data());
    QvImage::Copy1BitPixelData(c.channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src.data(), dst.data());
    EXPECT_EQ(dst, want) << c.srcLeft << " -> " << c.dstLeft << ", " << width << " x " << c.channels;
  }

  // Within one buffer the bits still go in row order, as a bit-by-bit copy leaves them.
  for (u32 shift : {0u, 1u, 8u, 13u}) {
    Bytes same(8), want;
    for (u8& b : same) b = u8(random());
    want = same;
    const QvUnsRect32 srcRect{2, 0, 1, 50}, dstRect{2 + shift, 0, 0, 0};
    // The reference also copies within one buffer in row order, so overlapping runs must end as a
    // forward bit-by-bit copy leaves them.
    CopyBitsOneByOne(1, 8, 8, srcRect, dstRect, want.data(), want.data());
    QvImage::Copy1BitPixelData(1, 8, 8, srcRect, dstRect, same.data(), same.data());
    EXPECT_EQ(same, want) << shift;
  }
}

TEST(QvImage, BlitsAndChannelPacking) {
  for (u32 count : {6u, 7u, 8u}) {
    Bytes src(2 * 9), dst(2 * 10, 0xEE);
    for (u32 i = 0; i < src.size(); ++i) src[i] = u8(i + 1);
    // The first count bytes of each of 2 rows are copied, source rows 9 bytes apart and
    // destination rows 10; the rest of each destination row stays 0xEE.
    QvImage::Blit8Bit(count, 2, src.data(), 9, dst.data(), 10);
    for (u32 r = 0; r < 2; ++r)
      for (u32 i = 0; i < 10; ++i) EXPECT_EQ(dst[r * 10 + i], i < count ? src[r * 9 + i] : 0xEE) << count;
  }
  {
    Bytes src = {1, 2, 3, 4, 5, 6}, dst(8, 0xEE);
    // Blit16Bit counts 16-bit units: a count of 1 copies 2 bytes per row, with source rows 3 bytes
    // apart and destination rows 4.
    QvImage::Blit16Bit(1, 2, src.data(), 3, dst.data(), 4);
    EXPECT_EQ(dst, (Bytes{1, 2, 0xEE, 0xEE, 4, 5, 0xEE, 0xEE}));
  }
  // x, R, G, B to R, G, B and back.
  const Bytes xrgb = {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9};
  Bytes rgb(6);
  // Source pixels 1 and 2, 4 bytes each, lose their leading byte and become 3-byte pixels 0 and 1.
  QvImage::Strip8BitPixelData(4, 3, 1, 12, 6, QvUnsRect32{1, 0, 1, 3}, QvUnsRect32{0, 0, 0, 0}, xrgb.data(),
                              rgb.data());
  EXPECT_EQ(rgb, (Bytes{4, 5, 6, 7, 8, 9}));
  Bytes padded(12, 0xEE);
  // Back to 4-byte pixels from destination pixel 1: the leading byte of each stays 0xEE, and so
  // does all of pixel 0.
  QvImage::Pad8BitPixelData(3, 4, 1, 6, 12, QvUnsRect32{0, 0, 1, 2}, QvUnsRect32{1, 0, 0, 0}, rgb.data(),
                            padded.data());
  EXPECT_EQ(padded, (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 4, 5, 6, 0xEE, 7, 8, 9}));
}

TEST(QvImage, SetRGBPixelData) {
  // A 3 x 2 buffer of 4-byte pixels, red, green and blue at bytes 1, 2 and 3.
  Bytes dst(24, 0);
  // Row 1, x 1..2 starts at byte 12 + 4 = 16; with red at offset 1 the colour lands in bytes
  // 17..19 and 21..23, while bytes 16 and 20 stay 0.
  QvImage::SetRGBPixelData(QvRGBColor{10, 20, 30}, QvUnsRect32{1, 1, 2, 3}, 12, 4, 1, 2, 3, dst.data());
  EXPECT_EQ(dst, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 0, 10, 20, 30}));
}

TEST(QvImage, FillMaskedTiles) {
  struct Case {
    QvIntPoint32 op;
    std::vector<std::pair<u32, u32>> origins;  // tile origins relative to the rectangle
    u32 rowBytes;
  };
  // The rectangle is 250 x 120, so a 100 x 100 buffer splits it into three columns and two rows of
  // tiles, taken row by row; the last column is 50 wide, the last row 20 tall, and each tile row
  // takes 100 * 3 = 300 bytes.
  const Case cases[] = {
      {{100, 100}, {{0, 0}, {100, 0}, {200, 0}, {0, 100}, {100, 100}, {200, 100}}, 300},
      {{-1, -1}, {{0, 0}}, 750},
      {{0, 0}, {{0, 0}}, 750},  // a size that could never finish a row counts as the whole side
      {{-1, 60}, {{0, 0}, {0, 60}}, 750},
  };
  for (const Case& c : cases) {
    TestImage mask(260, 125);
    // With -1 or 0 on both sides one tile covers the rectangle at 250 * 3 = 750 bytes per row;
    // with only the height set to 60, two full-width tiles start at rows 0 and 60.
    mask.SetOperationBufferSize(c.op);
    // Destination: 4-byte pixels, 256 x 124, rectangle {5, 2, 122, 255} drawn at (1, 3).
    const u32 dstRowBytes = 256 * 4;
    Bytes dst(dstRowBytes * 124, 0);
    // The colour goes to bytes 3, 2 and 1; byte 0 is never written.
    mask.FillMasked(QvRGBColor{200, 100, 50}, QvUnsRect32{5, 2, 122, 255}, QvUnsPoint32{1, 3}, dstRowBytes, 4, 3, 2, 1,
                    dst.data());
    ASSERT_EQ(mask.calls.size(), c.origins.size());
    for (size_t i = 0; i < c.origins.size(); ++i) {
      const auto [x, y] = c.origins[i];
      const TestImage::Call& call = mask.calls[i];
      EXPECT_EQ(call.rect.left, 5 + x);
      EXPECT_EQ(call.rect.top, 2 + y);
      // A tile spans the buffer size, or the whole side when that size is not positive, and is cut
      // at the rectangle's edge.
      EXPECT_EQ(call.rect.right, std::min(255u, 5 + x + (c.op.h > 0 ? u32(c.op.h) : 250u)));
      EXPECT_EQ(call.rect.bottom, std::min(122u, 2 + y + (c.op.v > 0 ? u32(c.op.v) : 120u)));
      EXPECT_EQ(call.pt.h, 1 + x);
      EXPECT_EQ(call.pt.v, 3 + y);
      EXPECT_EQ(call.srcRowBytes, c.rowBytes);
    }
    // Painted exactly where the mask lets through: the drawn area, every other pixel.
    for (u32 y = 0; y < 124; ++y)
      for (u32 x = 0; x < 256; ++x) {
        const u8* p = dst.data() + y * dstRowBytes + x * 4;
        // Destination (x, y) shows rectangle point (x - 1 + 5, y - 3 + 2), the point whose parity
        // the mask tests.
        const u32 sx = x - 1 + 5, sy = y - 3 + 2;
        const bool inside = x >= 1 && x < 251 && y >= 3 && y < 123;
        // The mask copies its source only where x + y is even, so painted pixels show that the
        // tile handed to MaskRGB holds the fill colour in red, green, blue order.
        const bool painted = inside && (sx + sy) % 2 == 0;
        ASSERT_EQ(p[3], painted ? 200 : 0) << x << "," << y;
        ASSERT_EQ(p[2], painted ? 100 : 0);
        ASSERT_EQ(p[1], painted ? 50 : 0);
        ASSERT_EQ(p[0], 0);
      }
  }
}

TEST(QvImage, FillMaskedFailures) {
  TestImage mask(10, 10);
  // The first tile is masked and the second tile's MaskRGB throws.
  mask.failOnCall = 1;
  mask.SetOperationBufferSize({5, 5});
  Bytes dst(10 * 10 * 3);
  try {
    mask.FillMasked(QvRGBColor{1, 2, 3}, QvUnsRect32{0, 0, 10, 10}, QvUnsPoint32{0, 0}, 30, 3, 0, 1, 2, dst.data());
    FAIL();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrData);  // the mask's error passes unchanged; the tile is freed
  }
  // A tile whose rows alone pass 32 bits cannot be described to the mask.
  TestImage huge(1, 1);
  huge.SetOperationBufferSize({-1, 1});
  try {
    // 0xFFFFFFF0 pixels of 3 bytes cannot be counted in 32 bits; with a null destination the test
    // passes only if the error comes before any tile is masked.
    huge.FillMasked(QvRGBColor{}, QvUnsRect32{0, 0, 1, 0xFFFFFFF0u}, QvUnsPoint32{0, 0}, 0, 3, 0, 1, 2, nullptr);
    FAIL();
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), kQvErrMemory);
  }
}
