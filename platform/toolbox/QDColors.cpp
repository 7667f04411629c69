/*
 * Converts between 8-bit RGB and a surface's raw pixel values, reads and sets the current port's
 * foreground and background colours, and builds the three colour tables known here. Depths 32 and
 * 16 are packed arithmetically; other depths use the surface's colour table, or black and white
 * fallbacks when it has none. ColorMatcher caches the indexed results, and a counter hands out
 * table seeds.
 */
#include <limits>

#include "platform/toolbox/QDInternal.h"

namespace qdi {

RGB8 ColorOfRaw(const Surface& s, UInt32 raw) {
  switch (s.depth) {
    case 32: return {UInt8(raw >> 16), UInt8(raw >> 8), UInt8(raw)};
    case 16: {
      const auto five = [](UInt32 v) { return UInt8((v << 3) | (v >> 2)); };
      // Five-bit components are widened by repeating their top bits: 31 gives 255, 16 gives 132.
      return {five((raw >> 10) & 31), five((raw >> 5) & 31), five(raw & 31)};
    }
    default:
      // ctSize is the last index, so a raw value equal to it is still inside the table.
      if (s.table && SInt32(raw) <= s.table->ctSize) return ToRGB8(s.table->ctTable[raw].rgb);
      // No table: one bit is white/black, eight bits the system palette's ends.
      if (s.depth == 1) return raw ? RGB8{0, 0, 0} : RGB8{255, 255, 255};
      return raw == 0 ? RGB8{255, 255, 255} : RGB8{0, 0, 0};
  }
}

UInt32 NearestIndex(const ColorTable* table, RGB8 c) {
  if (!table || table->ctSize < 0) return 0;
  UInt32 best = 0;
  SInt64 bestDistance = std::numeric_limits<SInt64>::max();
  for (SInt32 i = 0; i <= table->ctSize; ++i) {
    const RGB8 e = ToRGB8(table->ctTable[i].rgb);
    const SInt64 dr = SInt64(e.r) - c.r, dg = SInt64(e.g) - c.g, db = SInt64(e.b) - c.b;
    const SInt64 d = dr * dr + dg * dg + db * db;
    // Because the test is a strict <, the lowest index wins among equal distances, and an exact
    // match ends the search early.
    if (d < bestDistance) {
      bestDistance = d;
      best = UInt32(i);
      if (d == 0) break;
    }
  }
  return best;
}

UInt32 ColorMatcher::RawOf(RGB8 c) {
  switch (mSurface.depth) {
    case 32: return (UInt32(c.r) << 16) | (UInt32(c.g) << 8) | c.b;
    // This drops the low three bits of each component, so 255 becomes 31 and 7 becomes 0.
    case 16: return (UInt32(c.r >> 3) << 10) | (UInt32(c.g >> 3) << 5) | UInt32(c.b >> 3);
    default: break;
  }
  // Only indexed depths reach the cache, which is keyed by the 24-bit RGB value.
  const UInt32 key = (UInt32(c.r) << 16) | (UInt32(c.g) << 8) | c.b;
  auto it = mCache.find(key);
  if (it != mCache.end()) return it->second;
  UInt32 raw;
  if (mSurface.table) {
    raw = NearestIndex(mSurface.table, c);
  } else if (mSurface.depth == 1) {
    // This mirrors ColorOfRaw's fallback: a component sum under 384 counts as dark and takes the
    // black value.
    raw = (UInt32(c.r) + c.g + c.b) < 3 * 128 ? 1 : 0;
  } else {
    raw = (UInt32(c.r) + c.g + c.b) < 3 * 128 ? 255 : 0;
  }
  mCache.emplace(key, raw);
  return raw;
}

}  // namespace qdi

using namespace qdi;

namespace {

// This is the counter behind GetCTSeed; the fixed tables use their id as the seed instead.
SInt32 gNextSeed = 1024;

RGBColor ClassicColor(SInt32 color) {
  switch (color) {
    case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor: return {0xFFFF, 0, 0};
    case greenColor: return {0, 0xFFFF, 0};
    case blueColor: return {0, 0, 0xFFFF};
    case cyanColor: return {0, 0xFFFF, 0xFFFF};
    case magentaColor: return {0xFFFF, 0, 0xFFFF};
    case yellowColor: return {0xFFFF, 0xFFFF, 0};
    // Any other value, blackColor included, gives black.
    default: return {0, 0, 0};
  }
}

CTabHandle NewTable(SInt32 entries, SInt32 seed) {
  // The size is eight bytes of header plus eight per entry, and ctSize stores the last index.
  auto table = reinterpret_cast<CTabHandle>(NewHandleClear(8 + Size(entries) * 8));
  if (!table) return nullptr;
  (**table).ctSeed = seed;
  (**table).ctFlags = 0;
  (**table).ctSize = SInt16(entries - 1);
  for (SInt32 i = 0; i < entries; ++i) (**table).ctTable[i].value = SInt16(i);
  return table;
}

// Multiplying by 257 widens 8 bits to 16: 255 gives 0xFFFF and 51 gives 13107.
void SetEntry(CTabHandle table, SInt32 i, UInt8 r, UInt8 g, UInt8 b) {
  (**table).ctTable[i].rgb = {UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
}

}  // namespace

void RGBForeColor(const RGBColor* color) {
  // A null colour leaves the port unchanged, and the three getters and setters below skip null the
  // same way.
  if (color) CurrentPort()->rgbFgColor = *color;
}

void RGBBackColor(const RGBColor* color) {
  if (color) CurrentPort()->rgbBkColor = *color;
}

void GetForeColor(RGBColor* color) {
  if (color) *color = CurrentPort()->rgbFgColor;
}

void GetBackColor(RGBColor* color) {
  if (color) *color = CurrentPort()->rgbBkColor;
}

void ForeColor(SInt32 color) { CurrentPort()->rgbFgColor = ClassicColor(color); }

void BackColor(SInt32 color) { CurrentPort()->rgbBkColor = ClassicColor(color); }

CTabHandle GetCTable(SInt16 id) {
  if (id == 8) {
    CTabHandle t = NewTable(256, 8);
    if (!t) return nullptr;
    // The 6 × 6 × 6 cube from white down (black left out), then red, green, blue and grey ramps
    // of the multiples of 17 that are not multiples of 51, then black.
    for (SInt32 i = 0; i < 215; ++i) {
      // The index splits into base-6 digits for red, green and blue, so index 0 is white and index
      // 214 is 0, 0, 51.
      SetEntry(t, i, UInt8(255 - 51 * (i / 36)), UInt8(255 - 51 * ((i / 6) % 6)), UInt8(255 - 51 * (i % 6)));
    }
    static const UInt8 kRamp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    for (SInt32 k = 0; k < 10; ++k) {
      SetEntry(t, 215 + k, kRamp[k], 0, 0);
      SetEntry(t, 225 + k, 0, kRamp[k], 0);
      SetEntry(t, 235 + k, 0, 0, kRamp[k]);
      SetEntry(t, 245 + k, kRamp[k], kRamp[k], kRamp[k]);
    }
    SetEntry(t, 255, 0, 0, 0);
    // Four entries of the standard palette have blue 151, not 153.
    for (SInt32 i : {128, 134, 140, 146}) (**t).ctTable[i].rgb.blue = UInt16(151 * 257);
    return t;
  }
  if (id == 40) {
    CTabHandle t = NewTable(256, 40);
    if (!t) return nullptr;
    // Grey runs from white at index 0 to black at index 255.
    for (SInt32 i = 0; i < 256; ++i) SetEntry(t, i, UInt8(255 - i), UInt8(255 - i), UInt8(255 - i));
    return t;
  }
  if (id == 1) {
    CTabHandle t = NewTable(2, 1);
    if (!t) return nullptr;
    SetEntry(t, 0, 255, 255, 255);
    SetEntry(t, 1, 0, 0, 0);
    return t;
  }
  // Other ids have no table and give null, as does a failed allocation.
  return nullptr;
}

void DisposeCTable(CTabHandle table) { DisposeHandle(reinterpret_cast<Handle>(table)); }

// The call returns the current value and then increments it, so each call gives a different seed.
SInt32 GetCTSeed() { return gNextSeed++; }
