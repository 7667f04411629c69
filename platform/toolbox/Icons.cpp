#include <algorithm>
#include <cstring>

#include "platform/toolbox/MacIcons.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/QDOffscreen.h"

namespace {

constexpr SInt16 kIconSide = 16;

// Where the icon's first row or column goes between `low` and `high`; kept where a whole icon
// still has coordinates, however far out the rectangle lies.
SInt16 Place(SInt16 low, SInt16 high, int choice) {
  SInt32 at = 0;
  switch (choice) {
    case 2: at = low; break;               // top or left
    case 3: at = high - kIconSide; break;  // bottom or right
    default: at = low + (high - low - kIconSide) / 2;
  }
  return SInt16(std::clamp<SInt32>(at, -32768, 32767 - kIconSide));
}

// Halves the brightness of the area under `where` by blending black through a half-grey mask.
void Darken(const Rect& where) {
  const Rect bounds{0, 0, kIconSide, kIconSide};
  GWorldPtr mask = nullptr;
  if (NewGWorld(&mask, 32, &bounds, nullptr, nullptr, 0) != noErr) return;
  const PixMap& pm = **GetGWorldPixMap(mask);
  for (SInt16 v = 0; v < kIconSide; ++v) {
    UInt8* row = reinterpret_cast<UInt8*>(pm.baseAddr) + SInt64(v) * pm.rowBytes;
    for (SInt16 h = 0; h < kIconSide; ++h) std::memset(row + h * 4 + 1, 0x80, 3);
  }
  UInt16 black[kIconSide];
  std::fill_n(black, kIconSide, UInt16(0xFFFF));
  const BitMap source{reinterpret_cast<Ptr>(black), 2, bounds};
  GrafPtr port = nullptr;
  GetPort(&port);
  const Rect from{0, 0, SInt16(where.bottom - where.top), SInt16(where.right - where.left)};
  CopyDeepMask(&source, GetPortBitMapForCopyBits(mask), GetPortBitMapForCopyBits(port), &from, &from, &where, srcCopy,
               nullptr);
  DisposeGWorld(mask);
}

}  // namespace

OSErr PlotSICN(const Rect* rect, IconAlignmentType align, IconTransformType transform, Handle sicn, SInt16 index) {
  if (!rect || !sicn || !*sicn || index < 0) return paramErr;
  const Size size = GetHandleSize(sicn);
  if (size < (Size(index) + 1) * kSmallIconBytes) return paramErr;

  // The icon's square, then the part of it inside the rectangle.
  const SInt16 top = Place(rect->top, rect->bottom, align & 0x03);
  const SInt16 left = Place(rect->left, rect->right, (align >> 2) & 0x03);
  const Rect square{top, left, SInt16(top + kIconSide), SInt16(left + kIconSide)};
  Rect shown;
  if (!SectRect(&square, rect, &shown)) return noErr;

  // The rows as a one-bit map: clear (white) source pixels leave the destination under srcOr.
  UInt8 rows[kSmallIconBytes];
  std::memcpy(rows, *sicn + Size(index) * kSmallIconBytes, kSmallIconBytes);
  const BitMap icon{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, kIconSide, kIconSide}};
  const Rect from{SInt16(shown.top - top), SInt16(shown.left - left), SInt16(shown.bottom - top),
                  SInt16(shown.right - left)};
  if (transform & kTransformSelected) Darken(shown);
  GrafPtr port = nullptr;
  GetPort(&port);
  CopyBits(&icon, GetPortBitMapForCopyBits(port), &from, &shown, srcOr, nullptr);
  return noErr;
}

OSErr PlotIconID(const Rect* rect, IconAlignmentType align, IconTransformType transform, SInt16 resID) {
  // The handle stays loaded: others may hold the same resource handle.
  Handle sicn = GetResource(kSmallIconType, resID);
  if (!sicn) return resNotFound;
  return PlotSICN(rect, align, transform, sicn, 0);
}
