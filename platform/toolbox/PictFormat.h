#pragma once
// Byte layout of the version 2 pictures this program writes: a header (size, frame, version,
// extended header at the given resolution, a rectangular clip), any number of unpacked 32-bit
// DirectBitsRect copies, and the end opcode. Every field is big-endian, as in PICT files, so the
// bytes can go to the scrap or a file unchanged. The recorder, the resource compiler and the image
// writer all build pictures from these pieces.

#include <cstddef>
#include <cstdint>

#include "platform/toolbox/MacTypes.h"

namespace pict {

inline constexpr Fixed k72dpi = 0x00480000;
// Size, frame, version, header and clip region.
inline constexpr size_t kHeaderBytes = 52;
// One DirectBitsRect opcode up to its pixel rows (opcode, pixel map, rectangles, mode).
inline constexpr size_t kDirectBitsBytes = 70;
inline constexpr size_t kEndBytes = 2;
// The row-bytes field keeps 4 × width in its low 14 bits; rectangle fields are signed 16 bits.
inline constexpr SInt32 kMaxDirectWidth = 0x3FFF / 4;

inline void Put16(UInt8* p, UInt32 v) {
  p[0] = UInt8(v >> 8);
  p[1] = UInt8(v);
}
inline void Put32(UInt8* p, UInt32 v) {
  Put16(p, v >> 16);
  Put16(p + 2, v);
}
inline UInt16 Get16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }
inline UInt32 Get32(const UInt8* p) { return (UInt32(Get16(p)) << 16) | Get16(p + 2); }
// top, left, bottom, right
void PutRect(UInt8* p, const Rect& r);
Rect GetRect(const UInt8* p);

// Whether a copy of bounds fits the direct-bits opcode (width within kMaxDirectWidth).
bool FitsDirectBits(const Rect& bounds);
// Bytes of a DirectBitsRect of bounds, pixel rows included (4 × width × height + kDirectBitsBytes).
UInt64 DirectBitsSize(const Rect& bounds);
// Bytes of a whole picture holding one copy of a width × height image: 124 + 4 × width × height.
UInt64 ImagePictureSize(UInt32 width, UInt32 height);

// Writes kHeaderBytes; the size field is set by SetPictureSize once the end is known.
void WriteHeader(UInt8* out, const Rect& frame, Fixed hRes, Fixed vRes);
// Writes kDirectBitsBytes; 4 × width × height bytes of rows (each pixel 0, R, G, B) follow.
void WriteDirectBitsHeader(UInt8* out, const Rect& bounds, const Rect& srcRect, const Rect& dstRect, SInt16 mode);
void WriteEnd(UInt8* out);
// The size field holds the low 16 bits of the picture's length.
void SetPictureSize(UInt8* picture, UInt64 totalBytes);
// Header and one direct-bits copy of a width × height image at 72 dpi, frame and rectangles all
// 0, 0 to width, height, mode ditherCopy: the first ImagePictureSize − 4 × width × height − 2
// bytes. The caller fills the rows and calls WriteEnd after them.
void WriteImagePictureHead(UInt8* out, UInt32 width, UInt32 height);

}  // namespace pict
