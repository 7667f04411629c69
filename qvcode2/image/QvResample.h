#pragma once
// Resampling of raw pixel buffers. Buffers are rows of bytes, top row first, with explicit row and
// pixel sizes; nothing here allocates or checks bounds, so callers pass buffers large enough for the
// sizes they give. Any width or height of 0 returns at once without touching either buffer.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;

// Source-driven area resampling of `channels` 8-bit channels: each source sample is spread over the
// destination pixels its footprint covers, added to what is there, so dst starts zero-filled. quick
// reads only a thinned grid of a large source (about 53 samples along each axis).
void QvResize8Bit(const u8* src, u8* dst, u16 channels, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes,
                  u32 dstRowBytes, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8 quick);

// Destination-driven: every destination pixel is the area-weighted mean of the source under it.
// Bytes 0, 1, 2 of each pixel. quick is accepted for symmetry and ignored.
void QvInvResizeRGB(const u8* src, u8* dst, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes,
                    u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8 quick);
// The same on indexed pixels: the mean of the palette colours becomes the index that invMap (the
// palette's inverse colour map) gives for it. Indexes past the palette read as black.
void QvInvResizeIndexed(const QvColorTable* palette, const u8* invMap, const u8* src, u8* dst, u16 srcPixelBytes,
                        u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes, u32 srcWidth, u32 srcHeight,
                        u32 dstWidth, u32 dstHeight, u8 quick);
// The same on indexed pixels, the means kept as colours: bytes 0, 1, 2 of each destination pixel,
// as the palette's colours drawn in RGB and shrunk with QvInvResizeRGB would give them.
void QvInvResizeIndexedToRGB(const QvColorTable* palette, const u8* src, u8* dst, u16 dstPixelBytes, u32 srcRowBytes,
                             u32 dstRowBytes, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight);
// The same on one 8-bit channel.
void QvInvResize8Bit(const u8* src, u8* dst, u16 srcPixelBytes, u16 dstPixelBytes, u32 srcRowBytes, u32 dstRowBytes,
                     u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight, u8 quick);

// The largest size {h = width, v = height} with the aspect of width x height that fits the box; a
// smaller image is enlarged to touch it.
QvUnsPoint32 QvConstrainResize(u32 boxWidth, u32 boxHeight, u32 width, u32 height);
