#pragma once
// Small icons: 'SICN' resources, lists of 16 × 16 one-bit icons (32 bytes each: 16 rows of two
// bytes, leftmost pixel in the most significant bit). A set bit draws black; a clear bit leaves the
// background as it is.

#include "platform/toolbox/Quickdraw.h"

// Where the icon sits in a larger rectangle: vertical choice in the low two bits, horizontal in the
// next two; none centres. Icons are never scaled; a smaller rectangle clips them.
using IconAlignmentType = SInt16;
enum : IconAlignmentType {
  kAlignNone = 0x00,
  kAlignVerticalCenter = 0x01,
  kAlignTop = 0x02,
  kAlignBottom = 0x03,
  kAlignHorizontalCenter = 0x04,
  kAlignAbsoluteCenter = 0x05,
  kAlignCenterTop = 0x06,
  kAlignCenterBottom = 0x07,
  kAlignLeft = 0x08,
  kAlignCenterLeft = 0x09,
  kAlignTopLeft = 0x0A,
  kAlignBottomLeft = 0x0B,
  kAlignRight = 0x0C,
  kAlignCenterRight = 0x0D,
  kAlignTopRight = 0x0E,
  kAlignBottomRight = 0x0F,
};

// Selected darkens the icon's square to half its brightness under the icon.
using IconTransformType = SInt16;
enum : IconTransformType { kTransformNone = 0x0000, kTransformSelected = 0x4000 };

inline constexpr ResType kSmallIconType = FourCC("SICN");
inline constexpr Size kSmallIconBytes = 32;

// Plots icon `index` (from 0) of a 'SICN' list handle into the rectangle (local coordinates of the
// current port). paramErr, and nothing drawn, for a null rectangle or handle or an index the list
// does not hold.
OSErr PlotSICN(const Rect* rect, IconAlignmentType align, IconTransformType transform, Handle sicn, SInt16 index);
// Plots the first icon of the 'SICN' resource `resID`; resNotFound when there is none.
OSErr PlotIconID(const Rect* rect, IconAlignmentType align, IconTransformType transform, SInt16 resID);
