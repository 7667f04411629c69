#pragma once
// In-place flips, a multiply composite and the small channel conversions that image readers need,
// all on raw buffers. Nothing here allocates or checks bounds.

#include "qvcode2/base/QvTypes.h"

// Flips exchange pixel i with pixel width - 1 - i (row i with row height - 1 - i).
void QvFlipHoriz8Bit(u8* base, u16 pixelBytes, u32 rowBytes, u32 width, u32 height);
// Exchanges the first width x pixelBytes bytes of the rows.
void QvFlipVert8Bit(u8* base, u16 pixelBytes, u32 rowBytes, u32 width, u32 height);
void QvFlipHoriz32Bit(u8* base, u32 rowBytes, u32 width, u32 height);
// Exchanges the first `words` 32-bit words of the rows.
void QvFlipVert32Bit(u8* base, u32 rowBytes, u32 words, u32 height);
// Bits most significant first; bits past the width stay as they are.
void QvFlipHoriz1Bit(u8* base, u32 rowBytes, u32 width, u32 height);

// dst := (a x b + 128) / 255 for every byte; each pointer steps by its own stride after a row.
void QvCompositeMult8Bit(const u8* a, const u8* b, u8* dst, u32 strideA, u32 strideB, u32 strideDst, u32 bytesPerRow,
                         u32 rows);
// Exchanges bytes chanA and chanB of every pixel.
void QvSwapChannels8Bit(u8* base, u32 rowBytes, u16 pixelBytes, u16 chanA, u16 chanB, u32 width, u32 height);
// 16-bit x-5-5-5 pixels in host byte order to R, G, B at the start of each destination pixel; the
// other bytes of a wider destination pixel are left alone.
void QvBlitRGB15To24(const u8* src, u32 srcRowBytes, u8* dst, u16 dstPixelBytes, u32 dstRowBytes, u32 width,
                     u32 height);
// The first three of every four bytes.
void QvRGBAToRGB(const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes, u32 width, u32 height);
void QvInterleaveRGB(u8* dst, const u8* r, const u8* g, const u8* b, u32 count);
// count bytes of src to every stride-th byte of dst.
void QvInterleaveChannel(u8* dst, const u8* src, u32 count, u32 stride);
// The high byte of each of width x height 16-bit samples.
void Qv16BitTo8Bit(u8* dst, const u16* src, u32 width, u32 height);
// width x height 4-bit values, high nibble first, two to a source byte.
void Qv4BitTo8Bit(u8* dst, const u8* src, u32 width, u32 height);
// count 4-bit values, high nibble first; an odd count takes the high nibble of the last byte.
void Qv4To8Bit(const u8* src, u8* dst, u32 count);
// count bits to bytes 0 or 1, most significant first; the last partial byte is read only when count
// is not a multiple of 8.
void Qv1To8BitHigh(const u8* src, u8* dst, u32 count);
// count 2-bit values to bytes 0 to 3, the most significant pair of each byte first; the last
// partial byte is read only when count is not a multiple of 4.
void Qv2To8BitHigh(const u8* src, u8* dst, u32 count);
// Removes channel dropIndex from every pixel and packs the rest, in place; nothing when dropIndex is
// not a channel.
void QvStripSingleChannel(u8* data, u32 pixels, u32 channels, u32 dropIndex);
// Keeps the first `keep` channels of every pixel, in place; nothing when channels <= keep.
void QvStripExtraChannels(u8* data, u32 pixels, u32 channels, u32 keep);
void QvInvertData(u8* data, u32 count);
