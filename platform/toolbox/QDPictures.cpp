/*
 * Plays and records version 2 pictures. DrawPicture hands the handle's bytes to a Player, which
 * reads them through a bounds-checked Reader and keeps a clip region mapped from the picture frame
 * to the destination rectangle. For each pixel opcode the Player decodes the rows into a 32-bit
 * SourceWorld offscreen and CopyBits it into the current port through the clip and the optional
 * mask. Any overrun or inconsistent field throws Lie, which DrawPicture turns into paramErr,
 * leaving what was already drawn. Recording uses one global Recording set by OpenCPicture:
 * RecordCopyBits appends one DirectBitsRect per qualifying copy, and ClosePicture appends the end,
 * fills in the size and copies the bytes into the handle.
 */
#include "platform/toolbox/QDPictures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/QDInternal.h"

using namespace qdi;

namespace {

// A source bitmap of a picture never becomes more than this many pixels: pictures from outside
// must not be able to ask for gigabytes with a few header bytes.
constexpr SInt64 kMaxSourcePixels = SInt64(1) << 25;
// Rectangles a region may expand to while it is read, and the row points it may walk in all:
// a few bytes of rows must not cost minutes.
constexpr size_t kMaxRegionBoxes = size_t(1) << 16;
// Per row, the work count adds the points held plus the points read plus one, so many rows with
// long lists reach this limit even when they produce few boxes.
constexpr size_t kMaxRegionWork = size_t(1) << 22;

// Thrown inside playback when the data lies or ends; playback stops there.
struct Lie {};

// Sequential big-endian reader over one byte range. Every read calls Need first, so a read past
// the end throws Lie instead of touching memory beyond size. mPos never passes mSize, so Remaining
// cannot wrap.
class Reader {
 public:
  Reader(const UInt8* data, size_t size) : mData(data), mSize(size) {}
  size_t Remaining() const { return mSize - mPos; }
  size_t Position() const { return mPos; }
  void Need(size_t n) const {
    if (n > Remaining()) throw Lie{};
  }
  UInt8 U8() {
    Need(1);
    return mData[mPos++];
  }
  UInt16 U16() {
    Need(2);
    const UInt16 v = pict::Get16(mData + mPos);
    mPos += 2;
    return v;
  }
  UInt32 U32() {
    Need(4);
    const UInt32 v = pict::Get32(mData + mPos);
    mPos += 4;
    return v;
  }
  Rect ReadRect() {
    Need(8);
    const Rect r = pict::GetRect(mData + mPos);
    mPos += 8;
    return r;
  }
  // Returns a pointer into the caller's data itself, so the pointer is valid only as long as that
  // buffer is.
  const UInt8* Take(size_t n) {
    Need(n);
    const UInt8* p = mData + mPos;
    mPos += n;
    return p;
  }
  void Skip(size_t n) { Take(n); }
  // Version 2 opcodes start on even offsets, so an opcode with a one-byte operand is followed by a
  // pad byte that this skips.
  void AlignEven() {
    if (mPos & 1) Skip(1);
  }

 private:
  const UInt8* mData;
  size_t mSize;
  size_t mPos = 0;
};

struct Box {
  SInt32 left, top, right, bottom;
};

// Pixel boxes of a stored region: the bounding box alone for a rectangle, otherwise the inversion
// points, row by row (each row lists x values where the set changes relative to the row above).
std::vector<Box> ReadRegion(Reader& in) {
  // The stored size counts its own two bytes and the eight of the bounding box, so 10 means a
  // plain rectangle and anything smaller cannot be a region.
  const UInt16 size = in.U16();
  if (size < 10) throw Lie{};
  const Rect bbox = in.ReadRect();
  std::vector<Box> boxes;
  if (size == 10) {
    if (bbox.right > bbox.left && bbox.bottom > bbox.top) boxes.push_back({bbox.left, bbox.top, bbox.right, bbox.bottom});
    return boxes;
  }
  // The body gets its own Reader, so the row lists can never run past the size the region
  // declared.
  Reader body(in.Take(size - 10u), size - 10u);
  std::vector<SInt32> state, toggles, merged;
  SInt32 bandTop = 0;
  size_t work = 0;
  for (;;) {
    const SInt16 y = SInt16(body.U16());
    if (y == 0x7FFF) break;
    // Before the row at y changes anything, the spans held since bandTop fill the band from
    // bandTop to y. Example: at y 0 the points 0 and 10 open a span; at y 5 the same points close
    // it, emitting box (0,0,10,5) and leaving state empty.
    if (!state.empty()) {
      // Rows must come in nondecreasing y; a repeated y emits no boxes.
      if (y < bandTop) throw Lie{};
      for (size_t i = 0; i + 1 < state.size(); i += 2) {
        if (boxes.size() >= kMaxRegionBoxes) throw Lie{};
        if (y > bandTop) boxes.push_back({state[i], bandTop, state[i + 1], y});
      }
    }
    toggles.clear();
    for (;;) {
      const SInt16 x = SInt16(body.U16());
      if (x == 0x7FFF) break;
      toggles.push_back(x);
    }
    // Points toggle span edges in pairs; an odd count would leave a span half open.
    if (toggles.size() & 1) throw Lie{};
    work += state.size() + toggles.size() + 1;
    if (work > kMaxRegionWork) throw Lie{};
    std::sort(toggles.begin(), toggles.end());
    // The new row is the old one with every listed point toggled: equal points cancel.
    merged.clear();
    std::merge(state.begin(), state.end(), toggles.begin(), toggles.end(), std::back_inserter(merged));
    // state stays sorted because it is built from the sorted merge, which std::merge requires of
    // both inputs.
    state.clear();
    for (size_t i = 0; i < merged.size(); ++i) {
      if (i + 1 < merged.size() && merged[i] == merged[i + 1]) {
        ++i;
        continue;
      }
      state.push_back(merged[i]);
    }
    bandTop = y;
  }
  // A region must end with every span closed; anything left in state means the last row never
  // closed it.
  if (!state.empty()) throw Lie{};
  return boxes;
}

// Maps picture coordinates to the destination rectangle.
struct Mapping {
  Rect frame;
  Rect dst;
  // Scales x from the frame to dst in 64 bits with a floor: frame 0..100 to dst 0..50 sends 33 to
  // 16 and -1 to -1. Play rejects an empty frame before any mapping, so fw is never zero.
  SInt32 MapX(SInt32 x) const {
    const SInt64 fw = SInt64(frame.right) - frame.left, dw = SInt64(dst.right) - dst.left;
    return Clamp(dst.left + FloorDiv((SInt64(x) - frame.left) * dw, fw));
  }
  SInt32 MapY(SInt32 y) const {
    const SInt64 fh = SInt64(frame.bottom) - frame.top, dh = SInt64(dst.bottom) - dst.top;
    return Clamp(dst.top + FloorDiv((SInt64(y) - frame.top) * dh, fh));
  }
  Box Map(const Box& b) const { return {MapX(b.left), MapY(b.top), MapX(b.right), MapY(b.bottom)}; }
  // Rounds toward negative infinity for a positive divisor: -1 over 2 gives -1, not 0.
  static SInt64 FloorDiv(SInt64 a, SInt64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  // Keeping results within ±32767 lets Draw turn mapped boxes into SInt16 rectangles without
  // wrapping.
  static SInt32 Clamp(SInt64 v) { return SInt32(std::clamp<SInt64>(v, -32767, 32767)); }
};

// Replaces rgn with the union of the mapped boxes. Boxes that scale to nothing are dropped, and an
// empty list gives an empty region; pixman merges overlapping boxes, so the list need not be
// disjoint.
void SetRegion(RgnHandle rgn, const std::vector<Box>& boxes, const Mapping& map) {
  std::vector<pixman_box32_t> mapped;
  mapped.reserve(boxes.size());
  for (const Box& b : boxes) {
    const Box m = map.Map(b);
    if (m.right > m.left && m.bottom > m.top) mapped.push_back({m.left, m.top, m.right, m.bottom});
  }
  Region built;
  pixman_region32_fini(&built.pixels);
  pixman_region32_init_rects(&built.pixels, mapped.data(), int(mapped.size()));
  pixman_region32_copy(PixelsOf(rgn), &built.pixels);
  SyncHeader(rgn);
}

// Unpacks one PackBits row of unit-byte units (1 or 2) into exactly out.size() bytes.
void UnpackBits(const UInt8* src, size_t count, std::vector<UInt8>& out, size_t unit) {
  // A flag below 128 copies flag+1 units as they are; above 128 it repeats the next unit 257-flag
  // times (0xFE gives 3); 128 does nothing. A run that would overflow out, or a row that ends
  // short, throws.
  Reader in(src, count);
  size_t pos = 0;
  while (in.Remaining() > 0) {
    const UInt8 flag = in.U8();
    if (flag < 128) {
      const size_t n = (size_t(flag) + 1) * unit;
      if (pos + n > out.size()) throw Lie{};
      std::memcpy(out.data() + pos, in.Take(n), n);
      pos += n;
    } else if (flag > 128) {
      const size_t repeats = 257 - size_t(flag);
      const UInt8* value = in.Take(unit);
      if (pos + repeats * unit > out.size()) throw Lie{};
      for (size_t i = 0; i < repeats; ++i, pos += unit) std::memcpy(out.data() + pos, value, unit);
    }
  }
  if (pos != out.size()) throw Lie{};
}

// The next row of pixel data: raw when rows are short or unpacked, otherwise a byte count
// (two bytes when rows are longer than 250) and PackBits data.
void ReadRow(Reader& in, UInt32 rowBytes, bool packed, size_t unit, std::vector<UInt8>& row) {
  // Rows under 8 bytes are stored unpacked even in packed opcodes. Unpacked rows take row.size()
  // bytes, which can differ from rowBytes for pad-less rows.
  if (!packed || rowBytes < 8) {
    const UInt8* p = in.Take(row.size());
    std::memcpy(row.data(), p, row.size());
    return;
  }
  // The count is two bytes when rows are longer than 250: rowBytes 300 takes a U16, rowBytes 200 a
  // U8.
  const size_t count = rowBytes > 250 ? in.U16() : in.U8();
  UnpackBits(in.Take(count), count, row, unit);
}

struct Source {
  Rect bounds{};
  SInt32 width = 0, height = 0;
};

// A 32-bit offscreen of the source's bounds, freed with the object.
class SourceWorld {
 public:
  // A failed allocation surfaces as Lie, so DrawPicture reports it as paramErr.
  explicit SourceWorld(const Rect& bounds) {
    if (NewGWorld(&mWorld, 32, &bounds, nullptr, nullptr, 0) != noErr) throw Lie{};
  }
  ~SourceWorld() { DisposeGWorld(mWorld); }
  SourceWorld(const SourceWorld&) = delete;
  SourceWorld& operator=(const SourceWorld&) = delete;
  // Row y counted from the offscreen's top, laid out as pad, R, G, B per pixel.
  UInt8* Row(SInt32 y) const {
    const PixMapHandle pm = GetGWorldPixMap(mWorld);
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + SInt64(y) * GetPixRowBytes(pm);
  }
  const BitMap* Bits() const { return *GetGWorldPixMap(mWorld); }

 private:
  GWorldPtr mWorld = nullptr;
};

// Rejects empty bounds, sources over kMaxSourcePixels, and rows that cannot hold width pixels of
// bitsPerPixel bits: 100 pixels of 8 bits need rowBytes of at least 100. The per-pixel reads in
// IndexedBits and DirectBits stay inside each row because of that last check.
Source CheckBounds(const Rect& bounds, UInt32 rowBytes, SInt32 bitsPerPixel) {
  Source s;
  s.bounds = bounds;
  s.width = SInt32(bounds.right) - bounds.left;
  s.height = SInt32(bounds.bottom) - bounds.top;
  if (s.width <= 0 || s.height <= 0) throw Lie{};
  if (SInt64(s.width) * s.height > kMaxSourcePixels) throw Lie{};
  if (SInt64(s.width) * bitsPerPixel > SInt64(rowBytes) * 8) throw Lie{};
  return s;
}

// Widens a 5-bit component by repeating its top bits: 31 gives 255, 16 gives 132.
inline UInt8 Expand5(UInt32 c) { return UInt8((c << 3) | (c >> 2)); }

// Holds the reader, the frame-to-destination mapping and the current clip region, which it owns
// and frees in its destructor.
class Player {
 public:
  Player(const UInt8* data, size_t size, const Rect& dst) : mIn(data, size) { mMap.dst = dst; }
  ~Player() {
    if (mClip) DisposeRgn(mClip);
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void Play() {
    // Skips the 2-byte size. The frame follows, then 0x0011 and 0x02FF must mark version 2 data;
    // anything else is rejected.
    mIn.Skip(2);
    mMap.frame = mIn.ReadRect();
    if (mMap.frame.right <= mMap.frame.left || mMap.frame.bottom <= mMap.frame.top) throw Lie{};
    if (mIn.U16() != 0x0011 || mIn.U16() != 0x02FF) throw Lie{};
    mClip = NewRgn();
    if (!mClip) throw Lie{};
    // Until a clip opcode replaces it, the clip is the whole frame mapped onto dst.
    SetRegion(mClip, {{mMap.frame.left, mMap.frame.top, mMap.frame.right, mMap.frame.bottom}}, mMap);
    for (;;) {
      mIn.AlignEven();
      const UInt16 op = mIn.U16();
      if (op == 0x00FF) return;
      Opcode(op);
    }
  }

 private:
  // Fixed-size operands are skipped by their length. Any opcode not listed throws, since its
  // length cannot be known.
  void Opcode(UInt16 op) {
    switch (op) {
      case 0x0000: case 0x001E: return;
      case 0x0C00: mIn.Skip(24); return;
      case 0x0001: SetRegion(mClip, ReadRegion(mIn), mMap); return;
      case 0x00A0: mIn.Skip(2); return;
      case 0x00A1: {
        mIn.Skip(2);
        // A 2-byte kind, then a length and that many bytes.
        mIn.Skip(mIn.U16());
        return;
      }
      // Pen, text and colour state: nothing here draws with it.
      case 0x0004: mIn.Skip(1); return;
      case 0x0003: case 0x0005: case 0x0008: case 0x000D: case 0x0015: case 0x0016: mIn.Skip(2); return;
      case 0x0006: case 0x0007: case 0x000B: case 0x000C: case 0x000E: case 0x000F: mIn.Skip(4); return;
      case 0x001A: case 0x001B: case 0x001D: case 0x001F: mIn.Skip(6); return;
      case 0x0002: case 0x0009: case 0x000A: case 0x0010: mIn.Skip(8); return;
      // Odd opcodes carry a mask region; 0x0098 and 0x0099 have packed rows.
      case 0x0090: case 0x0091: case 0x0098: case 0x0099: IndexedBits(op & 1, op >= 0x0098); return;
      case 0x009A: case 0x009B: DirectBits(op & 1); return;
      default: throw Lie{};
    }
  }

  // Rectangles, mode and optional mask that follow a pixel map, then the copy itself.
  struct CopySpec {
    Rect srcRect, dstRect;
    SInt16 mode;
    std::vector<Box> mask;
    bool hasMask;
  };
  // Fields are read in the order they follow the pixel map and its table: source rect, destination
  // rect, mode, then the mask region when the opcode has one.
  CopySpec ReadCopy(bool withMask) {
    CopySpec c;
    c.srcRect = mIn.ReadRect();
    c.dstRect = mIn.ReadRect();
    c.mode = SInt16(mIn.U16());
    c.hasMask = withMask;
    if (withMask) c.mask = ReadRegion(mIn);
    return c;
  }

  // The drawn area is the clip intersected with the mapped mask. srcRect stays in the source's own
  // coordinates while dstRect is mapped. Without a port pixel map nothing is drawn, though the
  // data has already been read.
  void Draw(const SourceWorld& world, const CopySpec& c) {
    GrafPtr port = CurrentPort();
    if (!port || !port->portPixMap) return;
    RgnHandle area = NewRgn();
    if (!area) throw Lie{};
    CopyRgn(mClip, area);
    if (c.hasMask) {
      RgnHandle mask = NewRgn();
      if (!mask) {
        DisposeRgn(area);
        throw Lie{};
      }
      SetRegion(mask, c.mask, mMap);
      SectRgn(area, mask, area);
      DisposeRgn(mask);
    }
    const Box d = mMap.Map({c.dstRect.left, c.dstRect.top, c.dstRect.right, c.dstRect.bottom});
    Rect dst;
    SetRect(&dst, SInt16(d.left), SInt16(d.top), SInt16(d.right), SInt16(d.bottom));
    // Transfer modes of the picture other than the copies are played as copies.
    const SInt16 mode = (c.mode >= 0 && c.mode < 8) ? c.mode : SInt16(srcCopy);
    CopyBits(world.Bits(), *port->portPixMap, &c.srcRect, &dst, mode, area);
    DisposeRgn(area);
  }

  void IndexedBits(bool withMask, bool packed) {
    // The top bit marks a pixel map; a pixel map keeps 14 bits of row bytes, a bitmap 15.
    const UInt16 rowField = mIn.U16();
    const bool isPixMap = rowField & 0x8000;
    const UInt32 rowBytes = rowField & (isPixMap ? 0x3FFF : 0x7FFF);
    const Rect bounds = mIn.ReadRect();
    SInt32 pixelSize = 1;
    // 1 bit without a table: set bits black.
    std::vector<UInt32> lut(256, 0x000000);
    lut[0] = 0xFFFFFF;
    if (isPixMap) {
      // The pixel-map fields before the pixel size, and those after it up to the table, are not
      // used here.
      mIn.Skip(2 + 2 + 4 + 4 + 4 + 2);
      pixelSize = mIn.U16();
      mIn.Skip(2 + 2 + 4 + 4 + 4);
      if (pixelSize != 1 && pixelSize != 2 && pixelSize != 4 && pixelSize != 8) throw Lie{};
      mIn.Skip(4);
      const UInt16 flags = mIn.U16();
      const SInt16 ctSize = SInt16(mIn.U16());
      // ctSize is the entry count minus one, so -1 is an empty table and 255 fills every index a
      // byte can hold.
      if (ctSize < -1 || ctSize > 255) throw Lie{};
      // With a table, indices it does not list are black.
      std::fill(lut.begin(), lut.end(), 0);
      for (SInt32 i = 0; i <= ctSize; ++i) {
        const UInt16 value = mIn.U16();
        const UInt16 r = mIn.U16(), g = mIn.U16(), b = mIn.U16();
        // With flag bit 0x8000 entries fill slots in order; otherwise the low byte of each entry's
        // own value picks its slot.
        const UInt32 index = (flags & 0x8000) ? UInt32(i) : UInt32(value & 0xFF);
        // Only the high byte of each 16-bit component is kept: 0xFF80 gives 0xFF.
        lut[index] = (UInt32(r >> 8) << 16) | (UInt32(g >> 8) << 8) | UInt32(b >> 8);
      }
    }
    const Source s = CheckBounds(bounds, rowBytes, pixelSize);
    const CopySpec copy = ReadCopy(withMask);
    // All rows are read and unpacked before the offscreen is made, so data that ends early throws
    // before any offscreen exists.
    std::vector<UInt8> rows(size_t(rowBytes) * size_t(s.height));
    std::vector<UInt8> row(rowBytes);
    for (SInt32 y = 0; y < s.height; ++y) {
      ReadRow(mIn, rowBytes, packed, 1, row);
      std::memcpy(rows.data() + size_t(y) * rowBytes, row.data(), rowBytes);
    }
    SourceWorld world(bounds);
    const UInt32 mask = (1u << pixelSize) - 1;
    for (SInt32 y = 0; y < s.height; ++y) {
      const UInt8* in = rows.data() + size_t(y) * rowBytes;
      UInt8* out = world.Row(y);
      for (SInt32 x = 0; x < s.width; ++x) {
        const SInt64 bit = SInt64(x) * pixelSize;
        // Pixels run from the high bits of each byte: pixelSize 2 and x 5 give bit 10, byte 1 and
        // shift 8-2-2 = 4, so the value is bits 5..4 of the second byte.
        const UInt32 v = (in[bit >> 3] >> (8 - pixelSize - (bit & 7))) & mask;
        const UInt32 rgb = lut[v];
        out[x * 4] = 0;
        out[x * 4 + 1] = UInt8(rgb >> 16);
        out[x * 4 + 2] = UInt8(rgb >> 8);
        out[x * 4 + 3] = UInt8(rgb);
      }
    }
    Draw(world, copy);
  }

  void DirectBits(bool withMask) {
    // Skips the base-address field; only 14 bits of the row-bytes field are row bytes.
    mIn.Skip(4);
    const UInt32 rowBytes = mIn.U16() & 0x3FFF;
    const Rect bounds = mIn.ReadRect();
    mIn.Skip(2);
    SInt16 packType = SInt16(mIn.U16());
    mIn.Skip(4 + 4 + 4 + 2);
    const SInt32 pixelSize = mIn.U16();
    const SInt32 cmpCount = mIn.U16();
    mIn.Skip(2 + 4 + 4 + 4);
    if (pixelSize != 16 && pixelSize != 32) throw Lie{};
    if (pixelSize == 32 && cmpCount != 3 && cmpCount != 4) throw Lie{};
    // Pack type 0 means the depth's default. Rows under 8 bytes are read unpacked whatever the
    // field says.
    if (packType == 0) packType = pixelSize == 32 ? 4 : 3;
    if (rowBytes < 8) packType = 1;
    const bool valid = packType == 1 || (pixelSize == 32 && (packType == 2 || packType == 4)) ||
                       (pixelSize == 16 && packType == 3);
    if (!valid) throw Lie{};
    // Bits per pixel as stored: 24 for pad-less rows, 8 per component for component planes.
    const Source s = CheckBounds(bounds, rowBytes, packType == 2 ? 24 : packType == 4 ? 8 * cmpCount : pixelSize);
    const CopySpec copy = ReadCopy(withMask);

    // Each row as stored: rowBytes raw, 3 bytes a pixel, component planes, or 16-bit words.
    size_t stored = rowBytes;
    if (packType == 2) stored = size_t(s.width) * 3;
    if (packType == 4) stored = size_t(s.width) * size_t(cmpCount);
    std::vector<UInt8> rows(stored * size_t(s.height));
    std::vector<UInt8> row(stored);
    for (SInt32 y = 0; y < s.height; ++y) {
      // Only types 3 and 4 use PackBits; 16-bit runs repeat 2-byte units.
      ReadRow(mIn, rowBytes, packType == 3 || packType == 4, packType == 3 ? 2 : 1, row);
      std::memcpy(rows.data() + size_t(y) * stored, row.data(), stored);
    }
    SourceWorld world(bounds);
    const size_t w = size_t(s.width);
    for (SInt32 y = 0; y < s.height; ++y) {
      const UInt8* in = rows.data() + size_t(y) * stored;
      UInt8* out = world.Row(y);
      for (size_t x = 0; x < w; ++x) {
        UInt8 r, g, b;
        if (pixelSize == 16) {
          const UInt32 p = pict::Get16(in + x * 2);
          // Each 16-bit pixel holds 5 bits each of red, green and blue below one unused top bit.
          r = Expand5((p >> 10) & 31), g = Expand5((p >> 5) & 31), b = Expand5(p & 31);
        } else if (packType == 1) {
          r = in[x * 4 + 1], g = in[x * 4 + 2], b = in[x * 4 + 3];
        } else if (packType == 2) {
          r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
        } else {
          // Planes follow one another in the row. With four components the first plane is skipped:
          // for width 10, red is bytes 10..19, green 20..29, blue 30..39.
          const size_t first = cmpCount == 4 ? w : 0;
          r = in[first + x], g = in[first + w + x], b = in[first + 2 * w + x];
        }
        out[x * 4] = 0;
        out[x * 4 + 1] = r;
        out[x * 4 + 2] = g;
        out[x * 4 + 3] = b;
      }
    }
    Draw(world, copy);
  }

  Reader mIn;
  Mapping mMap{};
  RgnHandle mClip = nullptr;
};

// --- recording ---

struct Recording {
  // bytes holds the whole picture until ClosePicture copies it into picture's handle. failed stops
  // further recording and makes ClosePicture report memFullErr.
  GrafPtr port = nullptr;
  PicHandle picture = nullptr;
  std::vector<UInt8> bytes;
  bool failed = false;
};

// At most one recording is open at a time; OpenCPicture refuses a second.
Recording* gRecording = nullptr;

}  // namespace

namespace qdi {

// Records a copy only while a recording is open, has not failed and the current port is the
// recording port. An empty source rect is ignored; one too large for a DirectBitsRect fails the
// whole recording.
void RecordCopyBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode) {
  Recording* rec = gRecording;
  if (!rec || rec->failed || CurrentPort() != rec->port || !srcBits || !srcRect || !dstRect) return;
  if (srcRect->right <= srcRect->left || srcRect->bottom <= srcRect->top) return;
  if (!pict::FitsDirectBits(*srcRect)) {
    rec->failed = true;
    return;
  }
  const Surface s = SurfaceOf(srcBits);
  const size_t at = rec->bytes.size();
  try {
    rec->bytes.resize(at + size_t(pict::DirectBitsSize(*srcRect)));
  } catch (const std::bad_alloc&) {
    rec->failed = true;
    return;
  }
  pict::WriteDirectBitsHeader(rec->bytes.data() + at, *srcRect, *srcRect, *dstRect, mode);
  UInt8* out = rec->bytes.data() + at + pict::kDirectBitsBytes;
  // Source pixels outside the surface, or from a surface without pixels, are recorded as white.
  for (SInt32 y = srcRect->top; y < srcRect->bottom; ++y) {
    for (SInt32 x = srcRect->left; x < srcRect->right; ++x, out += 4) {
      const SInt32 sx = x - s.left, sy = y - s.top;
      RGB8 c{255, 255, 255};
      if (s.base && sx >= 0 && sy >= 0 && sx < s.width && sy < s.height) c = ColorOfRaw(s, ReadRaw(s, sx, sy));
      out[0] = 0, out[1] = c.r, out[2] = c.g, out[3] = c.b;
    }
  }
}

}  // namespace qdi

// The frame follows the 2-byte size, so at least 10 bytes are needed.
Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds) {
  if (!bounds) return bounds;
  *bounds = Rect{0, 0, 0, 0};
  Handle h = reinterpret_cast<Handle>(picture);
  if (h && *h && GetHandleSize(h) >= 10) *bounds = pict::GetRect(reinterpret_cast<const UInt8*>(*h) + 2);
  return bounds;
}

void DrawPicture(PicHandle picture, const Rect* dstRect) {
  Handle h = reinterpret_cast<Handle>(picture);
  if (!h || !*h || !dstRect) {
    SetQDError(paramErr);
    return;
  }
  const Size size = GetHandleSize(h);
  // A negative handle size counts as empty, so the first read throws.
  Player player(reinterpret_cast<const UInt8*>(*h), size_t(std::max<Size>(size, 0)), *dstRect);
  // Playback stops wherever an exception occurs; the Player's destructor frees the clip on every
  // path.
  try {
    player.Play();
    SetQDError(noErr);
  } catch (const Lie&) {
    SetQDError(paramErr);
  } catch (const std::bad_alloc&) {
    SetQDError(memFullErr);
  }
}

void KillPicture(PicHandle picture) { DisposeHandle(reinterpret_cast<Handle>(picture)); }

PicHandle GetPicture(SInt16 pictureID) {
  Handle resource = GetResource(FourCC("PICT"), pictureID);
  if (!resource) return nullptr;
  // The caller frees what it gets with KillPicture, so it gets a copy of its own.
  Handle copy = resource;
  if (HandToHand(&copy) != noErr) return nullptr;
  return reinterpret_cast<PicHandle>(copy);
}

PicHandle OpenCPicture(const OpenCPicParams* params) {
  if (!params || gRecording || !CurrentPort()) {
    SetQDError(paramErr);
    return nullptr;
  }
  // The handle gets only the header's size here; bytes grows in memory and ClosePicture resizes
  // the handle once. Only srcRect, hRes and vRes of params are used.
  Handle h = NewHandle(pict::kHeaderBytes);
  auto* rec = new (std::nothrow) Recording;
  if (!h || !rec) {
    DisposeHandle(h);
    delete rec;
    SetQDError(memFullErr);
    return nullptr;
  }
  rec->port = CurrentPort();
  rec->picture = reinterpret_cast<PicHandle>(h);
  try {
    rec->bytes.resize(pict::kHeaderBytes);
  } catch (const std::bad_alloc&) {
    DisposeHandle(h);
    delete rec;
    SetQDError(memFullErr);
    return nullptr;
  }
  pict::WriteHeader(rec->bytes.data(), params->srcRect, params->hRes, params->vRes);
  // Set only after every step succeeded, so a failed open leaves no recording.
  gRecording = rec;
  SetQDError(noErr);
  return rec->picture;
}

void ClosePicture() {
  Recording* rec = gRecording;
  if (!rec) return;
  // Cleared first, so later copies are not recorded and a new OpenCPicture can start even if this
  // close fails.
  gRecording = nullptr;
  OSErr err = rec->failed ? memFullErr : noErr;
  if (!rec->failed) {
    try {
      const size_t at = rec->bytes.size();
      rec->bytes.resize(at + pict::kEndBytes);
      pict::WriteEnd(rec->bytes.data() + at);
      // The header's size field is written only now, once the total length is known.
      pict::SetPictureSize(rec->bytes.data(), rec->bytes.size());
    } catch (const std::bad_alloc&) {
      err = memFullErr;
    }
  }
  Handle h = reinterpret_cast<Handle>(rec->picture);
  // On any error the handle is neither resized nor written.
  if (err == noErr) {
    SetHandleSize(h, Size(rec->bytes.size()));
    err = MemError();
    if (err == noErr) std::memcpy(*h, rec->bytes.data(), rec->bytes.size());
  }
  delete rec;
  SetQDError(err);
}
