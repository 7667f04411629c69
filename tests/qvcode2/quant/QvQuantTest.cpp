/*
 * Tests for the colour quantiser. CustomQuant builds a palette of a requested size for one image.
 * FixedQuant maps an image onto a given table. A QvQuant object sends a list of images to one of
 * these by its mode, or, in super mode, to one palette shared by every image in the list. The
 * tests check table sizes, how many entries the pixels use, and the error code for each refused
 * argument. Results owns a returned list and the images in it, so each block frees what Quant
 * made.
 */
#include "qvcode2/quant/QvQuant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "QuantTestSupport.h"
#include "qvcode2/base/QvList.h"
#include "qvcode2/image/QvGrayscaleImage.h"

namespace {

// Deletes the images of a result list and the list.
struct Results {
  // Owned from construction: the destructor deletes the images through the list first, then the
  // list object itself.
  QvList* list;
  explicit Results(QvList* l) : list(l) {}
  ~Results() {
    QvImage::DeleteImageList(list, 1);
    delete list;
  }
  // The cast is unchecked, so a null entry (fixed mode gives one for a grey image) comes back as
  // nullptr.
  QvIndexedImage* At(u32 i) const { return static_cast<QvIndexedImage*>(list->GetItem(i)); }
};

// Counts distinct palette indices among the pixels: pixels {0, 3, 3, 7} give 3. The tests compare
// this to the requested count, not to the table size.
u32 UsedEntries(const QvIndexedImage& image) {
  const auto pixels = Indices(image);
  return u32(std::set<u8>(pixels.begin(), pixels.end()).size());
}

}  // namespace

TEST(QvQuant, CustomQuantOfOneImage) {
  auto image = Gradient(40, 40);
  // The table holds exactly count entries whatever the gradient needs, but the pixels may use
  // fewer of them.
  for (i16 count : {2, 16, 256}) {
    std::unique_ptr<QvIndexedImage> out(QvQuant::CustomQuant(image.get(), count, 1, 3));
    EXPECT_EQ(out->GetColorTablePtr()->GetTableSize(), u32(count));
    EXPECT_EQ(out->GetWidth(), 40u);
    EXPECT_LE(UsedEntries(*out), u32(count));
  }
  // Counts outside 1 to 256 are refused with kQvErrParam; i16 lets -1 through to the call. The
  // delete frees a result in case one is returned anyway.
  for (i16 count : {0, -1, 257})
    EXPECT_EQ(ErrorOf([&] { delete QvQuant::CustomQuant(image.get(), count, 0, 3); }), kQvErrParam) << count;
}

TEST(QvQuant, FixedQuantUsesAtMostCountEntries) {
  QvColorTable system;
  system.BecomeSystemPalette();
  auto rgb = Gradient(40, 40);
  std::unique_ptr<QvIndexedImage> out(QvQuant::FixedQuant(rgb.get(), &system, 16, 1, 3));
  // The system table is kept whole as the result's table; only the entries the pixels use are
  // limited to 16.
  EXPECT_EQ(*out->GetColorTablePtr(), system);
  EXPECT_LE(UsedEntries(*out), 16u);
  // Both 0 and 300 fall outside the accepted range and raise kQvErrParam.
  for (i16 count : {0, 300})
    EXPECT_EQ(ErrorOf([&] { delete QvQuant::FixedQuant(rgb.get(), &system, count, 1, 3); }), kQvErrParam);

  // An indexed image: compacted to exactly the 16 selected entries, or kept on the whole table.
  std::unique_ptr<QvIndexedImage> indexed(QvQuant::CustomQuant(rgb.get(), 256, 0, 3));
  std::unique_ptr<QvIndexedImage> compact(QvQuant::FixedQuant(indexed.get(), &system, 16, 1));
  EXPECT_EQ(compact->GetColorTablePtr()->GetTableSize(), 16u);
  std::unique_ptr<QvIndexedImage> whole(QvQuant::FixedQuant(indexed.get(), &system, 16, 0));
  EXPECT_EQ(*whole->GetColorTablePtr(), system);
  EXPECT_LE(UsedEntries(*whole), 16u);
  // Both show the same colours.
  const auto a = Indices(*compact), b = Indices(*whole);
  // Compaction only renumbers entries: each pixel's index in the compact table and in the whole
  // table resolve to the same RGB.
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(Colours(*compact->GetColorTablePtr())[a[i]], Colours(system)[b[i]]) << i;
  // With the defaulted arguments, the whole system table is kept.
  std::unique_ptr<QvIndexedImage> plain(QvQuant::FixedQuant(indexed.get(), &system));
  EXPECT_EQ(*plain->GetColorTablePtr(), system);
  EXPECT_EQ(ErrorOf([&] { delete QvQuant::FixedQuant(indexed.get(), &system, 0, 1); }), kQvErrParam);
}

// The list only borrows three images of different classes (RGB, indexed, grey); the test owns them
// all.
TEST(QvQuant, ListsAndModes) {
  QvColorTable system;
  system.BecomeSystemPalette();
  auto rgb = Gradient(20, 20);
  std::unique_ptr<QvIndexedImage> indexed(QvQuant::CustomQuant(rgb.get(), 64, 0, 3));
  QvGrayscaleImage grey(4, 4, 0, 0, QvDefaultRowBytesProc, nullptr, 1);
  QvList images;
  images.Append(rgb.get());
  images.Append(indexed.get());
  images.Append(&grey);

  // Fixed: one result per image, null for a class it cannot reduce.
  QvQuant fixed(kQvQuantFixed, 32, 0, 3, system);
  {
    Results results(fixed.Quant(&images));
    ASSERT_EQ(results.list->GetCount(), 3u);
    EXPECT_EQ(*results.At(0)->GetColorTablePtr(), system);
    EXPECT_EQ(*results.At(1)->GetColorTablePtr(), system);
    // The grey image, third in the list, gets a null slot rather than an error.
    EXPECT_EQ(results.At(2), nullptr);
  }

  // Custom: an indexed image is not supported (37), a grey one is no parameter it takes (21); the
  // results made before the failure are destroyed (the sanitizer build sees any leak).
  QvQuant custom;
  // A default-made QvQuant dithers at magnitude 3 and runs in custom mode.
  EXPECT_EQ(custom.GetDitherMagnitude(), 3);
  EXPECT_EQ(ErrorOf([&] { delete custom.Quant(&images); }), kQvErrNotSupported);
  EXPECT_EQ(ErrorOf([&] { delete custom.CustomQuant(static_cast<QvImage*>(&grey)); }), kQvErrParam);
  QvList rgbOnly;
  rgbOnly.Append(rgb.get());
  {
    Results results(custom.Quant(&rgbOnly));
    // Without a count, a custom palette has 256 entries.
    EXPECT_EQ(results.At(0)->GetColorTablePtr()->GetTableSize(), 256u);
  }

  // A mode value outside the named ones reaches Quant's dispatch and raises kQvErrUnhandled.
  QvQuant odd(QvQuantMode(5), 256, 0, 3);
  EXPECT_EQ(ErrorOf([&] { delete odd.Quant(&images); }), kQvErrUnhandled);
  // Each entry point refuses a null list with kQvErrInternal in both modes. The static_cast picks
  // the list overload over the single-image one.
  for (QvQuant* q : {&fixed, &custom}) {
    EXPECT_EQ(ErrorOf([&] { q->FixedQuant(static_cast<QvList*>(nullptr)); }), kQvErrInternal);
    EXPECT_EQ(ErrorOf([&] { q->CustomQuant(static_cast<QvList*>(nullptr)); }), kQvErrInternal);
    EXPECT_EQ(ErrorOf([&] { q->SuperQuant(nullptr); }), kQvErrInternal);
  }
}

TEST(QvQuant, SuperQuantSharesOnePalette) {
  auto a = Gradient(20, 20);
  // The three images cover different colour ranges. In b, red is fixed at 200 while green and blue
  // step by 20 up to 180. In c, only blue varies, in steps of 25 from 0 to 225.
  auto b = MakeRGBBy(10, 10, [](u32 x, u32 y) { return Rgb(200, x * 20, y * 20); });
  auto c = MakeRGBBy(10, 10, [](u32 x, u32) { return Rgb(0, 0, x * 25); });
  QvList images;
  for (auto* image : {a.get(), b.get(), c.get()}) images.Append(image);
  QvQuant super(kQvQuantSuper, 64, 1, 3);
  Results results(super.Quant(&images));
  ASSERT_EQ(results.list->GetCount(), 3u);
  const QvColorTable& shared = super.GetFixedTable();
  // The shared table has 256 entries even though only 64 were requested; the 64 limits the entries
  // used.
  EXPECT_EQ(shared.GetTableSize(), 256u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(*results.At(i)->GetColorTablePtr(), shared);
    EXPECT_LE(UsedEntries(*results.At(i)), 64u);
  }

  // The octree starts empty again: a palette of one image afterwards holds only its colours.
  super.AddImageToTree(c.get());
  // Every entry, padding included, must have zero red and green. Colours left over from a or b by
  // the earlier Quant would fail this.
  std::unique_ptr<QvColorTable> blues(super.GetTableFromTree());
  for (u32 i = 0; i < blues->GetTableSize(); ++i) {
    const QvRGBColor colour = blues->GetTableColor(i);
    EXPECT_EQ(colour.red, 0);
    EXPECT_EQ(colour.green, 0);
  }
}
