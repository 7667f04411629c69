/*
 * Tests QvIndexedImage, whose one-byte pixels index a colour table: creation, drawing through the
 * palette and through a bitmap mask, copy, crop and paste, flips, resizing, histograms, remapping,
 * shrinking or merging the palette, picking an entry to drop, and converting a bitmap. Images are
 * built by MakeIndexed and read back raw through Pixels or as packed RGB through Drawn.
 * MakeIndexed copies the pixels as one block, so it relies on row bytes equal to the width, which
 * the tests confirm for widths 3, 4 and 7.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

using Bytes = std::vector<u8>;

// One table entry per colour, in the given order.
QvColorTable Palette(std::initializer_list<QvRGBColor> colours) {
  QvColorTable table(u32(colours.size()));
  u32 i = 0;
  for (const auto& c : colours) table.SetTableColor(i++, c);
  return table;
}

constexpr QvRGBColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

std::unique_ptr<QvIndexedImage> MakeIndexed(u32 w, u32 h, const Bytes& pixels, const QvColorTable* palette,
                                            QvBaseBuffer* buffer = nullptr) {
  auto image = std::make_unique<QvIndexedImage>(w, h, palette, QvDefaultRowBytesProc, buffer, 1);
  // The lock is released when MakeIndexed returns, before the image is handed out.
  QvImageLock lock(*image);
  std::copy(pixels.begin(), pixels.end(), lock.Pixels());
  return image;
}

Bytes Pixels(const QvIndexedImage& image) {
  QvImageLock lock(image);
  // Raw bytes, row padding included: row bytes times height.
  return Bytes(lock.Pixels(), lock.Pixels() + image.GetRowBytes() * image.GetHeight());
}

// The whole image drawn as packed R, G, B.
Bytes Drawn(const QvIndexedImage& image) {
  // Prefilled with 0x55 so that any unwritten byte shows.
  Bytes out(image.GetWidth() * image.GetHeight() * 3, 0x55);
  // The rectangle is ordered left, top, bottom, right and covers the whole image; red, green and
  // blue go to offsets 0, 1 and 2 of each 3-byte pixel.
  image.DrawAsRGB({0, 0, image.GetHeight(), image.GetWidth()}, {0, 0}, image.GetWidth() * 3, 3, 0, 1, 2, out.data());
  return out;
}

Bytes Colours(std::initializer_list<QvRGBColor> colours) {
  Bytes out;
  for (const auto& c : colours) out.insert(out.end(), {c.red, c.green, c.blue});
  return out;
}

}  // namespace

TEST(QvIndexedImage, NewImages) {
  QvIndexedImage image(7, 2, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  // Without a palette the image gets a one-entry table that draws as 0, 0, 0, and every pixel
  // starts at 0.
  EXPECT_EQ(image.GetRowBytes(), 7u);
  EXPECT_EQ(image.GetImageType(), kQvImageTypeIndexed);
  EXPECT_EQ(image.GetBackgroundIndex(), 0);
  ASSERT_EQ(image.GetColorTablePtr()->GetTableSize(), 1u);
  EXPECT_EQ(Drawn(image), Bytes(7 * 2 * 3, 0));
  EXPECT_EQ(Pixels(image), Bytes(14, 0));

  const QvColorTable palette = Palette({kRed, kGreen});
  QvIndexedImage withPalette(1, 1, &palette, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(*withPalette.GetColorTablePtr(), palette);
  // Both accessors return the same table.
  EXPECT_EQ(withPalette.GetColorTableP(), withPalette.GetColorTablePtr());
}

TEST(QvIndexedImage, ValuesPastThePaletteDrawBlack) {
  const QvColorTable palette = Palette({kRed, kGreen});
  auto image = MakeIndexed(4, 1, {0, 1, 2, 255}, &palette);
  // Values 2 and 255 are past the two-entry palette.
  EXPECT_EQ(Drawn(*image), Colours({kRed, kGreen, kBlack, kBlack}));

  // The display layout: pad byte first, never written.
  Bytes screen(4 * 4, 0x77);
  // Pixels 1..3 of row 0 are green, black and black, written to bytes 1..3 of 4-byte pixels; the
  // fourth destination pixel stays 0x77.
  image->DrawAsRGB({1, 0, 1, 4}, {0, 0}, 16, 4, 1, 2, 3, screen.data());
  EXPECT_EQ(screen, (Bytes{0x77, 0, 255, 0, 0x77, 0, 0, 0, 0x77, 0, 0, 0, 0x77, 0x77, 0x77, 0x77}));

  // With an empty table every value lies past it.
  image->GetColorTablePtr()->SetTableSize(0);
  EXPECT_EQ(Drawn(*image), Bytes(12, 0));

  // A bottom of 2 exceeds the height of 1, and the lock taken for drawing is released on the
  // error.
  EXPECT_EQ(ErrorOf([&] { image->DrawAsRGB({0, 0, 2, 4}, {0, 0}, 12, 3, 0, 1, 2, screen.data()); }), kQvErrParam);
  EXPECT_FALSE(image->IsLocked());
}

TEST(QvIndexedImage, DrawsThroughAFrameMask) {
  const QvColorTable palette = Palette({kRed, kGreen});
  auto image = MakeIndexed(3, 1, {0, 7, 1}, &palette);
  QvBitmapImage mask(3, 1, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(mask);
    lock.Pixels()[0] = 0x40;  // black value 1: the middle pixel is transparent
  }
  Bytes dst(9, 9);
  image->DrawAsRGBMasked(&mask, {0, 0, 1, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
  // Value 7 is past the palette, but being masked it is not drawn at all.
  EXPECT_EQ(dst, (Bytes{255, 0, 0, 9, 9, 9, 0, 255, 0}));
  mask.SetBackgroundColor(kQvBitmapWhite);
  // A white background buffer lets every pixel through, so the middle pixel is drawn, as black.
  mask.SetBufferToBackground();
  image->DrawAsRGBMasked(&mask, {0, 0, 1, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
  EXPECT_EQ(dst, Colours({kRed, kBlack, kGreen}));

  // An indexed image is no mask.
  EXPECT_EQ(ErrorOf([&] {
              image->DrawAsRGBMasked(image.get(), {0, 0, 1, 3}, {0, 0}, 9, 3, 0, 1, 2, dst.data());
            }),
            kQvErrNotSupported);
}

TEST(QvIndexedImage, CopiesCropsAndPastes) {
  const QvColorTable palette = Palette({kRed, kGreen, kBlue});
  Bytes pixels(6 * 4);
  for (u32 i = 0; i < pixels.size(); ++i) pixels[i] = u8(i % 3);
  auto image = MakeIndexed(6, 4, pixels, &palette);
  image->SetClientValue(9);
  image->SetFormatInfo(new TestRecord(4));

  // Duplicate carries the pixels, the palette, the client value and a copy of the format record.
  std::unique_ptr<QvIndexedImage> copy(static_cast<QvIndexedImage*>(image->Duplicate()));
  EXPECT_EQ(Pixels(*copy), pixels);
  EXPECT_EQ(*copy->GetColorTablePtr(), palette);
  EXPECT_EQ(copy->GetClientValue(), 9u);
  EXPECT_EQ(RecordValue(copy->GetFormatInfo()), 4);
  // The copy constructor carries the pixels and the palette.
  QvIndexedImage constructed(*image, QvDefaultRowBytesProc, nullptr);
  EXPECT_EQ(Pixels(constructed), pixels);
  EXPECT_EQ(*constructed.GetColorTablePtr(), palette);

  // {2, 1, 3, 5} is x 2..4, y 1..2: row 1 bytes 8..10 hold 8 % 3 = 2, then 0 and 1, and row 2
  // bytes 14..16 the same.
  std::unique_ptr<QvIndexedImage> piece(static_cast<QvIndexedImage*>(image->Get({2, 1, 3, 5})));
  EXPECT_EQ(piece->GetWidth(), 3u);
  EXPECT_EQ(piece->GetHeight(), 2u);
  EXPECT_EQ(Pixels(*piece), (Bytes{2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(*piece->GetColorTablePtr(), palette);
  EXPECT_EQ(RecordValue(piece->GetFormatInfo()), 4);

  // Pastes need an indexed source with the very same palette.
  auto patch = MakeIndexed(2, 1, {1, 1}, &palette);
  // The 2 x 1 patch covers (4, 3) and (5, 3), the last two pixels of the bottom row.
  image->Set({4, 3}, patch.get());
  EXPECT_EQ(image->GetPixel(4, 3), 1);
  EXPECT_EQ(image->GetPixel(5, 3), 1);
  const Bytes before = Pixels(*image);
  QvColorTable offByOne = palette;
  // One channel off by one is enough for the paste to be refused.
  offByOne.SetTableColor(2, 0, 0, 254);
  auto stranger = MakeIndexed(2, 1, {0, 0}, &offByOne);
  QvBitmapImage bitmap(2, 1, QvDefaultRowBytesProc, nullptr, 1);
  QvRealImage grey(2, 1, 8, 1, QvDefaultRowBytesProc, nullptr, kQvImageTypeGray, 1);
  EXPECT_EQ(ErrorOf([&] { image->Set({0, 0}, stranger.get()); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image->Set({0, 0}, &bitmap); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image->Set({0, 0}, &grey); }), kQvErrParam);
  // At x 5 the 2-wide patch would reach x 6, past the width of 6.
  EXPECT_EQ(ErrorOf([&] { image->Set({5, 0}, patch.get()); }), kQvErrParam);
  // None of the refused pastes wrote a pixel.
  EXPECT_EQ(Pixels(*image), before);

  // x must be below 6 and y below 4.
  EXPECT_EQ(ErrorOf([&] { image->GetPixel(6, 0); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image->GetPixel(0, 4); }), kQvErrParam);
  EXPECT_FALSE(image->IsLocked());
}

TEST(QvIndexedImage, Flips) {
  auto image = MakeIndexed(3, 2, {0, 1, 2, 3, 4, 5}, nullptr);  // row bytes 3: rows swap byte by byte
  // Flips return new images and leave the source unchanged.
  std::unique_ptr<QvIndexedImage> vertical(static_cast<QvIndexedImage*>(image->FlipVert()));
  EXPECT_EQ(Pixels(*vertical), (Bytes{3, 4, 5, 0, 1, 2}));
  std::unique_ptr<QvIndexedImage> horizontal(static_cast<QvIndexedImage*>(image->FlipHoriz()));
  EXPECT_EQ(Pixels(*horizontal), (Bytes{2, 1, 0, 5, 4, 3}));
  auto wide = MakeIndexed(4, 2, {0, 1, 2, 3, 4, 5, 6, 7}, nullptr);  // row bytes 4: whole words
  std::unique_ptr<QvIndexedImage> wideVertical(static_cast<QvIndexedImage*>(wide->FlipVert()));
  EXPECT_EQ(Pixels(*wideVertical), (Bytes{4, 5, 6, 7, 0, 1, 2, 3}));
  EXPECT_EQ(Pixels(*image), (Bytes{0, 1, 2, 3, 4, 5}));
}

TEST(QvIndexedImage, ResizeResamplesThroughThePalette) {
  const QvColorTable palette = Palette({kBlack, kWhite});
  CountingBuffer::sLiveObjects = 0;
  auto image = MakeIndexed(2, 1, {0, 1}, &palette, new CountingBuffer);
  image->SetFormatInfo(new TestRecord(1));
  // 2 x 1 becomes 4 x 2 with each pixel doubled across and the row repeated; the palette carries
  // over but the format record does not.
  std::unique_ptr<QvIndexedImage> bigger(image->Resize(0, 4, 2));
  EXPECT_EQ(Pixels(*bigger), (Bytes{0, 0, 1, 1, 0, 0, 1, 1}));
  EXPECT_EQ(*bigger->GetColorTablePtr(), palette);
  EXPECT_EQ(bigger->GetBackgroundIndex(), 0);
  EXPECT_EQ(bigger->GetFormatInfo(), nullptr);
  EXPECT_EQ(CountingBuffer::sLiveObjects, 2);  // the new image's buffer is of the same kind

  // Half of 4 x 2 is 2 x 1, one pixel from each run.
  std::unique_ptr<QvIndexedImage> back(bigger->QuickResize(0.5f));
  EXPECT_EQ(back->GetWidth(), 2u);
  EXPECT_EQ(Pixels(*back), (Bytes{0, 1}));
  // Resizing to the same size keeps the pixels.
  std::unique_ptr<QvImage> same(image->Resize(u32(2), u32(1)));
  EXPECT_EQ(Pixels(*static_cast<QvIndexedImage*>(same.get())), (Bytes{0, 1}));
  EXPECT_FALSE(image->IsLocked());
}

TEST(QvIndexedImage, Histograms) {
  // Four entries; only the count of entries matters for these histograms.
  const QvColorTable palette(4);
  auto image = MakeIndexed(3, 2, {0, 1, 1, 2, 2, 2}, &palette);
  std::vector<u32> hist(256, 0xDEAD);
  // Prefilled with 0xDEAD so that any entry the call leaves alone shows.
  image->CalcHistogram(hist.data());
  std::vector<u32> want(256, 0);
  want[0] = 1, want[1] = 2, want[2] = 3;
  EXPECT_EQ(hist, want);  // every count past the palette is cleared too

  // Rows longer than four pixels, with runs of one value and a remainder past the last four.
  auto runs = MakeIndexed(9, 2, {3, 3, 3, 3, 3, 1, 1, 0, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1}, &palette);
  runs->CalcHistogram(hist.data());
  // Row 0 has five 3s, two 1s and a 0, and row 1 eight 2s and a 1, giving 0:1, 1:3, 2:8, 3:6.
  want[0] = 1, want[1] = 3, want[2] = 8, want[3] = 6;
  EXPECT_EQ(hist, want);

  auto outside = MakeIndexed(2, 1, {200, 0}, &palette);
  outside->CalcHistogram(hist.data());
  // Values past the palette are still counted.
  EXPECT_EQ(hist[200], 1u);

  QvBitmapImage mask(3, 2, QvDefaultRowBytesProc, nullptr, 1);  // all transparent
  {
    QvImageLock lock(mask);
    lock.Pixels()[0] = 0x3F;  // row 0: pixels 0 and 1 opaque
    lock.Pixels()[1] = 0xDF;  // row 1: pixel 2 opaque
  }
  std::fill(hist.begin(), hist.end(), 0xDEAD);
  // Only opaque pixels count: values 0 and 1 from row 0 and value 2 from row 1, one each.
  image->CalcHistogramMasked(hist.data(), &mask);
  want.assign(256, 0);
  want[0] = 1, want[1] = 1, want[2] = 1;
  EXPECT_EQ(hist, want);

  QvBitmapImage small(3, 1, QvDefaultRowBytesProc, nullptr, 1);
  QvIndexedImage empty(0, 3, &palette, QvDefaultRowBytesProc, nullptr, 1);
  // Null histograms and masks are internal errors; a zero-width image, a mask of another size and
  // a locked image are parameter errors.
  EXPECT_EQ(ErrorOf([&] { image->CalcHistogram(nullptr); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { empty.CalcHistogram(hist.data()); }), kQvErrParam);
  EXPECT_EQ(ErrorOf([&] { image->CalcHistogramMasked(hist.data(), nullptr); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { image->CalcHistogramMasked(nullptr, &mask); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { image->CalcHistogramMasked(hist.data(), &small); }), kQvErrParam);
  {
    QvImageLock lock(*image);
    EXPECT_EQ(ErrorOf([&] { image->CalcHistogram(hist.data()); }), kQvErrParam);
  }
  EXPECT_FALSE(image->IsLocked());

  const u32 counts[] = {1, 2, 0, 5};
  u8 found = 9;
  // Returns the first index whose count is zero and sets found to 1; with none among the first n
  // it returns n, here 2, and sets found to 0.
  EXPECT_EQ(QvIndexedImage::FindHistogramFirstUnused(counts, 4, found), 2u);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(QvIndexedImage::FindHistogramFirstUnused(counts, 2, found), 2u);
  EXPECT_EQ(found, 0);
  // Counts the entries above zero among the first n.
  EXPECT_EQ(QvIndexedImage::CountHistogramUsed(counts, 4), 3u);
  EXPECT_EQ(QvIndexedImage::CountHistogramUsed(counts, 2), 2u);
  EXPECT_EQ(ErrorOf([&] { QvIndexedImage::CountHistogramUsed(nullptr, 2); }), kQvErrInternal);
  EXPECT_EQ(ErrorOf([&] { QvIndexedImage::FindHistogramFirstUnused(nullptr, 2, found); }), kQvErrInternal);
}

TEST(QvIndexedImage, Remaps) {
  auto image = MakeIndexed(5, 1, {3, 1, 3, 0, 4}, nullptr);
  // Every 3 becomes 0; other values stay.
  image->RemapIndex(3, 0);
  EXPECT_EQ(Pixels(*image), (Bytes{0, 1, 0, 0, 4}));
  u8 map[256];
  for (int i = 0; i < 256; ++i) map[i] = u8(255 - i);
  // Each pixel p becomes map[p], so 0, 1 and 4 become 255, 254 and 251.
  image->RemapByTable(map);
  EXPECT_EQ(Pixels(*image), (Bytes{255, 254, 255, 255, 251}));
  EXPECT_EQ(ErrorOf([&] { image->RemapByTable(nullptr); }), kQvErrInternal);
}

TEST(QvIndexedImage, CollapseTable) {
  const QvColorTable palette = Palette({kRed, kGreen, kRed, kBlue});
  struct Case {
    u32 counts[4];
    QvColorTable want;
    u8 map[4];
  } cases[] = {
      {{0, 5, 3, 0}, Palette({kRed, kGreen}), {0, 1, 0, 2}},  // red kept for its duplicate's pixels
      {{4, 0, 0, 1}, Palette({kRed, kBlue}), {0, 1, 0, 1}},
      {{0, 0, 0, 0}, QvColorTable(), {0, 0, 0, 0}},
  };
  // Colours are kept in the order they first appear in the palette whenever any entry of that
  // colour has pixels, and each used entry maps to its colour's new index.
  for (const auto& c : cases) {
    u32 hist[256] = {};
    std::copy(c.counts, c.counts + 4, hist);
    u8 map[256];
    std::fill(map, map + 256, 0xAA);
    // The caller owns the returned table.
    std::unique_ptr<QvColorTable> result(QvIndexedImage::CollapseTable(&palette, hist, map));
    EXPECT_EQ(*result, c.want);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map[i], c.map[i]) << i;
    // The rest of the table is set too: values past the palette keep their value.
    for (int i = 4; i < 256; ++i) ASSERT_EQ(map[i], i);
  }
  u8 map[256];
  u32 hist[256] = {};
  // A null palette is an internal error.
  EXPECT_EQ(ErrorOf([&] { delete QvIndexedImage::CollapseTable(nullptr, hist, map); }), kQvErrInternal);

  // On an image the picture stays the same, values past the palette included.
  auto image = MakeIndexed(5, 1, {1, 2, 2, 1, 9}, &palette);
  const Bytes before = Drawn(*image);
  // Entry 1 (green) stays 1 and entry 2 (red) becomes 0; value 9 is past both tables and draws
  // black either way.
  image->CollapseTable();
  EXPECT_EQ(*image->GetColorTablePtr(), Palette({kRed, kGreen}));
  EXPECT_EQ(Pixels(*image), (Bytes{1, 0, 0, 1, 9}));
  EXPECT_EQ(Drawn(*image), before);
}

TEST(QvIndexedImage, OptimizeTableFoldsCloseColours) {
  const QvColorTable palette = Palette({{0, 0, 0}, {3, 0, 0}, {100, 0, 0}, {0, 0, 0}});
  auto image = MakeIndexed(5, 1, {0, 1, 2, 3, 1}, &palette);
  // 3, 0, 0 and the second black merge into entry 0, and 100, 0, 0 becomes entry 1.
  image->OptimizeTable(5);  // 3 x 3 = 9 is below 25
  EXPECT_EQ(*image->GetColorTablePtr(), Palette({{0, 0, 0}, {100, 0, 0}}));
  EXPECT_EQ(Pixels(*image), (Bytes{0, 0, 1, 0, 0}));

  auto far = MakeIndexed(2, 1, {0, 1}, &palette);
  far->OptimizeTable(3);  // 9 is not below 9
  // Only entries 0 and 1 have pixels, so the other two are dropped, while the pair 3 apart stays.
  EXPECT_EQ(far->GetColorTablePtr()->GetTableSize(), 2u);
  far->OptimizeTable(-1000000);
  // With this value the two remaining entries merge into one.
  EXPECT_EQ(far->GetColorTablePtr()->GetTableSize(), 1u);
}

TEST(QvIndexedImage, FindLeastSigIndex) {
  auto image = MakeIndexed(1, 1, {0}, nullptr);
  *image->GetColorTablePtr() = Palette({{0, 0, 0}, {10, 0, 0}, {2, 0, 0}});
  u32 hist[256] = {10, 1, 1, 77};
  u8 least = 9, nearest = 9;
  // n is 3, so hist[3] is not touched; entries 1 and 2 both have one pixel, entry 2 is chosen as
  // least and entry 0 is reported as nearest.
  image->FindLeastSigIndex(hist, 3, least, nearest);
  EXPECT_EQ(least, 2);
  EXPECT_EQ(nearest, 0);
  // Each inspected count is set to 0x7FFFFFFF.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(hist[i], 0x7FFFFFFFu);
  EXPECT_EQ(hist[3], 77u);

  // n is cut to the palette: three picks, not five.
  u32 more[256] = {5, 6, 7, 0, 0};
  image->FindLeastSigIndex(more, 5, least, nearest);
  EXPECT_EQ(more[3], 0u);
  EXPECT_EQ(more[0], 0x7FFFFFFFu);
  EXPECT_EQ(more[2], 0x7FFFFFFFu);

  // With one entry there is no other to take the pixels; nothing past the table is read.
  *image->GetColorTablePtr() = Palette({kRed});
  u32 single[256] = {4};
  image->FindLeastSigIndex(single, 1, least, nearest);
  EXPECT_EQ(least, 0);
  EXPECT_EQ(nearest, 0);
  EXPECT_EQ(ErrorOf([&] { image->FindLeastSigIndex(nullptr, 1, least, nearest); }), kQvErrInternal);
}

TEST(QvIndexedImage, BitmapToIndexed) {
  QvBitmapImage bitmap(3, 1, QvDefaultRowBytesProc, nullptr, 1);
  bitmap.SetBitmapBlackValue(0);
  {
    QvImageLock lock(bitmap);
    lock.Pixels()[0] = 0xA0;  // 1, 0, 1
  }
  // Each bit becomes its own index, so the bits 1, 0, 1 become pixels 1, 0, 1 and the table order
  // decides their colour.
  std::unique_ptr<QvIndexedImage> indexed(bitmap.ToIndexed());
  EXPECT_EQ(*indexed->GetColorTablePtr(), Palette({kBlack, kWhite}));
  EXPECT_EQ(Pixels(*indexed), (Bytes{1, 0, 1}));
  bitmap.SetBitmapBlackValue(1);
  indexed.reset(bitmap.ToIndexed());
  // With black value 1 the table turns around so that value 1 is black.
  EXPECT_EQ(*indexed->GetColorTablePtr(), Palette({kWhite, kBlack}));
}
