#include "application/controls/CQvPalette.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "application/controls/StOffscreenDrawing.h"
#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

using Pixel = std::array<UInt8, 4>;

// 32-bit offscreen pixels are pad, red, green, blue in memory; a 16-bit component gives its high byte.
Pixel PixelOf(const RGBColor& c) { return {0, UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)}; }

void PutPixels(UInt8* row, SInt32 x, SInt32 count, const Pixel& p) {
  for (SInt32 i = 0; i < count; ++i) std::memcpy(row + SInt64(x + i) * 4, p.data(), 4);
}

}  // namespace

CQvPalette::CQvPalette() { AllocGWorld(); }

CQvPalette::CQvPalette(const SPaneInfo& paneInfo, MessageT valueMessage, SInt32 value, u16 columns, u16 rows,
                       u16 cellWidth, u16 cellHeight, QvColorTable* table)
    : LControl(paneInfo, valueMessage, value, 0, table ? SInt32(table->GetTableSize()) - 1 : 0),
      mColorTable(table),
      mColumns(columns),
      mRows(rows),
      mCellWidth(cellWidth),
      mCellHeight(cellHeight) {
  AllocGWorld();
}

CQvPalette::CQvPalette(LStream* stream) : LControl(stream) {
  const SViewFields f(*stream, class_ID);
  mColumns = u16(f.Int("columns"));
  mRows = u16(f.Int("rows"));
  mCellWidth = u16(f.Int("cellWidth"));
  mCellHeight = u16(f.Int("cellHeight"));
  AllocGWorld();
}

CQvPalette::~CQvPalette() { FreeGWorld(); }

void CQvPalette::AllocGWorld() {
  const Rect bounds = {0, 0, mFrameSize.height, mFrameSize.width};
  try {
    mGWorld = std::make_unique<LGWorld>(bounds, 32);
  } catch (const ExceptionCode&) {
    QV_THROW(2);
  }
  StOffscreenDrawing drawing(*mGWorld, bounds);
  RGBBackColor(&kBorderColor);
  RGBForeColor(&kEmptyColor);
}

void CQvPalette::FreeGWorld() { mGWorld.reset(); }

void CQvPalette::SetColorTablePtr(QvColorTable* table, u8 redraw) {
  mColorTable = table;
  mMinValue = 0;
  mMaxValue = table ? SInt32(std::min<u32>(table->GetTableSize(), 0x7FFFFFFF)) : 0;
  if (mValue > mMaxValue) {
    SetValue(mMaxValue);
  } else if (mValue < 0) {
    SetValue(0);
  }
  if (redraw) Draw(nullptr);
}

void CQvPalette::SetValue(SInt32 value) {
  const Boolean shown = IsVisible() && FocusDraw();
  // The borders drawn here follow no whole drawing's rule (the pick shows also when disabled).
  if (shown) mDrawn.valid = false;
  if (shown) DrawEntryBorder(mValue, false);
  mValue = std::clamp(value, mMinValue, mMaxValue);
  if (shown) DrawEntryBorder(mValue, true);
  BroadcastValueMessage();
}

void CQvPalette::DrawPalette() {
  Rect frame;
  CalcLocalFrameRect(frame);
  StOffscreenDrawing drawing(*mGWorld, frame);

  const u32 n = mColorTable ? mColorTable->GetTableSize() : 0;
  std::array<Pixel, kMaxEntries> colours;
  colours.fill(PixelOf(kEmptyColor));
  for (u32 i = 0; i < std::min(n, kMaxEntries); ++i) {
    const QvRGBColor c = mColorTable->GetTableColor(i);
    colours[i] = {0, c.red, c.green, c.blue};
  }
  const Pixel border = PixelOf(kBorderColor), empty = PixelOf(kEmptyColor);

  PixMapHandle pm = GetGWorldPixMap(mGWorld->GetMacGWorld());
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  const SInt64 rowBytes = GetPixRowBytes(pm);
  const SInt32 width = frame.right - frame.left, height = frame.bottom - frame.top;
  const SInt32 pitchX = PitchX(), pitchY = PitchY();
  // The frame need not match the grid: every write stops at the row's end, and a cell outside
  // the columns and rows (or past the 256th) shows the empty colour, so no frame size reads past
  // the colour list or writes past the pixels.
  for (SInt32 y = 0; y < height && base; ++y) {
    UInt8* row = base + y * rowBytes;
    if (y % pitchY == 0) {
      PutPixels(row, 0, width, border);
      continue;
    }
    const SInt32 gridRow = y / pitchY;
    SInt32 x = 0;
    while (x < width - 1) {
      PutPixels(row, x, 1, border);
      ++x;
      const SInt32 column = x / pitchX;
      const SInt64 entry = SInt64(gridRow) * mColumns + column;
      const bool inGrid = column < mColumns && gridRow < mRows && entry < SInt64(kMaxEntries);
      const SInt32 count = std::min<SInt32>(mCellWidth, width - x);
      PutPixels(row, x, count, inGrid ? colours[std::size_t(entry)] : empty);
      x += mCellWidth;
    }
    if (x < width) PutPixels(row, x, 1, border);
  }
}

void CQvPalette::DrawSelf() {
  if (!mGWorld) QV_THROW(27);
  FocusDraw();
  // A drawing clipped to part of the grid leaves the rest as it was: it shows the state only when
  // that state is the one drawn before.
  const bool sameAsDrawn = ShowsDrawnState();
  const bool whole = StOffscreenDrawing::ClipHoldsRevealed(*this, GetLocalOrigin());
  DrawPalette();
  Rect frame;
  CalcLocalFrameRect(frame);
  StOffscreenDrawing::CopyToFrame(*mGWorld, GetMacPort(), frame, srcCopy);
  if (IsEnabled()) DrawEntryBorder(mValue, true);
  if (!whole) {
    mDrawn.valid = sameAsDrawn;
    return;
  }
  mDrawn.valid = true;
  CalcRevealedRect(mDrawn.revealed);
  mDrawn.value = mValue;
  mDrawn.enabled = IsEnabled();
  mDrawn.colours = ShownColours();
}


std::vector<QvRGBColor> CQvPalette::ShownColours() const {
  const u32 n = mColorTable ? std::min(mColorTable->GetTableSize(), kMaxEntries) : 0;
  std::vector<QvRGBColor> colours(n);
  for (u32 i = 0; i < n; ++i) colours[i] = mColorTable->GetTableColor(i);
  return colours;
}

bool CQvPalette::ShowsDrawnState() const {
  if (!IsVisible()) return false;
  Rect revealed;
  CalcRevealedRect(revealed);
  // Nothing of the grid is in sight (the window at its smaller size): nothing of it can be stale.
  if (EmptyRect(&revealed)) return true;
  if (!mDrawn.valid || !EqualRect(&revealed, &mDrawn.revealed) || mDrawn.value != mValue ||
      mDrawn.enabled != bool(IsEnabled())) {
    return false;
  }
  const u32 n = mColorTable ? std::min(mColorTable->GetTableSize(), kMaxEntries) : 0;
  if (n != mDrawn.colours.size()) return false;
  for (u32 i = 0; i < n; ++i) {
    const QvRGBColor c = mColorTable->GetTableColor(i), d = mDrawn.colours[i];
    if (c.red != d.red || c.green != d.green || c.blue != d.blue) return false;
  }
  return true;
}

void CQvPalette::DrawEntryBorder(SInt32 entry, u8 selected) {
  if (entry <= 0 || mColumns == 0) return;
  mDrawn.valid = false;
  const SInt32 column = (entry - 1) % mColumns, row = (entry - 1) / mColumns;
  // An entry the grid has no cell for has nothing to frame.
  if (row >= mRows) return;
  Rect frame;
  CalcLocalFrameRect(frame);
  const SInt32 left = frame.left + PitchX() * column, top = frame.top + PitchY() * row;
  const Rect cell = {SInt16(std::clamp<SInt32>(top, -32768, 32767)), SInt16(std::clamp<SInt32>(left, -32768, 32767)),
                     SInt16(std::clamp<SInt32>(top + PitchY() + 1, -32768, 32767)),
                     SInt16(std::clamp<SInt32>(left + PitchX() + 1, -32768, 32767))};
  StColorPenState saved;
  PenNormal();
  RGBForeColor(selected ? &kSelectColor : &kBorderColor);
  FrameRect(&cell);
}

SInt16 CQvPalette::FindHotSpot(Point localPt) const {
  const SInt32 most = mColorTable ? mMaxValue : 0;
  if (most <= 0 || mColumns == 0 || mRows == 0) return 0;
  Rect frame;
  CalcLocalFrameRect(frame);
  SInt32 v = localPt.v, h = localPt.h;
  if (v < frame.top) v = frame.top + 1;
  v = std::min<SInt32>(v, frame.bottom - 1);
  if (h < frame.left) h = frame.left + 1;
  h = std::min<SInt32>(h, frame.right - 1);
  // A press in a margin beyond the grid takes the nearest cell rather than one of another row.
  const SInt32 row = std::clamp<SInt32>((v - frame.top) / PitchY(), 0, mRows - 1);
  const SInt32 column = std::clamp<SInt32>((h - frame.left) / PitchX(), 0, mColumns - 1);
  const SInt64 entry = SInt64(row) * mColumns + column + 1;
  return SInt16(std::min<SInt64>({entry, most, 32767}));
}

Boolean CQvPalette::PointInHotSpot(Point localPt, SInt16 hotSpot) const { return FindHotSpot(localPt) == hotSpot; }

Boolean CQvPalette::TrackHotSpot(SInt16 hotSpot, Point, SInt16) {
  SetValue(hotSpot);
  if (IsVisible() && FocusDraw()) DrawEntryBorder(hotSpot, true);
  return (hotSpot & 0xFF) != 0;
}
