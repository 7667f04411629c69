/*
 * In-place reorderings and small format conversions on raw pixel buffers. Row addresses and byte
 * offsets are computed in 64 bits, so large rows times heights do not wrap. 1-bit data is
 * addressed most significant bit first, as GetBit and PutBit do. The 32-bit flips and Qv4To8Bit
 * are thin wrappers that reuse the general routines with fixed arguments.
 */
#include "qvcode2/image/QvPixelUtil.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// row is 64-bit, so row × rowBytes is computed without 32-bit overflow.
u8* Row(u8* base, u32 rowBytes, u64 row) { return base + row * rowBytes; }

void SwapBytes(u8* a, u8* b, u64 count) {
  for (u64 k = 0; k < count; ++k) std::swap(a[k], b[k]);
}

// Bit 0 is the high bit of byte 0. For example, bit 10 is byte 1 shifted right by 5.
bool GetBit(const u8* row, u64 bit) { return (row[bit >> 3] >> (7 - (bit & 7))) & 1; }

void PutBit(u8* row, u64 bit, bool on) {
  const u8 mask = u8(0x80 >> (bit & 7));
  if (on)
    row[bit >> 3] |= mask;
  else
    row[bit >> 3] &= u8(~mask);
}

}  // namespace

void QvFlipHoriz8Bit(u8* base, u16 pixelBytes, u32 rowBytes, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    u8* row = Row(base, rowBytes, y);
    // Only width / 2 pairs are swapped. With width 5 the pairs are (0,4) and (1,3), and the middle
    // pixel stays put.
    for (u64 i = 0; i < width / 2; ++i) SwapBytes(row + i * pixelBytes, row + (width - 1 - i) * pixelBytes, pixelBytes);
  }
}

void QvFlipVert8Bit(u8* base, u16 pixelBytes, u32 rowBytes, u32 width, u32 height) {
  // An odd height leaves the middle row untouched.
  for (u32 i = 0; i < height / 2; ++i)
    SwapBytes(Row(base, rowBytes, i), Row(base, rowBytes, height - 1 - i), u64(width) * pixelBytes);
}

void QvFlipHoriz32Bit(u8* base, u32 rowBytes, u32 width, u32 height) { QvFlipHoriz8Bit(base, 4, rowBytes, width, height); }

// The word count is passed as the width with 4-byte pixels.
void QvFlipVert32Bit(u8* base, u32 rowBytes, u32 words, u32 height) { QvFlipVert8Bit(base, 4, rowBytes, words, height); }

void QvFlipHoriz1Bit(u8* base, u32 rowBytes, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    u8* row = Row(base, rowBytes, y);
    // Both bits are read before either is written, so the pair truly swaps.
    for (u64 i = 0; i < width / 2; ++i) {
      const u64 j = width - 1 - i;
      const bool a = GetBit(row, i);
      const bool b = GetBit(row, j);
      PutBit(row, i, b);
      PutBit(row, j, a);
    }
  }
}

void QvCompositeMult8Bit(const u8* a, const u8* b, u8* dst, u32 strideA, u32 strideB, u32 strideDst, u32 bytesPerRow,
                         u32 rows) {
  // Rounded division by 255. For a=255 and b=128, 32768/255 gives 128; for 255 × 255, 65153/255
  // gives 255, so the result never passes 255.
  for (u32 r = 0; r < rows; ++r, a += strideA, b += strideB, dst += strideDst)
    for (u32 k = 0; k < bytesPerRow; ++k) dst[k] = u8((u32(a[k]) * b[k] + 128) / 255);
}

void QvSwapChannels8Bit(u8* base, u32 rowBytes, u16 pixelBytes, u16 chanA, u16 chanB, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    u8* p = Row(base, rowBytes, y);
    for (u32 x = 0; x < width; ++x, p += pixelBytes) std::swap(p[chanA], p[chanB]);
  }
}

void QvBlitRGB15To24(const u8* src, u32 srcRowBytes, u8* dst, u16 dstPixelBytes, u32 dstRowBytes, u32 width,
                     u32 height) {
  for (u32 y = 0; y < height; ++y) {
    const u8* s = src + u64(y) * srcRowBytes;
    u8* d = dst + u64(y) * dstRowBytes;
    for (u32 x = 0; x < width; ++x, s += 2, d += dstPixelBytes) {
      u16 p;
      std::memcpy(&p, s, 2);
      // Each 5-bit field is shifted to the top of the byte and its top three bits repeated below,
      // so 31 maps to 255 and 0 to 0. Red is bits 14–10, green 9–5 and blue 4–0.
      d[0] = u8(((p >> 7) & 0xF8) | ((p >> 12) & 7));
      d[1] = u8(((p >> 2) & 0xF8) | ((p >> 7) & 7));
      d[2] = u8(((p << 3) & 0xF8) | ((p >> 2) & 7));
    }
  }
}

void QvRGBAToRGB(const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes, u32 width, u32 height) {
  for (u32 y = 0; y < height; ++y) {
    const u8* s = src + u64(y) * srcRowBytes;
    u8* d = dst + u64(y) * dstRowBytes;
    // memmove allows each pixel's source and destination bytes to overlap.
    for (u32 x = 0; x < width; ++x, s += 4, d += 3) std::memmove(d, s, 3);
  }
}

void QvInterleaveRGB(u8* dst, const u8* r, const u8* g, const u8* b, u32 count) {
  for (u32 i = 0; i < count; ++i, dst += 3) {
    dst[0] = r[i];
    dst[1] = g[i];
    dst[2] = b[i];
  }
}

void QvInterleaveChannel(u8* dst, const u8* src, u32 count, u32 stride) {
  // The destination index is 64-bit, so i × stride does not wrap.
  for (u32 i = 0; i < count; ++i) dst[u64(i) * stride] = src[i];
}

void Qv16BitTo8Bit(u8* dst, const u16* src, u32 width, u32 height) {
  const u64 count = u64(width) * height;
  for (u64 i = 0; i < count; ++i) dst[i] = u8(src[i] >> 8);
}

void Qv4BitTo8Bit(u8* dst, const u8* src, u32 width, u32 height) {
  const u64 count = u64(width) * height;
  // Values run as one stream with no row padding. Even i takes the high nibble; for example, i=3
  // takes src[1]'s low nibble.
  for (u64 i = 0; i < count; ++i) dst[i] = (i & 1) ? (src[i >> 1] & 0x0F) : (src[i >> 1] >> 4);
}

// Treats the values as one row of count pixels.
void Qv4To8Bit(const u8* src, u8* dst, u32 count) { Qv4BitTo8Bit(dst, src, count, 1); }

void Qv1To8BitHigh(const u8* src, u8* dst, u32 count) {
  for (u32 i = 0; i < count; ++i) dst[i] = GetBit(src, i);
}

void Qv2To8BitHigh(const u8* src, u8* dst, u32 count) {
  // For example, i=5 reads byte 1 shifted right by 4.
  for (u32 i = 0; i < count; ++i) dst[i] = u8((src[i >> 2] >> (6 - 2 * (i & 3))) & 3);
}

void QvStripSingleChannel(u8* data, u32 pixels, u32 channels, u32 dropIndex) {
  if (dropIndex >= channels) return;
  u8* out = data;
  // Output advances channels − 1 bytes per pixel and input advances channels, so writes never
  // overtake unread input. With 4 channels and channel 3 dropped, pixel p's bytes move from 4p to
  // 3p.
  for (u64 p = 0; p < pixels; ++p) {
    const u8* in = data + p * channels;
    for (u32 c = 0; c < channels; ++c)
      if (c != dropIndex) *out++ = in[c];
  }
}

void QvStripExtraChannels(u8* data, u32 pixels, u32 channels, u32 keep) {
  if (channels <= keep) return;
  // memmove is used because source and destination overlap; destination p × keep never passes
  // source p × channels.
  for (u64 p = 0; p < pixels; ++p) std::memmove(data + p * keep, data + p * channels, keep);
}

void QvInvertData(u8* data, u32 count) {
  for (u32 i = 0; i < count; ++i) data[i] = u8(~data[i]);
}
