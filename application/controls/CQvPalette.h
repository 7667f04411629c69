#pragma once
// A colour table shown as a grid of cells between one-pixel black lines; a click picks the entry
// under it. The value is the picked entry counted from 1 (0: none), within 0 … the table's size.
//
// The table is borrowed: its owner hands over a replacement with SetColorTablePtr before freeing
// it. The grid is written pixel by pixel into an offscreen of the control's own and copied to the
// window in one piece.

#include <memory>
#include <vector>

#include "platform/framework/LControl.h"
#include "platform/framework/LGWorld.h"
#include "qvcode2/image/QvColorTable.h"

class CQvPalette : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("CPal") };

  static constexpr RGBColor kBorderColor = {0, 0, 0};
  static constexpr RGBColor kSelectColor = {65535, 0, 0};
  static constexpr RGBColor kEmptyColor = {65535, 65535, 65535};
  static constexpr SInt16 kBorderWidth = 1;
  static constexpr u16 kDefaultXDim = 32;
  static constexpr u16 kDefaultYDim = 8;
  static constexpr u16 kDefaultXEntrySize = 8;
  static constexpr u16 kDefaultYEntrySize = 16;
  // The most cells the grid draws colours in; cells past it show the empty colour.
  static constexpr u32 kMaxEntries = 256;

  CQvPalette();
  CQvPalette(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, u16 columns, u16 rows, u16 cellWidth,
             u16 cellHeight, QvColorTable* table);
  explicit CQvPalette(LStream* stream);
  ~CQvPalette() override;

  // The range becomes 0 … the table's size (0 without a table); a value outside it is moved in
  // through SetValue. Draws at once when `redraw` is non-zero.
  void SetColorTablePtr(QvColorTable* table, u8 redraw);
  QvColorTable* GetColorTablePtr() const { return mColorTable; }

  u16 GetColumns() const { return mColumns; }
  u16 GetRows() const { return mRows; }

  // Moves the red frame from the old entry to the new one and broadcasts the value message, also
  // when the value stays the same (the palette window re-reads the entry on every pick).
  void SetValue(SInt32 value) override;

  SInt16 FindHotSpot(Point localPt) const override;
  Boolean PointInHotSpot(Point localPt, SInt16 hotSpot) const override;
  // A pick needs no tracking: the entry under the press is taken at once.
  Boolean TrackHotSpot(SInt16 hotSpot, Point localPt, SInt16 modifiers) override;
  void HotSpotAction(SInt16, Boolean, Boolean) override {}
  void HotSpotResult(SInt16) override {}

  // Writes the whole grid into the offscreen.
  void DrawPalette();
  // Frames an entry's cell (grid lines included) red when selected, else black again. The caller
  // has focused the control.
  void DrawEntryBorder(SInt32 entry, u8 selected);
  // Whether the grid as it stands now (its colours, pick, enabling and size) is what its last whole
  // drawing put on screen, with nothing drawn over it by the grid since.
  bool ShowsDrawnState() const;

 protected:
  void DrawSelf() override;

  void AllocGWorld();
  void FreeGWorld();

 private:
  SInt32 PitchX() const { return SInt32(mCellWidth) + kBorderWidth; }
  SInt32 PitchY() const { return SInt32(mCellHeight) + kBorderWidth; }

  QvColorTable* mColorTable = nullptr;
  u16 mColumns = kDefaultXDim;
  u16 mRows = kDefaultYDim;
  u16 mCellWidth = kDefaultXEntrySize;
  u16 mCellHeight = kDefaultYEntrySize;
  // The colours the grid shows for its table now (at most kMaxEntries).
  std::vector<QvRGBColor> ShownColours() const;

  std::unique_ptr<LGWorld> mGWorld;
  // What the last whole drawing showed.
  struct DrawnState {
    bool valid = false;
    Rect revealed{0, 0, 0, 0};
    SInt32 value = 0;
    bool enabled = false;
    std::vector<QvRGBColor> colours;
  } mDrawn;
};
