#include <gtest/gtest.h>

#include <algorithm>

#include "QuantTestSupport.h"
#include "qvcode2/quant/QvQuantOctree.h"
#include "qvcode2/quant/QvQuantRemap.h"
#include "qvcode2/quant/QvQuantSelector.h"

namespace {

std::unique_ptr<QvIndexedImage> Remap(QvRGBImage* image, const QvColorTable& palette, u8 dither, i16 magnitude,
                                      const std::vector<u8>* permissions = nullptr) {
  QvQuantRemap remap;
  remap.SetTargetTable(&palette);
  remap.SetInputImage(image);
  remap.SetDitherFlag(dither);
  remap.SetDitherMagnitude(magnitude);
  if (permissions) remap.SetPermissionList(permissions->data(), u16(permissions->size()));
  return std::unique_ptr<QvIndexedImage>(remap.CreateOutputImage(nullptr));
}

const QvColorTable kBlackWhite = MakeTable({{0, 0, 0}, {255, 255, 255}});

}  // namespace

TEST(QvQuantRemap, UnditheredPixelsTakeTheNearestEntryOfTheirCell) {
  const QvColorTable palette = MakeTable({{0, 0, 0}, {10, 10, 10}, {10, 10, 10}, {200, 0, 0}, {96, 96, 96}});
  auto image = MakeRGB(4, 1, {{12, 12, 12}, {190, 20, 5}, {3, 3, 3}, {255, 255, 255}});
  auto out = Remap(image.get(), palette, 0, 2);
  // Equal entries: the lower index. (255, 255, 255) shares no cell: all entries are searched.
  EXPECT_EQ(Indices(*out), (std::vector<u8>{1, 3, 0, 4}));
  EXPECT_EQ(*out->GetColorTablePtr(), palette);

  // (127, 127, 127) shares three tiers with (96, 96, 96) and none with (128, 128, 128): the search
  // stays in the cell, although the other entry is nearer.
  const QvColorTable split = MakeTable({{128, 128, 128}, {96, 96, 96}});
  auto grey = MakeRGB(1, 1, {{127, 127, 127}});
  EXPECT_EQ(Indices(*Remap(grey.get(), split, 0, 2)), (std::vector<u8>{1}));

  // A search over more entries than one group of four: equal nearest entries in different groups
  // still give the lower index, and the last group's filling never wins.
  const QvColorTable six =
      MakeTable({{0, 0, 0}, {40, 200, 40}, {10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 200, 40}});
  auto pixels = MakeRGB(2, 1, {{130, 200, 40}, {130, 40, 40}});
  EXPECT_EQ(Indices(*Remap(pixels.get(), six, 0, 2)), (std::vector<u8>{1, 4}));
}

TEST(QvQuantRemap, ErrorDiffusionOnAGreyImage) {
  auto grey = MakeRGB(6, 4, std::vector<Rgb>(24, Rgb(100, 100, 100)));
  struct Case {
    i16 magnitude;
    std::vector<u8> expected;
  } cases[] = {
      // Row 0 runs right to left, row 1 left to right; the first and last column pass nothing on.
      {2, {0, 0, 0, 1, 0, 0,  //
           0, 0, 1, 0, 0, 0,  //
           0, 1, 0, 1, 0, 0,  //
           0, 0, 0, 0, 1, 0}},
      {3, {0, 0, 0, 1, 0, 0,  //
           0, 0, 1, 0, 0, 0,  //
           0, 1, 0, 1, 0, 0,  //
           0, 0, 0, 0, 1, 0}},
      // From magnitude 11 on the divisor stays at 1: full strength, never a division by zero or a
      // reversed diffusion.
      {11, {0, 1, 0, 1, 0, 0,  //
            0, 0, 1, 0, 1, 0,  //
            0, 1, 0, 1, 0, 0,  //
            0, 0, 1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "magnitude " << c.magnitude);
    EXPECT_EQ(Indices(*Remap(grey.get(), kBlackWhite, 1, c.magnitude)), c.expected);
  }
  EXPECT_EQ(Indices(*Remap(grey.get(), kBlackWhite, 1, 30)), Indices(*Remap(grey.get(), kBlackWhite, 1, 11)));
  for (auto [magnitude, divisor] : {std::pair{2, 18}, {3, 16}, {10, 2}, {11, 1}, {32767, 1}, {-5, 32}})
    EXPECT_EQ(QvQuantRemap::DitherDivisor(i16(magnitude)), divisor) << magnitude;
}

TEST(QvQuantRemap, NearWhitePixelsReceiveNoCarriedError) {
  // Full-strength errors from the 150 greys would pull the 250 pixels down to 200 or black.
  const QvColorTable palette = MakeTable({{0, 0, 0}, {200, 200, 200}, {255, 255, 255}});
  auto image = MakeRGBBy(6, 3, [](u32 x, u32) { return x % 2 ? Rgb(250, 250, 250) : Rgb(150, 150, 150); });
  const auto out = Indices(*Remap(image.get(), palette, 1, 11));
  for (u32 i = 1; i < out.size(); i += 2) EXPECT_EQ(out[i], 2) << i;
}

TEST(QvQuantRemap, PermissionLists) {
  const QvColorTable palette = MakeTable({{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  auto image = MakeRGB(4, 1, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  struct Case {
    std::vector<u8> list;
    std::vector<u8> expected;
  } cases[] = {
      {{0, 0, 1, 0}, {2, 2, 2, 2}},
      // A list shorter than the palette permits none of the entries past its end.
      {{0, 1}, {1, 1, 1, 1}},
      {{1, 0, 0, 1}, {0, 0, 0, 3}},
      // Nothing permitted: every pixel takes entry 0.
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (u8 dither : {0, 1}) EXPECT_EQ(Indices(*Remap(image.get(), palette, dither, 2, &c.list)), c.expected);
  }
}

TEST(QvQuantRemap, OutputImages) {
  auto image = MakeRGB(3, 2, std::vector<Rgb>(6, Rgb(250, 250, 250)));
  QvQuantRemap remap;
  EXPECT_EQ(ErrorOf([&] { remap.CreateOutputImage(nullptr); }), kQvErrInternal);
  remap.SetInputImage(image.get());
  EXPECT_EQ(ErrorOf([&] { remap.CreateOutputImage(nullptr); }), kQvErrInternal);
  QvColorTable empty;
  remap.SetTargetTable(&empty);
  EXPECT_EQ(ErrorOf([&] { remap.CreateOutputImage(nullptr); }), kQvErrInternal);
  QvColorTable tooLarge(257);
  EXPECT_EQ(ErrorOf([&] { remap.SetTargetTable(&tooLarge); }), kQvErrParam);

  // A given output of another size is given the input's size and the target palette.
  remap.SetTargetTable(&kBlackWhite);
  remap.SetDitherFlag(0);
  QvIndexedImage given(7, 9, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  EXPECT_EQ(remap.CreateOutputImage(&given), &given);
  EXPECT_EQ(given.GetWidth(), 3u);
  EXPECT_EQ(given.GetHeight(), 2u);
  EXPECT_EQ(*given.GetColorTablePtr(), kBlackWhite);
  EXPECT_EQ(Indices(given), std::vector<u8>(6, 1));

  // Reset forgets palette and input.
  remap.Reset();
  EXPECT_EQ(remap.GetDitherFlag(), 1);
  EXPECT_EQ(remap.GetDitherMagnitude(), 2);
  EXPECT_EQ(ErrorOf([&] { remap.CreateOutputImage(nullptr); }), kQvErrInternal);
}

TEST(QvQuantRemap, TablesAndIndexedImages) {
  const QvColorTable source = MakeTable({{10, 10, 10}, {250, 0, 0}, {0, 0, 240}});
  const QvColorTable target = MakeTable({{255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 255}});
  u8 map[3];
  QvQuantRemap::RemapTable(&source, &target, nullptr, map);
  EXPECT_EQ(std::vector<u8>(map, map + 3), (std::vector<u8>{1, 0, 3}));
  const u8 none[4] = {};
  QvQuantRemap::RemapTable(&source, &target, none, map);
  EXPECT_EQ(std::vector<u8>(map, map + 3), (std::vector<u8>{0, 0, 0}));
  const u8 noRed[4] = {0, 1, 1, 1};
  QvQuantRemap::RemapTable(&source, &target, noRed, map);
  EXPECT_EQ(map[1], 1);

  // Pixel 7 lies past the old palette and keeps its value.
  auto image = MakeIndexed(4, 1, source, {0, 1, 2, 7});
  std::unique_ptr<QvIndexedImage> out(QvQuantRemap::RemapIndexed(image.get(), &target, nullptr));
  EXPECT_EQ(Indices(*out), (std::vector<u8>{1, 0, 3, 7}));
  EXPECT_EQ(*out->GetColorTablePtr(), target);
  EXPECT_EQ(Indices(*image), (std::vector<u8>{0, 1, 2, 7}));
  QvColorTable empty;
  EXPECT_EQ(ErrorOf([&] { delete QvQuantRemap::RemapIndexed(image.get(), &empty, nullptr); }), kQvErrInternal);
}

TEST(QvQuantSelector, UsageLists) {
  QvColorTable system;
  system.BecomeSystemPalette();
  auto image = Gradient(32, 32);
  QvQuantSelector selector;
  auto selected = [](const u8* usage) { return std::count_if(usage, usage + 256, [](u8 b) { return b != 0; }); };
  EXPECT_EQ(selected(selector.CreateUsageList(image.get(), &system, 4)), 4);
  EXPECT_EQ(selected(selector.CreateUsageList(image.get(), &system, 100)), 100);
  EXPECT_EQ(selected(selector.CreateUsageList(image.get(), &system, 256)), 256);
  const QvColorTable small = MakeTable({{1, 1, 1}, {2, 2, 2}});
  EXPECT_EQ(selected(selector.CreateUsageList(image.get(), &small, 2)), 256);
  for (u16 n : {0, 257})
    EXPECT_EQ(ErrorOf([&] { selector.CreateUsageList(image.get(), &system, n); }), kQvErrParam) << n;

  // Two colours of the image choose the system palette's black and white.
  auto bw = MakeRGB(2, 1, {{0, 0, 0}, {255, 255, 255}});
  const u8* usage = selector.CreateUsageList(bw.get(), &system, 2);
  EXPECT_TRUE(usage[0]);
  EXPECT_TRUE(usage[255]);
}

// Speed work on the octree and the remap must leave their results as they are: a 256-colour palette
// of a photograph-like gradient with noise, and the image remapped onto it with and without error
// diffusion, as checksums (64-bit FNV-1a).
TEST(QvQuantRemap, PaletteAndRemapStayTheSame) {
  const u32 w = 173, h = 91;
  u32 seed = 12345;
  auto image = MakeRGBBy(w, h, [&](u32 x, u32 y) {
    seed = seed * 1103515245u + 12345u;
    const u32 n = (seed >> 16) & 31;
    return Rgb{u8(x * 255 / w + n), u8(y * 255 / h), u8((x + y) * 2 + n * 3)};
  });
  auto checksum = [](const u8* bytes, size_t n, u64 sum = 0xcbf29ce484222325ull) {
    for (size_t i = 0; i < n; ++i) sum = (sum ^ bytes[i]) * 0x100000001b3ull;
    return sum;
  };
  QvQuantOctree octree;
  octree.AddImage(image.get());
  std::unique_ptr<QvColorTable> palette(octree.GetCustomTable(256));
  ASSERT_EQ(palette->GetTableSize(), 256u);
  EXPECT_EQ(checksum(palette->GetTablePtr(), 256 * 3), 0x95a7fb5220a33938ull);
  const u64 expected[2] = {0x8144597056208142ull, 0x3978316d7cd051c5ull};
  for (u8 dither : {u8(0), u8(1)}) {
    SCOPED_TRACE(int(dither));
    auto out = Remap(image.get(), *palette, dither, 3);
    QvImageLock lock(*out);
    u64 sum = 0xcbf29ce484222325ull;
    for (u32 y = 0; y < h; ++y) sum = checksum(lock.Pixels() + u64(y) * out->GetRowBytes(), w, sum);
    EXPECT_EQ(sum, expected[dither]);
  }
}
