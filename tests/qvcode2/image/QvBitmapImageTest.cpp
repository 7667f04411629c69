/*
 * Checks the 1-bit QvBitmapImage: new bitmaps and background fills, single-pixel access, drawing
 * to RGB with and without a mask, blending, copies, crops, flips, pastes and coverage-based
 * resizing. Pictures are written as rows of '1' and '0'. MakeBitmap turns them into bits and Bits
 * reads the raw bits back, whichever bit value means black. Each helper holds a QvImageLock only
 * while it touches pixels. Results returned as raw pointers are wrapped in unique_ptr at once, and
 * several tests end by checking that no lock was left behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"

namespace {

// Rows of '1' and '0' characters, top row first.
using Picture = std::vector<std::string>;

// Width comes from the first row, so every row must be at least that long, and an empty picture
// yields a 0 x 0 bitmap. The black value is set before writing, but the bits written are the
// picture's characters as they stand, so '1' means black only when blackValue is 1.
std::unique_ptr<QvBitmapImage> MakeBitmap(const Picture& rows, u8 blackValue = 1) {
  const u32 w = rows.empty() ? 0 : u32(rows[0].size());
  auto bitmap = std::make_unique<QvBitmapImage>(w, u32(rows.size()), QvDefaultRowBytesProc, nullptr, 1);
  bitmap->SetBitmapBlackValue(blackValue);
  // The lock is released when the function returns, after every pixel is written.
  QvImageLock lock(*bitmap);
  for (u32 y = 0; y < rows.size(); ++y)
    for (u32 x = 0; x < w; ++x) QvBitmapImage::SetPixel(lock.Pixels(), bitmap->GetRowBytes(), x, y, rows[y][x] == '1');
  return bitmap;
}

// Reads raw bits, not colours: a set bit gives '1' whatever the black value, so tests can compare
// layouts across black values.
Picture Bits(const QvBitmapImage& bitmap) {
  QvImageLock lock(bitmap);
  Picture rows(bitmap.GetHeight(), std::string(bitmap.GetWidth(), '0'));
  for (u32 y = 0; y < bitmap.GetHeight(); ++y)
    for (u32 x = 0; x < bitmap.GetWidth(); ++x)
      if (QvBitmapImage::GetPixel(lock.Pixels(), bitmap.GetRowBytes(), x, y)) rows[y][x] = '1';
  return rows;
}

std::unique_ptr<QvBitmapImage> Uniform(u32 w, u32 h, bool set) {
  auto bitmap = std::make_unique<QvBitmapImage>(w, h, QvDefaultRowBytesProc, nullptr, 1);
  QvImageLock lock(*bitmap);
  // Filling whole rows, padding included, sets or clears every bit; the black value stays at the
  // constructor's default.
  std::fill(lock.Pixels(), lock.Pixels() + bitmap->GetRowBytes() * h, set ? 0xFF : 0x00);
  return bitmap;
}

Picture Filled(u32 w, u32 h, char c) { return Picture(h, std::string(w, c)); }

// Takes ownership of the raw pointer Resize returns; quick defaults to 0, the full resample.
std::unique_ptr<QvBitmapImage> Resized(QvBitmapImage& b, u32 w, u32 h, u8 quick = 0) {
  return std::unique_ptr<QvBitmapImage>(b.Resize(quick, w, h));
}

}  // namespace

TEST(QvBitmapImage, NewBitmapsAndBackgroundFills) {
  QvBitmapImage bitmap(10, 3, QvDefaultRowBytesProc, nullptr, 1);
  // Ten one-bit pixels need 10 bits, so each row is expected to take 2 bytes.
  EXPECT_EQ(bitmap.GetRowBytes(), 2u);
  EXPECT_EQ(bitmap.GetImageType(), kQvImageTypeGray);
  EXPECT_EQ(bitmap.GetBitmapBlackValue(), 1);
  EXPECT_EQ(Bits(bitmap), Filled(10, 3, '1'));  // every pixel black

  // The fill byte is 0xFF exactly when the background colour maps to bit 1 under the black value:
  // black with 1, or white with 0.
  struct Case {
    u8 blackValue;
    QvBitmapColor background;
    u8 byte;
  } cases[] = {
      {1, kQvBitmapBlack, 0xFF}, {1, kQvBitmapWhite, 0x00}, {0, kQvBitmapWhite, 0xFF}, {0, kQvBitmapBlack, 0x00}};
  for (const auto& c : cases) {
    bitmap.SetBitmapBlackValue(c.blackValue);
    bitmap.SetBackgroundColor(c.background);
    bitmap.SetBufferToBackground();
    QvImageLock lock(bitmap);
    // Six bytes cover the whole buffer: 2 row bytes times 3 rows.
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(lock.Pixels()[i], c.byte) << int(c.blackValue) << int(c.background);
  }
  QvBitmapColor colour;
  bitmap.GetBackgroundColor(colour);
  // The last case left the background black.
  EXPECT_EQ(colour, kQvBitmapBlack);

  // Only 0 and 1 are accepted; the rejected 2 leaves the value from the last case, 0.
  EXPECT_EQ(ErrorOf([&] { bitmap.SetBitmapBlackValue(2); }), kQvErrParam);
  EXPECT_EQ(bitmap.GetBitmapBlackValue(), 0);

  QvBitmapImage empty(QvDefaultRowBytesProc, nullptr);
  EXPECT_EQ(empty.GetWidth(), 0u);
  // A bitmap built without a size reports width 0, and painting its background raises nothing.
  empty.SetBufferToBackground();  // no storage to paint
}

TEST(QvBitmapImage, PixelAccess) {
  u8 base[3 * 2] = {};
  // With 2 row bytes, pixel (9, 2) lives in byte 2 * 2 + 9 / 8 = 5 at bit 9 % 8 = 1, counted from
  // the most significant bit, so the byte becomes 0x80 >> 1 = 0x40. SetPixel answers the value
  // written.
  EXPECT_EQ(QvBitmapImage::SetPixel(base, 2, 9, 2, 1), 1);
  EXPECT_EQ(base[2 * 2 + 1], 0x40);
  EXPECT_EQ(QvBitmapImage::GetPixel(base, 2, 9, 2), 1);
  EXPECT_EQ(QvBitmapImage::GetPixel(base, 2, 8, 2), 0);
  QvBitmapImage::SetPixel(base, 2, 0, 0, 1);
  // Pixel 0 of a row is the high bit of its first byte.
  EXPECT_EQ(base[0], 0x80);
  QvBitmapImage::SetPixel(base, 2, 9, 2, 0);
  EXPECT_EQ(base[5], 0x00);
}

TEST(QvBitmapImage, DrawsBlackAndWhiteByTheBlackValue) {
  auto bitmap = MakeBitmap({"01", "10"}, 0);
  std::vector<u8> dst(2 * 2 * 4, 7);
  // Rectangles are left, top, bottom, right. Each destination pixel is 4 bytes with red, green and
  // blue at offsets 1, 2 and 3, so byte 0 keeps its 7. With black value 0 the clear bits draw
  // black and the set bits draw white.
  bitmap->DrawAsRGB({0, 0, 2, 2}, {0, 0}, 8, 4, 1, 2, 3, dst.data());
  EXPECT_EQ(dst, (std::vector<u8>{7, 0, 0, 0, 7, 255, 255, 255, 7, 255, 255, 255, 7, 0, 0, 0}));
  bitmap->SetBitmapBlackValue(1);
  // A one-pixel rectangle at (1, 0) is drawn at destination (0, 1). With row bytes 8 and stride 4,
  // its red byte is dst[8 + 1].
  bitmap->DrawAsRGB({1, 0, 1, 2}, {0, 1}, 8, 4, 1, 2, 3, dst.data());
  EXPECT_EQ(dst[9], 0);  // the bit 1 of (1, 0) now shows black
  // A bottom of 3 reaches past the 2 rows and raises kQvErrParam; the next check shows the lock
  // was released on that path.
  EXPECT_EQ(ErrorOf([&] { bitmap->DrawAsRGB({0, 0, 3, 2}, {0, 0}, 8, 4, 1, 2, 3, dst.data()); }), kQvErrParam);
  EXPECT_FALSE(bitmap->IsLocked());
}

TEST(QvBitmapImage, MasksAndBlendsWhereTheMaskIsNotBlack) {
  // The drawn picture: a white row over a black row.
  auto picture = MakeBitmap({"000", "111"});
  auto mask = MakeBitmap({"010", "100"});  // black value 1: bit 1 hides
  std::vector<u8> dst(3 * 2 * 3, 50);
  // Where the mask bit is 1 the destination keeps its 50s. Elsewhere the picture draws: its clear
  // top row as white and its set bottom row as black.
  picture->DrawAsRGBMasked(mask.get(), {0, 0, 2, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
  EXPECT_EQ(dst, (std::vector<u8>{255, 255, 255, 50, 50, 50, 255, 255, 255, 50, 50, 50, 0, 0, 0, 0, 0, 0}));

  auto closed = Uniform(3, 2, true);
  std::vector<u8> untouched(3 * 2 * 3, 50);
  // A mask with every bit set leaves every destination byte as it was.
  picture->DrawAsRGBMasked(closed.get(), {0, 0, 2, 3}, {0, 0}, 9, 3, 0, 1, 2, untouched.data());
  EXPECT_EQ(untouched, std::vector<u8>(18, 50));

  // Blending: ratio 0 keeps, 1 replaces, 0.5 of white over black gives 128; hidden pixels stay,
  // and the source still advances past them.
  struct Case {
    float ratio;
    u8 want;
  } cases[] = {{0.0f, 0}, {1.0f, 255}, {0.5f, 128}};
  auto blendMask = MakeBitmap({"10"});
  for (const auto& c : cases) {
    const u8 src[6] = {1, 2, 3, 255, 255, 255};
    u8 out[8] = {9, 0, 0, 0, 9, 0, 0, 0};
    // Pixel 0 is hidden by mask bit 1, so its bytes 9, 0, 0, 0 stay. Pixel 1 blends the
    // destination's 0 toward the second source pixel's 255s, not the first's 1, 2, 3; at 0.5 that
    // is 127.5, expected as 128.
    blendMask->BlendRGBMasked(c.ratio, {0, 0, 1, 2}, {0, 0}, 8, 4, 1, 2, 3, out, 6, const_cast<u8*>(src));
    EXPECT_EQ(out[1], 0) << c.ratio;
    EXPECT_EQ(out[4], 9);
    for (int i = 5; i < 8; ++i) EXPECT_EQ(out[i], c.want) << c.ratio;
  }

  // Onion skinning: a picture blended through the frame's mask.
  std::vector<u8> skin(3 * 2 * 3, 0);
  // Shown white pixels blend 255 over 0 at 0.5 to 128, shown black ones stay 0, and pixels the
  // mask hides keep their 0.
  picture->BlendAsRGBAtRatio(0.5f, mask.get(), {0, 0, 2, 3}, {0, 0}, 9, 3, 0, 1, 2, skin.data());
  EXPECT_EQ(skin, (std::vector<u8>{128, 128, 128, 0, 0, 0, 128, 128, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(mask->IsLocked());

  // A grey-level mask depth is not a bitmap's business.
  EXPECT_EQ(ErrorOf([&] {
              // Called on the bitmap mask, the 8-bit masking raises kQvErrNotSupported.
              mask->Mask8Bit({0, 0, 1, 1}, {0, 0}, 9, 3, 0, 1, 2, dst.data(), 9, dst.data());
            }),
            kQvErrNotSupported);
}

TEST(QvBitmapImage, CopiesPastesAndFlips) {
  auto bitmap = MakeBitmap({"1100000001", "0010000011"}, 0);
  bitmap->SetBackgroundColor(kQvBitmapWhite);
  bitmap->SetClientValue(42);
  bitmap->SetFormatInfo(new TestRecord(3));

  // Duplicate carries the bits, black value, client value, a duplicated format record and the
  // background colour.
  std::unique_ptr<QvBitmapImage> copy(static_cast<QvBitmapImage*>(bitmap->Duplicate()));
  EXPECT_EQ(Bits(*copy), Bits(*bitmap));
  EXPECT_EQ(copy->GetBitmapBlackValue(), 0);
  EXPECT_EQ(copy->GetClientValue(), 42u);
  EXPECT_EQ(RecordValue(copy->GetFormatInfo()), 3);
  QvBitmapColor colour;
  copy->GetBackgroundColor(colour);
  EXPECT_EQ(colour, kQvBitmapWhite);

  QvBitmapImage constructed(*bitmap, QvDefaultRowBytesProc, nullptr);
  EXPECT_EQ(Bits(constructed), Bits(*bitmap));

  // A crop keeps the bits' colour; the background is the class default.
  std::unique_ptr<QvBitmapImage> piece(static_cast<QvBitmapImage*>(bitmap->Get({1, 0, 2, 10})));
  // The rectangle left 1, top 0, bottom 2, right 10 drops column 0, leaving a 9 x 2 piece.
  EXPECT_EQ(Bits(*piece), (Picture{"100000001", "010000011"}));
  EXPECT_EQ(piece->GetBitmapBlackValue(), 0);
  piece->GetBackgroundColor(colour);
  EXPECT_EQ(colour, kQvBitmapBlack);

  std::unique_ptr<QvBitmapImage> flippedH(static_cast<QvBitmapImage*>(bitmap->FlipHoriz()));
  // A horizontal flip reverses each row; a vertical one swaps the two rows.
  EXPECT_EQ(Bits(*flippedH), (Picture{"1000000011", "1100000100"}));
  std::unique_ptr<QvBitmapImage> flippedV(static_cast<QvBitmapImage*>(bitmap->FlipVert()));
  EXPECT_EQ(Bits(*flippedV), (Picture{"0010000011", "1100000001"}));

  // Pastes need a bitmap of the same black value.
  auto patch = MakeBitmap({"11"}, 0);
  // The 2 x 1 patch lands on (3, 1) and (4, 1), turning row 1's 00 there into 11.
  copy->Set({3, 1}, patch.get());
  EXPECT_EQ(Bits(*copy), (Picture{"1100000001", "0011100011"}));
  auto other = MakeBitmap({"11"}, 1);
  QvRealImage plainBits(2, 1, 1, 1, QvDefaultRowBytesProc, nullptr, kQvImageTypeGray, 1);
  // Each rejected paste raises kQvErrParam: a different black value, an image that is not a
  // bitmap, and a patch whose right edge 9 + 2 passes the width 10. The final check shows none of
  // them wrote any bits.
  EXPECT_EQ(ErrorOf([&] { copy->Set({0, 0}, other.get()); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { copy->Set({0, 0}, &plainBits); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { copy->Set({9, 0}, patch.get()); }), kQvErrParam);
  EXPECT_EQ(Bits(*copy), (Picture{"1100000001", "0011100011"}));
}

TEST(QvBitmapImage, ResizeByCoverage) {
  // Sources are reduced or enlarged and compared as raw bits. Two set pixels of four stay clear,
  // three of four become set, and an enlarged pixel fills a 2 x 2 block.
  struct Case {
    const char* what;
    Picture source;
    u32 w, h;
    Picture want;
  } cases[] = {
      {"all clear stays clear", Filled(5, 3, '0'), 2, 2, Filled(2, 2, '0')},
      {"halved checkerboard: half covered is not enough", {"1010", "0101", "1010", "0101"}, 2, 2, Filled(2, 2, '0')},
      {"three of four set", {"11", "10"}, 1, 1, {"1"}},
      {"enlarged", {"10"}, 4, 2, {"1100", "1100"}},
      {"uneven reduction", {"110"}, 2, 1, {"10"}},
      {"to nothing", Filled(4, 4, '1'), 0, 3, Picture{}},
      {"from nothing", Picture{}, 3, 2, Filled(3, 2, '0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto source = MakeBitmap(c.source);
    auto result = Resized(*source, c.w, c.h);
    EXPECT_EQ(result->GetWidth(), c.w);
    EXPECT_EQ(result->GetHeight(), c.h);
    // A zero width or height leaves no bits to compare, only the reported size.
    if (c.w && c.h) {
      EXPECT_EQ(Bits(*result), c.want);
    }
  }

  // Strong reductions keep everything that is set.
  auto full = Uniform(200, 200, true);
  // With every source bit set, each reduction keeps every bit set, even to 1 x 1 or an uneven 3 x
  // 7.
  EXPECT_EQ(Bits(*Resized(*full, 10, 10)), Filled(10, 10, '1'));
  EXPECT_EQ(Bits(*Resized(*full, 100, 100)), Filled(100, 100, '1'));
  EXPECT_EQ(Bits(*Resized(*full, 1, 1)), Filled(1, 1, '1'));
  EXPECT_EQ(Bits(*Resized(*full, 3, 7)), Filled(3, 7, '1'));
  // No resize leaves the source locked.
  EXPECT_FALSE(full->IsLocked());
}

TEST(QvBitmapImage, ResizeCarriesBlackValueAndBackgroundButNoRecord) {
  auto bitmap = MakeBitmap({"11", "11"}, 0);
  bitmap->SetBackgroundColor(kQvBitmapWhite);
  bitmap->SetFormatInfo(new TestRecord(1));
  // The two-argument overload; the format record is not carried over.
  std::unique_ptr<QvBitmapImage> result(static_cast<QvBitmapImage*>(bitmap->Resize(u32(3), u32(3))));
  EXPECT_EQ(result->GetBitmapBlackValue(), 0);
  QvBitmapColor colour;
  result->GetBackgroundColor(colour);
  EXPECT_EQ(colour, kQvBitmapWhite);
  EXPECT_EQ(result->GetFormatInfo(), nullptr);
  EXPECT_EQ(Bits(*result), Filled(3, 3, '1'));  // bits, not colours, are resampled
}

TEST(QvBitmapImage, QuickResizeThinsLargeSources) {
  // Only every seventh column and row is set: a 400 x 400 source is read at a step of
  // (10 + 5) / 2 = 7, so the quick result sees only set pixels while the full one sees 1/49.
  QvBitmapImage grid(400, 400, QvDefaultRowBytesProc, nullptr, 1);
  {
    // Clearing first is needed because a new bitmap starts with every bit set.
    QvImageLock lock(grid);
    std::fill(lock.Pixels(), lock.Pixels() + grid.GetRowBytes() * 400, 0);
    for (u32 y = 0; y < 400; y += 7)
      for (u32 x = 0; x < 400; x += 7) QvBitmapImage::SetPixel(lock.Pixels(), grid.GetRowBytes(), x, y, 1);
  }
  // The full resize sees about 1 set pixel in 49 across each source block, so every result bit
  // stays clear.
  EXPECT_EQ(Bits(*std::unique_ptr<QvBitmapImage>(grid.QuickResize(20, 20))), Filled(20, 20, '1'));
  EXPECT_EQ(Bits(*Resized(grid, 20, 20)), Filled(20, 20, '0'));

  // At 100 x 100 the step is (2 + 1) / 2 = 1: quick and full agree.
  auto small = MakeBitmap(Picture(100, std::string(50, '1') + std::string(50, '0')));
  // Each 25 x 25 source block lies wholly in the set half or the clear half, so both resizes give
  // 1100 on every row.
  EXPECT_EQ(Bits(*std::unique_ptr<QvBitmapImage>(small->QuickResize(4, 4))), Bits(*Resized(*small, 4, 4)));
  EXPECT_EQ(Bits(*Resized(*small, 4, 4)), Picture(4, "1100"));
}
