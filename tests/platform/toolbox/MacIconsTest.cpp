#include "QDTestSupport.h"
#include "platform/toolbox/MacIcons.h"
#include "platform/toolbox/MacResources.h"

namespace {

// The fixture's 'SICN' 128: a downward arrow in rows 6 to 10, then an icon whose first row holds
// the cases of which pixels are set.
constexpr UInt16 kArrowRows[16] = {0, 0, 0, 0, 0, 0, 0x1FF8, 0x0FF0, 0x07E0, 0x03C0, 0x0180, 0, 0, 0, 0, 0};

class MacIcons : public QuickDrawTest {
 protected:
  void SetUp() override {
    QuickDrawTest::SetUp();
    mFile = OpenResFileAtPath(KINO_TEST_RSRC);
    ASSERT_GT(mFile, 0);
  }
  void TearDown() override {
    CloseResFile(mFile);
    QuickDrawTest::TearDown();
  }
  SInt16 mFile = 0;
};

UInt16 RowOf(Handle sicn, int icon, int row) {
  const UInt8* p = reinterpret_cast<const UInt8*>(*sicn) + icon * 32 + row * 2;
  return UInt16((p[0] << 8) | p[1]);
}

// Fills the offscreen with one colour.
void Fill(const TestWorld& w, const RGBColor& colour) {
  Rect all = w.pixMap().bounds;
  RGBForeColor(&colour);
  PaintRect(&all);
  ForeColor(blackColor);
}

// The icon's rows as read back from the offscreen at (h, v): set where the pixel is black.
std::vector<UInt16> RowsAt(const TestWorld& w, SInt16 h, SInt16 v) {
  std::vector<UInt16> rows;
  for (SInt16 y = 0; y < 16; ++y) {
    UInt16 bits = 0;
    for (SInt16 x = 0; x < 16; ++x) {
      if (w.Raw(SInt16(h + x), SInt16(v + y)) == 0) bits = UInt16(bits | (0x8000 >> x));
    }
    rows.push_back(bits);
  }
  return rows;
}

}  // namespace

TEST_F(MacIcons, CompiledFromPngRowByRow) {
  Handle sicn = GetResource(kSmallIconType, 128);
  ASSERT_NE(sicn, nullptr);
  ASSERT_EQ(GetHandleSize(sicn), 64);
  for (int row = 0; row < 16; ++row) EXPECT_EQ(RowOf(sicn, 0, row), kArrowRows[row]) << row;
  // Opaque black, grey 127, black at alpha 240 and pure red are set; white, transparent black,
  // grey 128, black at alpha 100 and pure green are not.
  EXPECT_EQ(RowOf(sicn, 1, 0), 0x9301);
  for (int row = 1; row < 15; ++row) EXPECT_EQ(RowOf(sicn, 1, row), 0) << row;
  EXPECT_EQ(RowOf(sicn, 1, 15), 0xFFFF);
}

TEST_F(MacIcons, PlotsBlackOnTheBackgroundWhereverAligned) {
  Handle sicn = GetResource(kSmallIconType, 128);
  ASSERT_NE(sicn, nullptr);
  const RGBColor green = RGB8c(0, 160, 0);
  struct Case {
    IconAlignmentType align;
    SInt16 h, v;  // where the icon's top-left lands in a 40 × 40 rectangle at (4, 4)
  };
  const Case cases[] = {
      {kAlignNone, 16, 16},        {kAlignAbsoluteCenter, 16, 16}, {kAlignTopLeft, 4, 4},
      {kAlignBottomRight, 28, 28}, {kAlignCenterTop, 16, 4},       {kAlignCenterRight, 28, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    TestWorld w(32, 48, 48);
    Fill(w, green);
    const Rect rect = R(4, 4, 44, 44);
    ASSERT_EQ(PlotSICN(&rect, c.align, kTransformNone, sicn, 0), noErr);
    EXPECT_EQ(RowsAt(w, c.h, c.v), std::vector<UInt16>(std::begin(kArrowRows), std::end(kArrowRows)));
    EXPECT_EQ(w.Raw(c.h, c.v), 0x00A000u);  // clear bits leave the background
    EXPECT_EQ(w.Raw(0, 0), 0x00A000u);
  }

  // A rectangle smaller than the icon clips it; the icon is not scaled.
  TestWorld w(32, 20, 20);
  Fill(w, green);
  const Rect small = R(0, 0, 16, 8);
  ASSERT_EQ(PlotSICN(&small, kAlignTopLeft, kTransformNone, sicn, 0), noErr);
  EXPECT_EQ(w.Raw(3, 6), 0u);         // row 6 of the arrow shows
  EXPECT_EQ(w.Raw(7, 9), 0x00A000u);  // row 9 lies below the rectangle
  w.Save("sicn_clipped");
}

TEST_F(MacIcons, SelectedDarkensTheIconsSquare) {
  Handle sicn = GetResource(kSmallIconType, 128);
  ASSERT_NE(sicn, nullptr);
  TestWorld w(32, 24, 24);
  Fill(w, RGB8c(200, 100, 40));
  const Rect rect = R(4, 4, 20, 20);
  ASSERT_EQ(PlotSICN(&rect, kAlignNone, kTransformSelected, sicn, 0), noErr);
  w.Save("sicn_selected");
  EXPECT_EQ(RowsAt(w, 4, 4), std::vector<UInt16>(std::begin(kArrowRows), std::end(kArrowRows)));
  const UInt32 darkened = w.Raw(5, 5);
  EXPECT_NEAR(int((darkened >> 16) & 0xFF), 100, 2);
  EXPECT_NEAR(int((darkened >> 8) & 0xFF), 50, 2);
  EXPECT_NEAR(int(darkened & 0xFF), 20, 2);
  EXPECT_EQ(w.Raw(3, 3), 0xC86428u);  // outside the square nothing changes
  EXPECT_EQ(w.Raw(20, 12), 0xC86428u);
}

TEST_F(MacIcons, PlotIconIdDrawsTheFirstIconAndRefusesWhatIsMissing) {
  TestWorld w(32, 16, 16);
  const Rect rect = R(0, 0, 16, 16);
  ASSERT_EQ(PlotIconID(&rect, kAlignNone, kTransformNone, 128), noErr);
  EXPECT_EQ(RowsAt(w, 0, 0), std::vector<UInt16>(std::begin(kArrowRows), std::end(kArrowRows)));
  // The resource stays loaded for whoever else holds it.
  Handle sicn = GetResource(kSmallIconType, 128);
  ASSERT_NE(sicn, nullptr);
  EXPECT_EQ(GetHandleSize(sicn), 64);

  const std::vector<UInt8> before = w.Bytes();
  EXPECT_EQ(PlotIconID(&rect, kAlignNone, kTransformNone, 999), resNotFound);
  EXPECT_EQ(PlotSICN(&rect, kAlignNone, kTransformNone, sicn, 2), paramErr);  // the list holds two
  EXPECT_EQ(PlotSICN(&rect, kAlignNone, kTransformNone, sicn, -1), paramErr);
  EXPECT_EQ(PlotSICN(&rect, kAlignNone, kTransformNone, nullptr, 0), paramErr);
  EXPECT_EQ(PlotSICN(nullptr, kAlignNone, kTransformNone, sicn, 0), paramErr);
  Handle shortList = NewHandleClear(31);
  EXPECT_EQ(PlotSICN(&rect, kAlignNone, kTransformNone, shortList, 0), paramErr);
  DisposeHandle(shortList);
  EXPECT_EQ(w.Bytes(), before);
}
