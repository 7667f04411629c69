/*
 * Writes big-endian picture pieces into a buffer the caller supplies: a 52-byte header, a 70-byte
 * direct-bits opcode header and a 2-byte end. WriteImagePictureHead chains the first two and then
 * patches the size field, so the caller reserves ImagePictureSize bytes and appends the rows and
 * WriteEnd.
 */
#include "platform/toolbox/PictFormat.h"

namespace pict {

void PutRect(UInt8* p, const Rect& r) {
  Put16(p, UInt16(r.top));
  Put16(p + 2, UInt16(r.left));
  Put16(p + 4, UInt16(r.bottom));
  Put16(p + 6, UInt16(r.right));
}

Rect GetRect(const UInt8* p) {
  Rect r;
  // The SInt16 casts turn a stored 0xFFFF back into -1.
  r.top = SInt16(Get16(p));
  r.left = SInt16(Get16(p + 2));
  r.bottom = SInt16(Get16(p + 4));
  r.right = SInt16(Get16(p + 6));
  return r;
}

bool FitsDirectBits(const Rect& bounds) {
  // Differences are taken in 32 bits so extreme 16-bit edges cannot overflow; a rect from -32768
  // to 32767 has width 65535 and is rejected.
  const SInt32 w = SInt32(bounds.right) - bounds.left, h = SInt32(bounds.bottom) - bounds.top;
  return w >= 0 && h >= 0 && w <= kMaxDirectWidth;
}

UInt64 DirectBitsSize(const Rect& bounds) {
  const UInt64 w = UInt64(SInt64(bounds.right) - bounds.left), h = UInt64(SInt64(bounds.bottom) - bounds.top);
  // Example: 640 × 480 gives 70 + 1228800 = 1228870.
  return kDirectBitsBytes + 4 * w * h;
}

UInt64 ImagePictureSize(UInt32 width, UInt32 height) {
  // The fixed part is 52 + 70 + 2 = 124 bytes, so a 10 × 5 image needs 324.
  return kHeaderBytes + kDirectBitsBytes + 4 * UInt64(width) * height + kEndBytes;
}

void WriteHeader(UInt8* out, const Rect& frame, Fixed hRes, Fixed vRes) {
  Put16(out, 0);
  PutRect(out + 2, frame);
  Put16(out + 10, 0x0011);
  Put16(out + 12, 0x02FF);
  Put16(out + 14, 0x0C00);
  Put16(out + 16, 0xFFFE);
  Put16(out + 18, 0);
  Put32(out + 20, UInt32(hRes));
  Put32(out + 24, UInt32(vRes));
  PutRect(out + 28, frame);
  Put32(out + 36, 0);
  Put16(out + 40, 0x0001);
  Put16(out + 42, 10);
  // The clip rectangle ends at byte 52, which is kHeaderBytes.
  PutRect(out + 44, frame);
}

void WriteDirectBitsHeader(UInt8* out, const Rect& bounds, const Rect& srcRect, const Rect& dstRect, SInt16 mode) {
  const UInt32 rowBytes = 4 * UInt32(SInt32(bounds.right) - bounds.left);
  Put16(out, 0x009A);
  Put32(out + 2, 0x000000FF);
  // Only 14 bits hold the row bytes, hence kMaxDirectWidth; width 100 gives 400, stored as 0x8190.
  Put16(out + 6, (rowBytes & 0x3FFF) | 0x8000);
  PutRect(out + 8, bounds);
  Put16(out + 16, 0);       // pixel map version
  Put16(out + 18, 1);       // pack type: rows as they are
  Put32(out + 20, 0);       // pack size
  Put32(out + 24, UInt32(k72dpi));
  Put32(out + 28, UInt32(k72dpi));
  Put16(out + 32, 16);      // direct RGB
  Put16(out + 34, 32);      // pixel size
  Put16(out + 36, 3);       // components
  Put16(out + 38, 8);       // component size
  Put32(out + 40, 0);       // plane bytes
  Put32(out + 44, 0);       // colour table
  Put32(out + 48, 0);
  PutRect(out + 52, srcRect);
  PutRect(out + 60, dstRect);
  // The mode field ends at byte 70, which is kDirectBitsBytes.
  Put16(out + 68, UInt16(mode));
}

void WriteEnd(UInt8* out) { Put16(out, 0x00FF); }

// Example: a 70000-byte picture stores 4464.
void SetPictureSize(UInt8* picture, UInt64 totalBytes) { Put16(picture, UInt32(totalBytes & 0xFFFF)); }

void WriteImagePictureHead(UInt8* out, UInt32 width, UInt32 height) {
  Rect r;
  r.top = 0;
  r.left = 0;
  r.bottom = SInt16(height);
  r.right = SInt16(width);
  WriteHeader(out, r, k72dpi, k72dpi);
  WriteDirectBitsHeader(out + kHeaderBytes, r, r, r, 64);
  // This runs last so it overwrites the zero size that WriteHeader put at offset 0.
  SetPictureSize(out, ImagePictureSize(width, height));
}

}  // namespace pict
