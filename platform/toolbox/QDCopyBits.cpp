/*
 * Copies pixels from one bitmap into another, scaling by nearest pixel, for CopyBits, CopyMask and
 * CopyDeepMask. All three call one Copy routine and differ only in mask kind, mode and region.
 * Copy first clips the destination rectangle to the destination pixels. When the destination is
 * the current port's pixels, it also clips to that port's drawable area, and then to an optional
 * region. It then walks each clipped box row by row. Plain copies between pixels of the same kind
 * move raw values. Every other case goes through RGB colours, optional inversion, the mask and the
 * transfer mode.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/toolbox/QDInternal.h"

using namespace qdi;

namespace {

// A null rectangle, or one with zero or negative width or height, counts as empty, so Copy returns
// without drawing or reporting anything.
bool EmptyRectangle(const Rect* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

// Nearest-pixel map from destination offsets to source coordinates: offset i of n lands on source
// pixel first + floor(i × size / n), so an exact magnification repeats each pixel as a block.
std::vector<SInt32> NearestMap(SInt32 first, SInt32 size, SInt32 n) {
  // A negative n gives an empty map. Example: NearestMap(10, 2, 4) gives 10, 10, 11, 11, because i
  // × 2 / 4 is 0, 0, 1, 1; the 64-bit product keeps large sizes from overflowing.
  std::vector<SInt32> map(size_t(std::max(n, 0)));
  for (SInt32 i = 0; i < n; ++i) map[size_t(i)] = first + SInt32(SInt64(i) * size / n);
  return map;
}

// Weights of 30, 59 and 11 per hundred; pure white gives 25500 / 100 = 255 and black gives 0, so
// the midpoint 128 below splits a grey mask into set and clear.
inline UInt32 Luminance(RGB8 c) { return (UInt32(c.r) * 30 + UInt32(c.g) * 59 + UInt32(c.b) * 11) / 100; }
inline bool IsWhite(RGB8 c) { return c.r == 255 && c.g == 255 && c.b == 255; }
inline RGB8 Inverted(RGB8 c) { return {UInt8(255 - c.r), UInt8(255 - c.g), UInt8(255 - c.b)}; }

// None for CopyBits; Bit for CopyMask, where a set mask pixel takes the source; Deep for
// CopyDeepMask, where grey mask pixels blend source and destination.
enum class MaskKind { None, Bit, Deep };

void Copy(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
          const Rect* maskRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn, MaskKind maskKind) {
  if (!srcBits || !dstBits || EmptyRectangle(srcRect) || EmptyRectangle(dstRect)) return;
  if (maskKind != MaskKind::None && (!maskBits || EmptyRectangle(maskRect))) return;
  GrafPtr port = CurrentPort();
  // Left non-const so that s.base can be pointed at a snapshot when source and destination share
  // pixels.
  Surface s = SurfaceOf(srcBits);
  const Surface d = SurfaceOf(dstBits);
  // Without a mask, m stays a zero-sized surface and is never read, because every use is guarded
  // by maskKind.
  const Surface m = maskKind != MaskKind::None ? SurfaceOf(maskBits) : Surface{};
  if (!s.width || !s.height || !d.width || !d.height) return;
  // Copying within one pixel map (scrolling) reads the pixels as they were before the copy.
  std::vector<UInt8> before;
  if (s.base == d.base) {
    before.assign(s.base, s.base + s.rowBytes * s.height);
    // From here on the source reads come from the snapshot, which lives until Copy returns.
    s.base = before.data();
  }

  Region area;
  // The destination rectangle limited to the destination pixel map's bounds, in its local
  // coordinates.
  RegionFromRect(&area.pixels, std::max<SInt32>(dstRect->left, d.left), std::max<SInt32>(dstRect->top, d.top),
                 std::min<SInt32>(dstRect->right, d.left + d.width), std::min<SInt32>(dstRect->bottom, d.top + d.height));
  // Drawing into the current port's pixels obeys its clip and visible region.
  if (port && port->portPixMap && (**port->portPixMap).baseAddr == dstBits->baseAddr) {
    Region drawable;
    DrawableArea(port, &drawable.pixels);
    pixman_region32_intersect(&area.pixels, &area.pixels, &drawable.pixels);
  }
  if (maskRgn) pixman_region32_intersect(&area.pixels, &area.pixels, PixelsOf(maskRgn));
  if (!pixman_region32_not_empty(&area.pixels)) return;

  // The maps cover the whole destination rectangle and are indexed by offset from dstRect's
  // top-left. Each box lies inside that rectangle, so every index below stays in range.
  const SInt32 dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
  const std::vector<SInt32> sx = NearestMap(srcRect->left, srcRect->right - srcRect->left, dw);
  const std::vector<SInt32> sy = NearestMap(srcRect->top, srcRect->bottom - srcRect->top, dh);
  std::vector<SInt32> mx, my;
  if (maskKind != MaskKind::None) {
    mx = NearestMap(maskRect->left, maskRect->right - maskRect->left, dw);
    my = NearestMap(maskRect->top, maskRect->bottom - maskRect->top, dh);
  }

  // Modes other than the source modes (and ditherCopy, the same as srcCopy here) copy.
  const SInt16 op = (mode >= 0 && mode < 8) ? SInt16(mode & 3) : SInt16(0);
  const bool invertSource = mode >= 4 && mode < 8;
  // Raw values mean the same colour in both maps only at equal depth and when the pixels are
  // direct or the colour tables match (same pointer, or same seed and size).
  const bool sameKind = s.depth == d.depth && (s.depth >= 16 || s.table == d.table ||
                                               (s.table && d.table && s.table->ctSeed == d.table->ctSeed &&
                                                s.table->ctSize == d.table->ctSize));
  // Only a plain, unmasked, uninverted copy between pixels of the same kind may move raw values;
  // all other cases convert to colour.
  const bool rawCopy = op == 0 && !invertSource && sameKind && maskKind == MaskKind::None;
  // At the same width each column comes from the source's column at a fixed distance.
  const bool unscaledWidth = dw == srcRect->right - srcRect->left;
  const UInt32 invert = InvertMask(d.depth);
  ColorMatcher match(d);
  // The background colour used by bic mode; white when there is no current port.
  const RGB8 back = ToRGB8(port ? port->rgbBkColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF});

  int count = 0;
  const pixman_box32_t* boxes = pixman_region32_rectangles(&area.pixels, &count);
  for (int b = 0; b < count; ++b) {
    for (SInt32 y = boxes[b].y1; y < boxes[b].y2; ++y) {
      // A destination row whose source row falls outside the source pixels is skipped, and the
      // destination there keeps its pixels.
      const SInt32 srcY = sy[size_t(y - dstRect->top)] - s.top;
      if (srcY < 0 || srcY >= s.height) continue;
      const SInt32 dy = y - d.top;
      SInt32 maskY = 0;
      if (maskKind != MaskKind::None) {
        maskY = my[size_t(y - dstRect->top)] - m.top;
        // The mask gets the same treatment: rows beyond the mask's pixels are left undrawn.
        if (maskY < 0 || maskY >= m.height) continue;
      }
      // Fast path for 32-bit pixels: four bytes per pixel copied as they are.
      if (rawCopy && d.depth == 32) {
        const UInt8* srow = s.base + srcY * s.rowBytes;
        UInt8* drow = d.base + dy * d.rowBytes;
        if (unscaledWidth) {
          // Source column x - shift: the part of the box whose columns the source holds, in one piece.
          const SInt32 shift = dstRect->left - srcRect->left + s.left;
          // Clips the box to the columns whose source pixel exists, so memcpy never reads past the
          // source row.
          const SInt32 first = std::max<SInt32>(boxes[b].x1, shift), last = std::min<SInt32>(boxes[b].x2, shift + s.width);
          if (first < last) {
            std::memcpy(drow + (first - d.left) * 4, srow + (first - shift) * 4, size_t(last - first) * 4);
          }
          continue;
        }
        // Scaled width: each column is looked up in the nearest-pixel map.
        for (SInt32 x = boxes[b].x1; x < boxes[b].x2; ++x) {
          const SInt32 srcX = sx[size_t(x - dstRect->left)] - s.left;
          if (srcX < 0 || srcX >= s.width) continue;
          std::memcpy(drow + (x - d.left) * 4, srow + srcX * 4, 4);
        }
        continue;
      }
      for (SInt32 x = boxes[b].x1; x < boxes[b].x2; ++x) {
        const SInt32 srcX = sx[size_t(x - dstRect->left)] - s.left;
        if (srcX < 0 || srcX >= s.width) continue;
        const SInt32 dx = x - d.left;
        const UInt32 raw = ReadRaw(s, srcX, srcY);
        // Raw copies at depths other than 32 land here, one pixel at a time.
        if (rawCopy) {
          WriteRaw(d, dx, dy, raw);
          continue;
        }
        RGB8 colour = ColorOfRaw(s, raw);
        if (invertSource) colour = Inverted(colour);
        if (maskKind != MaskKind::None) {
          const SInt32 maskX = mx[size_t(x - dstRect->left)] - m.left;
          if (maskX < 0 || maskX >= m.width) continue;
          const UInt32 maskRaw = ReadRaw(m, maskX, maskY);
          const RGB8 maskColour = ColorOfRaw(m, maskRaw);
          // Bit masks, and deep masks in any mode but copy, act as on/off. A one-bit mask is set
          // where its bit is 1; a deeper mask is set where its luminance is below 128.
          if (maskKind == MaskKind::Bit || op != 0) {
            const bool set = m.depth == 1 ? maskRaw != 0 : Luminance(maskColour) < 128;
            if (!set) continue;
          } else {
            // Deep mask: black takes the source, white keeps the destination, greys blend.
            const RGB8 under = ColorOfRaw(d, ReadRaw(d, dx, dy));
            // w is the mask channel: 0 gives src, 255 gives dst. Example: src 0, dst 255, w 128
            // gives (0 + 32640 + 127) / 255 = 128; the +127 rounds to nearest.
            const auto mix = [](UInt8 src, UInt8 dst, UInt8 w) {
              return UInt8((UInt32(src) * (255 - w) + UInt32(dst) * w + 127) / 255);
            };
            colour = {mix(colour.r, under.r, maskColour.r), mix(colour.g, under.g, maskColour.g),
                      mix(colour.b, under.b, maskColour.b)};
          }
        }
        // Copy writes the colour. Or writes only non-white source pixels. Xor flips the
        // destination bits under non-white source pixels. Bic paints the background colour there.
        switch (op) {
          case 0: WriteRaw(d, dx, dy, match.RawOf(colour)); break;
          case 1:
            if (!IsWhite(colour)) WriteRaw(d, dx, dy, match.RawOf(colour));
            break;
          case 2:
            if (!IsWhite(colour)) WriteRaw(d, dx, dy, ReadRaw(d, dx, dy) ^ invert);
            break;
          default:
            if (!IsWhite(colour)) WriteRaw(d, dx, dy, match.RawOf(back));
            break;
        }
      }
    }
  }
}

}  // namespace

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn) {
  Copy(srcBits, nullptr, dstBits, srcRect, nullptr, dstRect, mode, maskRgn, MaskKind::None);
  GrafPtr port = CurrentPort();
  // The same current-port test as in Copy, so only copies drawn into the port's own pixels are
  // recorded, after they are drawn.
  if (port && port->portPixMap && dstBits && (**port->portPixMap).baseAddr == dstBits->baseAddr) {
    RecordCopyBits(srcBits, srcRect, dstRect, mode);
  }
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
  // CopyMask always copies plainly, with no clip region, and treats its mask as on/off.
  Copy(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr, MaskKind::Bit);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, SInt16 mode, RgnHandle maskRgn) {
  Copy(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, mode, maskRgn, MaskKind::Deep);
}
