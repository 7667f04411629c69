#pragma once
// Chooses which entries of a fixed palette an image may use, so that the image is drawn with at
// most n entries of a larger shared palette.

#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvImage;

class QvQuantSelector {
 public:
  // The usage array (256 bytes, non-zero = selected), kept by the selector. With a table of at most
  // n entries every byte is 1; otherwise the n colours of an octree palette of the image each select
  // the nearest entry not selected yet, so that exactly n entries are selected. n outside 1 to 256
  // raises 21.
  const u8* CreateUsageList(QvImage* image, const QvColorTable* table, u16 n);
  const u8* GetUsageList() const { return mUsage; }

 private:
  u8 mUsage[256] = {};
};
