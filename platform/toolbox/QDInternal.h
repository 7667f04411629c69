#pragma once
// What the QuickDraw sources share: pixel access for every depth, colour matching, regions'
// pixel sets, and the one fill routine every shape goes through. Not part of the interface.

#include <pixman.h>

#include <unordered_map>
#include <unordered_set>

#include "platform/toolbox/QDOffscreen.h"

namespace qdi {

// The pixels of a pixel map, with pixel (0, 0) at local point (bounds.left, bounds.top).
struct Surface {
  UInt8* base = nullptr;
  SInt64 rowBytes = 0;
  SInt32 width = 0;
  SInt32 height = 0;
  SInt16 depth = 32;
  const ColorTable* table = nullptr;  // 1 and 8 bits
  SInt32 left = 0;                    // bounds.left and bounds.top
  SInt32 top = 0;
};

// Any BitMap the toolbox made is a PixMap; anything else is read as the one-bit bitmap it claims
// to be. Taking a surface counts as drawing into its pixels (see TakeDrawnPixels).
Surface SurfaceOf(const BitMap* bits);
// The pixels that may have been written since the last take, by their base address: each surface
// taken, each base address handed out. The desktop composites again only the windows whose pixels
// are among them (or whatever changed among the windows and menus), so an idle pass costs nothing
// and drawing offscreen costs the desktop nothing; counting reads too only makes it composite more
// often than needed. Past a few thousand different addresses only `overflowed` is kept.
struct DrawnPixels {
  std::unordered_set<const void*> bases;
  bool overflowed = false;
};
void NoteDrawing(const void* base);
// Called with each base address taken, before anything is drawn into it or read from it (the
// Window Manager writes a hidden window's store there); null for none.
void SetBeforeTaking(void (*hook)(const void* base));
DrawnPixels TakeDrawnPixels();
bool IsPixMap(const BitMap* bits);
void RegisterPixMap(const PixMap* pm);
void UnregisterPixMap(const PixMap* pm);

struct RGB8 {
  UInt8 r, g, b;
  bool operator==(const RGB8&) const = default;
};

inline RGB8 ToRGB8(const RGBColor& c) { return {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)}; }

inline UInt32 ReadRaw(const Surface& s, SInt32 x, SInt32 y) {
  const UInt8* row = s.base + y * s.rowBytes;
  switch (s.depth) {
    case 32: return (UInt32(row[x * 4 + 1]) << 16) | (UInt32(row[x * 4 + 2]) << 8) | row[x * 4 + 3];
    case 16: return reinterpret_cast<const UInt16*>(row)[x];
    case 8: return row[x];
    default: return (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

inline void WriteRaw(const Surface& s, SInt32 x, SInt32 y, UInt32 v) {
  UInt8* row = s.base + y * s.rowBytes;
  switch (s.depth) {
    case 32:
      row[x * 4] = 0;
      row[x * 4 + 1] = UInt8(v >> 16);
      row[x * 4 + 2] = UInt8(v >> 8);
      row[x * 4 + 3] = UInt8(v);
      break;
    case 16: reinterpret_cast<UInt16*>(row)[x] = UInt16(v); break;
    case 8: row[x] = UInt8(v); break;
    default: {
      const UInt8 bit = UInt8(0x80 >> (x & 7));
      row[x >> 3] = v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
  }
}

// XOR drawing: the colour bits flip, so doing it twice restores the pixel.
inline UInt32 InvertMask(SInt16 depth) {
  switch (depth) {
    case 32: return 0xFFFFFF;
    case 16: return 0x7FFF;
    case 8: return 0xFF;
    default: return 1;
  }
}

RGB8 ColorOfRaw(const Surface& s, UInt32 raw);

// Matches colours to pixel values of one surface, remembering answers for indexed surfaces.
class ColorMatcher {
 public:
  explicit ColorMatcher(const Surface& s) : mSurface(s) {}
  UInt32 RawOf(RGB8 c);

 private:
  const Surface& mSurface;
  std::unordered_map<UInt32, UInt32> mCache;
};

// The nearest entry (exact match first, then least squared distance, lowest index on ties).
UInt32 NearestIndex(const ColorTable* table, RGB8 c);

// --- regions ---
// A pixel set that lives for a scope.
struct Region {
  pixman_region32_t pixels;
  Region() { pixman_region32_init(&pixels); }
  ~Region() { pixman_region32_fini(&pixels); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
};

pixman_region32_t* PixelsOf(RgnHandle rgn);
// Brings the header (bounding box) in line with the pixel set.
void SyncHeader(RgnHandle rgn);
void RegionFromRect(pixman_region32_t* out, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom);
// Morphological inset: positive shrinks (a pixel stays when the whole box around it is inside).
void InsetPixels(pixman_region32_t* rgn, SInt32 dh, SInt32 dv);

// --- ports ---
GrafPtr CurrentPort();
// The pixels the port may draw: clip ∩ visible region ∩ pixel map bounds, in local coordinates.
void DrawableArea(GrafPtr port, pixman_region32_t* out);

// Fills area (local coordinates, already clipped) with an 8 × 8 pattern in a pattern mode
// (8 to 15; source modes are taken as the pattern mode of the same low bits), set bits in fore,
// clear bits in back. The phase follows local coordinates, so neighbouring fills join.
void FillArea(GrafPtr port, const pixman_region32_t* area, const Pattern& pat, SInt16 mode, const RGBColor& fore,
              const RGBColor& back);
// Clips a shape (local coordinates) to what the port may draw and fills it.
void FillShape(GrafPtr port, pixman_region32_t* shape, const Pattern& pat, SInt16 mode);
void FillShapeWithPen(GrafPtr port, pixman_region32_t* shape);

// A pattern's bit at local (x, y).
inline bool PatternBit(const Pattern& p, SInt32 x, SInt32 y) { return (p.pat[y & 7] >> (7 - (x & 7))) & 1; }

// Called when the desktop changes size.
void ScreenChanged();
void SetQDError(OSErr err);
// Adds a CopyBits into the current port to the picture being recorded there, if any.
void RecordCopyBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode);

}  // namespace qdi
