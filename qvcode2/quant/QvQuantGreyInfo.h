#pragma once
// The grey output routines of the quantiser: rows of RGB pixels become indices of a palette through
// their grey value (2 r + 4 g + b) / 7, found among the permitted entries by red component alone, so
// they suit grey palettes. The search is narrowed as the colour remap's is (QvQuantRemap): the grey
// value descends the colour tree of the permitted entries, bit by bit from the top, through the child
// of a grey colour (tier code 0 or 7), and only the deepest cell reached is searched. The dithered
// form spreads the grey error serpentine-wise with the remap's weights and divisor.
//
// QvQuantGreyInfo is the record both routines work through: the palette, the permitted entries, the
// grey range they cover, the two error rows and the direction of the next row.

#include <memory>

#include "qvcode2/base/QvTypes.h"
#include "qvcode2/image/QvColorTable.h"

class QvQuantGreyInfo {
 public:
  // A copy of the palette (more than 256 entries: 21; none: 27); permissions: one byte per entry, its
  // first n bytes copied (non-zero: the entry may be used; entries past n are not), null for all. The
  // error rows cover rows of width pixels; the divisor is 22 - 2 x magnitude, never below 1.
  QvQuantGreyInfo(const QvColorTable& palette, const u8* permissions, u16 n, i16 magnitude, u32 width);
  QvQuantGreyInfo(const QvQuantGreyInfo&) = delete;
  QvQuantGreyInfo& operator=(const QvQuantGreyInfo&) = delete;
  ~QvQuantGreyInfo();

  const QvColorTable& GetPalette() const { return mPalette; }
  u16 GetEntryCount() const { return mEntryCount; }
  u32 GetWidth() const { return mWidth; }
  // The smallest and largest red component among the permitted entries (255 and 0 when none is).
  u8 GetGreyMin() const { return mGreyMin; }
  u8 GetGreyMax() const { return mGreyMax; }
  // The first row runs right to left, the next left to right, and so on.
  bool NextRowLeftToRight() const { return mLeftToRight; }
  // Back to the first row, no error carried.
  void RestartRows();

  // The index the search gives for a wanted grey value.
  u8 IndexOfGrey(u8 grey) const { return mIndexOfGrey[grey]; }

 private:
  friend void GSoutputdithered(QvQuantGreyInfo& info, const u8* rgb, u8* indices);

  QvColorTable mPalette;
  u16 mEntryCount = 0;
  u32 mWidth = 0;
  u8 mGreyMin = 255;
  u8 mGreyMax = 0;
  bool mLeftToRight = false;
  i32 mDivisor = 1;
  std::unique_ptr<u8[]> mPermissions;
  // What the tree search answers for each grey value: it depends on nothing else, so it is found once.
  u8 mIndexOfGrey[256] = {};
  // The errors carried into the current row and those collected for the next, one per pixel.
  std::unique_ptr<i16[]> mCarried;
  std::unique_ptr<i16[]> mBelow;
};

// Among the palette's entries whose permission byte is set, the one whose red component is nearest to
// colour[0] (squared difference), the lowest index on ties; 0 when none is permitted.
i16 GSclosestcolor(const QvQuantGreyInfo& info, const u8* permissions, const u8* colour);
// One row of the record's width: rgb holds 3 bytes per pixel, indices receives one byte per pixel.
void GSoutputnotdithered(const QvQuantGreyInfo& info, const u8* rgb, u8* indices);
// The same with the grey error diffused: the pixel's carried error is added to its grey value (not
// for inputs whose red is below 3 or at least 247), the sum kept within the permitted grey range,
// and, except in the first and last column, the error of the chosen entry goes 7/d to the next pixel
// of the row and 3/d, 5/d and 1/d to the pixels behind, under and ahead of it in the next row. Each
// call is the next row, alternating direction.
void GSoutputdithered(QvQuantGreyInfo& info, const u8* rgb, u8* indices);
