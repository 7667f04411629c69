// The palette grid built from the test layout: its drawing against golden images, picks by click
// and by hit test for 2, 16 and 256 entries, what it broadcasts, and frames that do not match the
// grid.

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "application/controls/CQvPalette.h"
#include "support/Golden.h"
#include "support/Screenshot.h"

namespace {

constexpr MessageT kPaletteMessage = 7001;

// Entry i of a table of n: distinct colours, none of them white or pure black or red.
QvColorTable MakeTable(u32 n) {
  QvColorTable table(n);
  for (u32 i = 0; i < n; ++i)
    table.SetTableColor(i, u8(40 + (i * 37) % 200), u8(10 + (i * 11) % 240), u8(255 - i % 200));
  return table;
}

UInt32 Rgb(const QvColorTable& t, u32 i) {
  const QvRGBColor c = t.GetTableColor(i);
  return (UInt32(c.red) << 16) | (UInt32(c.green) << 8) | c.blue;
}

constexpr UInt32 kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

class CQvPaletteTest : public ControlsTestBase {
 protected:
  void SetUp() override {
    ControlsTestBase::SetUp();
    mPalette = Pane<CQvPalette>(1);
    mPalette->AddListener(&mLog);
  }
  // Local point of the middle of an entry's cell (entry from 1) in the 32 × 8 grid of 8 × 16 cells.
  Point CellMiddle(SInt32 entry) {
    Rect frame;
    mPalette->CalcLocalFrameRect(frame);
    const SInt32 column = (entry - 1) % 32, row = (entry - 1) / 32;
    return {SInt16(frame.top + row * 17 + 8), SInt16(frame.left + column * 9 + 5)};
  }
  CQvPalette* mPalette = nullptr;
  MessageLog mLog{[](MessageT m, void* p) { return Said(m, *static_cast<SInt32*>(p)); }};
};

TEST_F(CQvPaletteTest, DrawsTwoSixteenAndAllEntriesAsGoldenGridsAndPicksOnlyEntriesTheTableHas) {
  struct Case {
    u32 entries;
    const char* golden;
  };
  for (const Case c : {Case{2, "palette-2"}, Case{16, "palette-16"}, Case{256, "palette-256"}}) {
    SCOPED_TRACE(c.golden);
    QvColorTable table = MakeTable(c.entries);
    mPalette->SetColorTablePtr(&table, 1);
    mPalette->SetValue(2);
    const host::Image image = PaneImage(mPalette);
    EXPECT_EQ(PixelsDifferingFromGolden(image, std::string("application/golden/") + c.golden + ".png"), 0);
    SaveScreenshot(std::string("palette_grid_") + std::to_string(c.entries), image);

    // Cells hold their entries' colours up to the table's size and white after it; lines are black
    // and the picked entry's cell is framed red.
    EXPECT_EQ(PixelAt(image, 5, 8), Rgb(table, 0));
    EXPECT_EQ(PixelAt(image, 9 * 31 + 5, 17 * 7 + 8), c.entries == 256 ? Rgb(table, 255) : kWhite);
    EXPECT_EQ(PixelAt(image, 9 * 20 + 5, 17 * 3 + 8), c.entries > 116 ? Rgb(table, 116) : kWhite);
    EXPECT_EQ(PixelAt(image, 9 * 20, 17 * 3 + 8), kBlack);
    EXPECT_EQ(PixelAt(image, 9, 5), kRed);
    EXPECT_EQ(PixelAt(image, 18, 5), kRed);

    // Hit test: the cell under a point, a grid line belongs to the cell right of or below it,
    // points outside come inside, and nothing past the table's last entry is picked.
    Rect frame;
    mPalette->CalcLocalFrameRect(frame);
    const SInt16 l = frame.left, t = frame.top;
    const struct {
      Point at;
      SInt32 entry;
    } picks[] = {
        {CellMiddle(1), 1},
        {CellMiddle(2), 2},
        {{SInt16(t + 5), SInt16(l + 9)}, 2},    // the line between cells 1 and 2
        {{SInt16(t + 17), SInt16(l + 5)}, 33},  // the line between rows 1 and 2
        {CellMiddle(40), 40},
        {{SInt16(t - 20), SInt16(l - 20)}, 1},
        {{SInt16(frame.bottom + 30), SInt16(frame.right + 30)}, 256},
    };
    for (const auto& pick : picks) {
      EXPECT_EQ(mPalette->FindHotSpot(pick.at), SInt16(std::min<SInt32>(pick.entry, SInt32(c.entries))))
          << pick.at.h << "," << pick.at.v;
    }
  }
  mPalette->SetColorTablePtr(nullptr, 1);
}

TEST_F(CQvPaletteTest, AClickPicksTheCellAndEveryPickIsBroadcastEvenTheSameOne) {
  QvColorTable table = MakeTable(16);
  mPalette->SetColorTablePtr(&table, 1);
  mLog.Take();
  // Cell 40 lies past a 16-entry table: the last entry is picked.
  for (SInt32 entry : {5, 5, 40}) {
    const Point local = CellMiddle(entry);
    Rect frame;
    mPalette->CalcLocalFrameRect(frame);
    ClickPane(mPalette, SInt16(local.h - frame.left), SInt16(local.v - frame.top));
  }
  EXPECT_EQ(mLog.Take(),
            (std::vector<std::string>{Said(kPaletteMessage, 5), Said(kPaletteMessage, 5), Said(kPaletteMessage, 16)}));
  EXPECT_EQ(mPalette->GetValue(), 16);
  // The red frame moved to entry 16 (column 15); entry 5's frame is black again.
  const host::Image image = PaneImage(mPalette);
  EXPECT_EQ(PixelAt(image, 9 * 15, 5), kRed);
  EXPECT_EQ(PixelAt(image, 9 * 4, 5), kBlack);

  // Without a table a click picks nothing and says nothing.
  mPalette->SetColorTablePtr(nullptr, 1);
  mLog.Take();
  ClickPane(mPalette, 5, 5);
  EXPECT_TRUE(mLog.Take().empty());
  EXPECT_EQ(mPalette->GetValue(), 0);
}

TEST_F(CQvPaletteTest, ASmallerTableKeepsAValueInRangeAndLowersOneBeyondItWithABroadcast) {
  QvColorTable big = MakeTable(200), medium = MakeTable(100), small = MakeTable(10);
  mPalette->SetColorTablePtr(&big, 0);
  mPalette->SetValue(50);
  mLog.Take();
  mPalette->SetColorTablePtr(&medium, 1);
  EXPECT_EQ(mPalette->GetValue(), 50);
  EXPECT_TRUE(mLog.Take().empty());
  mPalette->SetColorTablePtr(&small, 1);
  EXPECT_EQ(mPalette->GetValue(), 10);
  EXPECT_EQ(mPalette->GetMaxValue(), 10);
  EXPECT_EQ(mLog.Take(), std::vector<std::string>{Said(kPaletteMessage, 10)});
  mPalette->SetColorTablePtr(nullptr, 1);
  EXPECT_EQ(mPalette->GetValue(), 0);
}

TEST_F(CQvPaletteTest, ADisabledGridShowsNoRedFrame) {
  QvColorTable table = MakeTable(16);
  mPalette->SetColorTablePtr(&table, 0);
  mPalette->SetValue(3);
  mPalette->Disable();
  mPalette->Draw(nullptr);
  const host::Image image = PaneImage(mPalette);
  EXPECT_EQ(PixelAt(image, 18, 5), kBlack);
  EXPECT_EQ(PixelAt(image, 27, 5), kBlack);
  mPalette->SetColorTablePtr(nullptr, 0);
}

TEST_F(CQvPaletteTest, FramesAndGridsThatDoNotMatchDrawAndPickInsideTheTableForEveryEntryCount) {
  struct Grid {
    u16 columns, rows, cellWidth, cellHeight;
    SInt16 width, height;
  };
  // More cells than 256, frames wider and taller than the grid, narrower and shorter, cells of
  // odd sizes, and no columns at all.
  const Grid grids[] = {
      {40, 10, 5, 5, 40 * 6 + 1 + 7, 10 * 6 + 1 + 9},
      {16, 16, 3, 3, 16 * 4 + 1, 16 * 4 + 1},
      {32, 8, 8, 16, 100, 50},
      {7, 3, 10, 4, 7 * 11 + 4, 3 * 5 + 13},
      {0, 8, 8, 8, 50, 50},
      {8, 0, 8, 8, 50, 50},
  };
  for (const Grid& g : grids) {
    SPaneInfo info;
    info.paneID = 99;
    info.width = g.width;
    info.height = g.height;
    info.left = 320;
    info.top = 300;
    info.superView = mWindow;
    CQvPalette grid(info, 0, 0, g.columns, g.rows, g.cellWidth, g.cellHeight, nullptr);
    for (u32 entries : {1u, 2u, 16u, 100u, 255u, 256u}) {
      SCOPED_TRACE(std::to_string(g.columns) + "x" + std::to_string(g.rows) + " with " + std::to_string(entries));
      QvColorTable table = MakeTable(entries);
      grid.SetColorTablePtr(&table, 1);
      grid.SetValue(SInt32(entries));
      Rect frame;
      grid.CalcLocalFrameRect(frame);
      for (SInt16 v = SInt16(frame.top - 2); v <= frame.bottom + 2; v = SInt16(v + 3)) {
        for (SInt16 h = SInt16(frame.left - 2); h <= frame.right + 2; h = SInt16(h + 3)) {
          const SInt16 spot = grid.FindHotSpot(Point{v, h});
          ASSERT_GE(spot, g.columns && g.rows ? 1 : 0);
          ASSERT_LE(spot, SInt16(entries));
        }
      }
      grid.SetColorTablePtr(nullptr, 0);
    }
  }
}

}  // namespace
