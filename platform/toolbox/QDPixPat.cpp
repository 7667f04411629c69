/*
 * Builds pixel patterns from 'ppat' resources. GetPixPat copies the 8-byte one-bit pattern at
 * offset 20 of the record and keeps only that for type 0. For type 1, ReadColourPixels follows the
 * record's pixel-map, pixel-data and colour-table offsets, checking each before use, and expands
 * the indexed pixels into a handle of pad, R, G, B pixels. Any other type, or any failed check,
 * frees the new pattern and returns null.
 */
#include <cstring>

#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/ResourceFormat.h"

namespace {

// Big-endian reads bounded by the resource's size: every offset in the record is checked before
// it is followed.
class Reader {
 public:
  Reader(const UInt8* data, Size size) : mData(data), mSize(size) {}
  // U16, U32 and At read without checking, so Has must cover every offset first. It compares in 64
  // bits, so offsets taken from 32-bit fields cannot wrap.
  bool Has(SInt64 offset, SInt64 count) const { return offset >= 0 && count >= 0 && offset + count <= mSize; }
  UInt16 U16(SInt64 at) const { return UInt16((mData[at] << 8) | mData[at + 1]); }
  UInt32 U32(SInt64 at) const { return (UInt32(U16(at)) << 16) | U16(at + 2); }
  const UInt8* At(SInt64 at) const { return mData + at; }

 private:
  const UInt8* mData;
  Size mSize;
};

bool ReadColourPixels(const Reader& r, PixPat& out) {
  // Offsets of the pixel map and of the pixel data, counted from the record's start; GetPixPat has
  // checked the record's length before this runs.
  const SInt64 mapAt = r.U32(2), pixelsAt = r.U32(6);
  if (!r.Has(mapAt, SInt64(kPixPatPixMapSize))) return false;
  const SInt64 rowBytes = r.U16(mapAt + 4) & 0x3FFF;
  const SInt32 top = SInt16(r.U16(mapAt + 6)), left = SInt16(r.U16(mapAt + 8));
  const SInt32 bottom = SInt16(r.U16(mapAt + 10)), right = SInt16(r.U16(mapAt + 12));
  const SInt32 width = right - left, height = bottom - top;
  const SInt32 depth = r.U16(mapAt + 32);
  const SInt64 tableAt = r.U32(mapAt + 42);
  if (width <= 0 || height <= 0 || width > kPixPatMaxSide || height > kPixPatMaxSide) return false;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;
  // rowBytes must hold width pixels of depth bits, so each row[bit/8] below stays inside the rows
  // that Has checked.
  if (rowBytes * 8 < SInt64(width) * depth || !r.Has(pixelsAt, rowBytes * height) || !r.Has(tableAt, 8)) return false;
  // The table's count field is entries minus one. Each entry is 8 bytes, and its position in the
  // table is the index; the entry's own value field is not used.
  const SInt64 entries = SInt64(r.U16(tableAt + 6)) + 1;
  if (entries > 256 || !r.Has(tableAt + 8, entries * 8)) return false;

  // The handle is cleared, so pad bytes are zero and pixels whose index lies past the table stay
  // black.
  Handle pixels = NewHandleClear(Size(width) * height * 4);
  if (!pixels) return false;
  auto* outPixels = reinterpret_cast<UInt8*>(*pixels);
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* row = r.At(pixelsAt + y * rowBytes);
    for (SInt32 x = 0; x < width; ++x) {
      const SInt64 bit = SInt64(x) * depth;
      // Pixels run from the high bits of each byte: depth 4 and x 3 give bit 12, byte 1, shift
      // 8-4-4 = 0, so the low nibble of the second byte.
      const UInt32 index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      UInt8* p = outPixels + (SInt64(y) * width + x) * 4;
      // An index past the table shows black.
      if (index < entries) {
        const SInt64 e = tableAt + 8 + SInt64(index) * 8;
        // Only the high byte of each 16-bit component is kept.
        p[1] = UInt8(r.U16(e + 2) >> 8);
        p[2] = UInt8(r.U16(e + 4) >> 8);
        p[3] = UInt8(r.U16(e + 6) >> 8);
      }
    }
  }
  out.patType = 1;
  out.patWidth = SInt16(width);
  out.patHeight = SInt16(height);
  out.patData = pixels;
  return true;
}

}  // namespace

PixPatHandle GetPixPat(SInt16 patID) {
  Handle resource = GetResource(FourCC("ppat"), patID);
  if (!resource) return nullptr;
  const Reader r(reinterpret_cast<const UInt8*>(*resource), GetHandleSize(resource));
  if (!r.Has(0, SInt64(kPixPatRecordSize))) return nullptr;
  PixPatHandle pat = NewPixPat();
  if (!pat) return nullptr;
  std::memcpy((**pat).pat1Data.pat, r.At(20), 8);
  const UInt16 type = r.U16(0);
  // Type 0 is the one-bit pattern alone.
  if (type == 0) return pat;
  if (type != 1 || !ReadColourPixels(r, **pat)) {
    DisposePixPat(pat);
    return nullptr;
  }
  return pat;
}
