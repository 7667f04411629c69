/*
 * Implements the shared parts of the abstract image: size and format-record bookkeeping, and
 * static routines that copy rectangles of 8-, 16-, 32- and 1-bit samples between row-addressed
 * buffers. Byte-sized copies come down to per-row memmove through CopySamples and BlitBytes, and
 * 1-bit copies go row by row through CopyBitRow. The image owns its format record: the setters
 * delete the old record, while Release and Swap hand it back without deleting it. FillMasked joins
 * the tile walker to the virtual MaskRGB: it fills a packed RGB tile with one colour and lets the
 * mask copy that tile into the destination.
 */
#include "qvcode2/image/QvImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvList.h"
#include "qvcode2/image/QvTileWalk.h"

namespace {

// Row copies in bytes. memmove, so that a paste within one buffer cannot smear a row.
void BlitBytes(u64 rowLength, u64 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes) {
  // An empty row needs no copy. The row offsets are u64 products, so r * dstRowBytes does not wrap
  // in tall buffers.
  if (rowLength == 0) return;
  for (u64 r = 0; r < rows; ++r) std::memmove(dst + r * dstRowBytes, src + r * srcRowBytes, rowLength);
}

// Copies a rectangle of samples `sampleBytes` wide, `channels` to a pixel.
void CopySamples(u32 sampleBytes, u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                 const QvUnsRect32& dstRect, const void* src, void* dst) {
  // An empty or inverted rectangle copies nothing. Only the top and left of dstRect are read, and
  // the size of the copy comes from srcRect alone.
  if (srcRect.right <= srcRect.left || srcRect.bottom <= srcRect.top) return;
  // Offsets are worked in u64: with 2-byte samples and 3 channels a pixel is 6 bytes, so left 10
  // starts 60 bytes into the row.
  const u64 pixelBytes = u64(sampleBytes) * channels;
  const u8* from = static_cast<const u8*>(src) + u64(srcRect.top) * srcRowBytes + srcRect.left * pixelBytes;
  u8* to = static_cast<u8*>(dst) + u64(dstRect.top) * dstRowBytes + dstRect.left * pixelBytes;
  BlitBytes((srcRect.right - srcRect.left) * pixelBytes, srcRect.bottom - srcRect.top, from, srcRowBytes, to,
            dstRowBytes);
}

// Copies `bits` bits, most significant first, from bit srcFirst of `from` to bit dstFirst of `to`;
// the destination bits around the run keep their values. Whole destination bytes are written at once
// from the source shifted into place. When the two runs share a byte (a copy within one buffer), bits
// go one at a time in order, so that such a copy reads what earlier bits of the same row wrote.
void CopyBitRow(const u8* from, u64 srcFirst, u8* to, u64 dstFirst, u64 bits) {
  // Source bit s lies in byte s/8 at shift 7 - s%8, so bit 0 is the top bit of a byte; the
  // destination bit is set or cleared through the same kind of mask.
  auto copyBit = [&](u64 s, u64 d) {
    const u8 mask = u8(0x80 >> (d & 7));
    if ((from[s >> 3] >> (7 - (s & 7))) & 1)
      to[d >> 3] |= mask;
    else
      to[d >> 3] &= u8(~mask);
  };
  if (bits == 0) return;
  // The byte spans of both runs are compared as plain integers, and any shared byte sends the
  // whole run down the bit-at-a-time path.
  const auto srcLo = reinterpret_cast<std::uintptr_t>(from + (srcFirst >> 3));
  const auto srcHi = reinterpret_cast<std::uintptr_t>(from + ((srcFirst + bits - 1) >> 3));
  const auto dstLo = reinterpret_cast<std::uintptr_t>(to + (dstFirst >> 3));
  const auto dstHi = reinterpret_cast<std::uintptr_t>(to + ((dstFirst + bits - 1) >> 3));
  if (srcLo <= dstHi && dstLo <= srcHi) {
    for (u64 k = 0; k < bits; ++k) copyBit(srcFirst + k, dstFirst + k);
    return;
  }

  // Up to the first whole destination byte.
  u64 k = 0;
  // Takes the bits up to the next destination byte boundary. With dstFirst 5 and 20 bits, (8 - 5)
  // & 7 gives 3 head bits; with dstFirst 8 the & 7 turns 8 into 0, so there is no head.
  const u64 head = std::min<u64>(bits, (8 - (dstFirst & 7)) & 7);
  for (; k < head; ++k) copyBit(srcFirst + k, dstFirst + k);

  // Continuing the example, 17 bits remain, which give 2 whole destination bytes and leave 1 tail
  // bit.
  const u64 whole = (bits - k) / 8;
  if (whole > 0) {
    const u64 s = srcFirst + k;
    const u8* in = from + (s >> 3);
    u8* out = to + ((dstFirst + k) >> 3);
    // shift is where the source run sits inside its byte once the destination is aligned; 0 means
    // both are aligned, so whole bytes copy directly.
    const unsigned shift = unsigned(s & 7);
    if (shift == 0) {
      std::memcpy(out, in, whole);
    } else {
      // Each destination byte takes the low bits of one source byte and the high bits of the next;
      // both lie inside the run, so nothing past it is read.
      for (u64 j = 0; j < whole; ++j) out[j] = u8((in[j] << shift) | (in[j + 1] >> (8 - shift)));
    }
    k += whole * 8;
  }

  // Tail bits that do not fill a destination byte go one at a time, so the other bits of that byte
  // keep their values.
  for (; k < bits; ++k) copyBit(srcFirst + k, dstFirst + k);
}

// The address of pixel (x, y) in a buffer whose rows are rowBytes apart, worked in u64.
u8* Pixel(void* base, u32 rowBytes, u64 x, u64 y, u64 pixelBytes) {
  return static_cast<u8*>(base) + y * rowBytes + x * pixelBytes;
}

const u8* Pixel(const void* base, u32 rowBytes, u64 x, u64 y, u64 pixelBytes) {
  return static_cast<const u8*>(base) + y * rowBytes + x * pixelBytes;
}

}  // namespace

// The calls are qualified so the base versions run. The type tag is set after Init, which does not
// touch it.
QvImage::QvImage(u32 width, u32 height, QvImageType type) {
  QvImage::Init();
  mImageType = type;
  QvImage::SetSize(width, height);
}

// The image owns its format record, so the record is deleted with the image.
QvImage::~QvImage() {
  delete mFormatInfo;
  mFormatInfo = nullptr;
}

void QvImage::Init() {
  mWidth = 0;
  mHeight = 0;
  mFormatInfo = nullptr;
  mOpBufSize = kDefaultOpBufSize;
}

void QvImage::SetSize(u32 width, u32 height) {
  mWidth = width;
  mHeight = height;
}

u32 QvImage::GetWidth() const { return mWidth; }

u32 QvImage::GetHeight() const { return mHeight; }

void QvImage::SetOperationBufferSize(QvIntPoint32 size) { mOpBufSize = size; }

QvImgFmtFrameInfo* QvImage::GetFormatInfo() { return mFormatInfo; }

void QvImage::SetFormatInfo(QvImgFmtFrameInfo* record) {
  // Without this check, passing the held record again would delete the very record being kept.
  if (record == mFormatInfo) return;
  delete mFormatInfo;
  mFormatInfo = record;
}

void QvImage::CopyFormatInfo(const QvImage* other) {
  // A null other raises an error. The copy comes from Duplicate, so each image owns its own
  // record.
  if (!other) QV_THROW(kQvErrInternal);
  const QvImgFmtFrameInfo* record = other->GetFormatInfo();
  SetFormatInfo(record ? record->Duplicate() : nullptr);
}

QvImgFmtFrameInfo* QvImage::ReleaseFormatInfo() {
  QvImgFmtFrameInfo* record = mFormatInfo;
  mFormatInfo = nullptr;
  return record;
}

QvImgFmtFrameInfo* QvImage::SwapFormatInfo(QvImgFmtFrameInfo* record) {
  // Releasing first stops SetFormatInfo from deleting the old record, which goes back to the
  // caller instead.
  QvImgFmtFrameInfo* released = ReleaseFormatInfo();
  SetFormatInfo(record);
  return released;
}

u32 QvImage::ScaledSize(u32 size, float factor) {
  // Worked in float: 300 x 0.5 gives 150, and 300 x -1 gives -300, which raises the parameter
  // error. A NaN fails the >= test, since every comparison with NaN is false. trunc of a small
  // negative product such as -0.4 is -0.0, which passes the test and yields 0.
  const float scaled = std::trunc(float(size) * factor);
  if (!(scaled >= 0.0f)) QV_THROW(kQvErrParam);
  // 4294967296 is 2^32. The largest u32 cannot be held exactly in a float and rounds up to 2^32,
  // so any product that rounds to 2^32 or more is refused.
  if (scaled >= 4294967296.0f) QV_THROW(kQvErrMemory);
  return u32(scaled);
}

QvImage* QvImage::Resize(float factor) {
  const u32 width = ScaledSize(GetWidth(), factor);
  const u32 height = ScaledSize(GetHeight(), factor);
  return Resize(width, height);
}

void QvImage::DeleteImageList(QvList* list, u8 removeElements) {
  if (!list) return;
  // Each item is deleted and then nulled, so elements that stay in the list hold null rather than
  // freed images.
  for (QvElement* e = list->GetHead(); e; e = e->Next()) {
    delete static_cast<QvImage*>(e->GetItem());
    e->SetItem(nullptr);
  }
  // Deletes the head element until the list is empty.
  if (removeElements)
    while (QvElement* head = list->GetHead()) list->Delete(head);
}

void QvImage::CopyPixelData(u16 bitsPerChannel, u16 channels, u32 srcRowBytes, u32 dstRowBytes,
                            const QvUnsRect32& srcRect, const QvUnsRect32& dstRect, const void* src, void* dst) {
  switch (bitsPerChannel) {
    case 8: Copy8BitPixelData(channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst); break;
    case 16: Copy16BitPixelData(channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst); break;
    case 1: Copy1BitPixelData(channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst); break;
    default: break;
  }
}

void QvImage::Copy8BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                const QvUnsRect32& dstRect, const void* src, void* dst) {
  CopySamples(1, channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst);
}

void QvImage::Copy16BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                 const QvUnsRect32& dstRect, const void* src, void* dst) {
  CopySamples(2, channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst);
}

void QvImage::Copy32BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                 const QvUnsRect32& dstRect, const void* src, void* dst) {
  CopySamples(4, channels, srcRowBytes, dstRowBytes, srcRect, dstRect, src, dst);
}

void QvImage::Copy1BitPixelData(u16 channels, u32 srcRowBytes, u32 dstRowBytes, const QvUnsRect32& srcRect,
                                const QvUnsRect32& dstRect, const void* src, void* dst) {
  if (srcRect.right <= srcRect.left || srcRect.bottom <= srcRect.top) return;
  // Each channel is one bit, so a pixel is `channels` bits wide: with 3 channels and srcRect.left
  // 4, the run starts at bit 12 of each row.
  const u64 bits = u64(srcRect.right - srcRect.left) * channels;
  const u64 srcFirst = u64(srcRect.left) * channels;
  const u64 dstFirst = u64(dstRect.left) * channels;
  // Rows are copied top to bottom, and each row goes to CopyBitRow with the same bit offsets.
  for (u64 r = 0; r < srcRect.bottom - srcRect.top; ++r) {
    const u8* from = static_cast<const u8*>(src) + (srcRect.top + r) * srcRowBytes;
    u8* to = static_cast<u8*>(dst) + (dstRect.top + r) * dstRowBytes;
    CopyBitRow(from, srcFirst, to, dstFirst, bits);
  }
}

// Here count is already in bytes; the 16- and 32-bit versions multiply it by 2 and 4 in u64 first.
void QvImage::Blit8Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes) {
  BlitBytes(count, rows, src, srcRowBytes, dst, dstRowBytes);
}

void QvImage::Blit16Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes) {
  BlitBytes(u64(count) * 2, rows, src, srcRowBytes, dst, dstRowBytes);
}

void QvImage::Blit32Bit(u32 count, u32 rows, const u8* src, u32 srcRowBytes, u8* dst, u32 dstRowBytes) {
  BlitBytes(u64(count) * 4, rows, src, srcRowBytes, dst, dstRowBytes);
}

void QvImage::Strip8BitPixelData(u16 srcPixelBytes, u16 dstPixelBytes, u16 channelOffset, u32 srcRowBytes,
                                 u32 dstRowBytes, const QvUnsRect32& srcRect, const QvUnsRect32& dstRect,
                                 const void* src, void* dst) {
  // Copies dstPixelBytes bytes per pixel with memmove. With 4-byte source pixels, offset 1 and
  // 3-byte destination pixels, source bytes 4x+1 to 4x+3 land at destination bytes 3x to 3x+2.
  for (u64 r = 0; srcRect.top + r < srcRect.bottom; ++r)
    for (u64 x = 0; srcRect.left + x < srcRect.right; ++x)
      std::memmove(Pixel(dst, dstRowBytes, dstRect.left + x, dstRect.top + r, dstPixelBytes),
                   Pixel(src, srcRowBytes, srcRect.left + x, srcRect.top + r, srcPixelBytes) + channelOffset,
                   dstPixelBytes);
}

void QvImage::Pad8BitPixelData(u16 srcPixelBytes, u16 dstPixelBytes, u16 channelOffset, u32 srcRowBytes,
                               u32 dstRowBytes, const QvUnsRect32& srcRect, const QvUnsRect32& dstRect,
                               const void* src, void* dst) {
  // The mirror of Strip: a 3-byte source pixel written at offset 1 of a 4-byte destination pixel
  // leaves byte 0 of that pixel as it was.
  for (u64 r = 0; srcRect.top + r < srcRect.bottom; ++r)
    for (u64 x = 0; srcRect.left + x < srcRect.right; ++x)
      std::memmove(Pixel(dst, dstRowBytes, dstRect.left + x, dstRect.top + r, dstPixelBytes) + channelOffset,
                   Pixel(src, srcRowBytes, srcRect.left + x, srcRect.top + r, srcPixelBytes), srcPixelBytes);
}

void QvImage::SetRGBPixelData(const QvRGBColor& colour, QvUnsRect32 rect, u32 dstRowBytes, u16 pixelBytes,
                              u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  // pixelBytes is only the stride between pixels; any byte other than the three indexes keeps its
  // value.
  for (u64 y = rect.top; y < rect.bottom; ++y)
    for (u64 x = rect.left; x < rect.right; ++x) {
      u8* p = Pixel(dst, dstRowBytes, x, y, pixelBytes);
      p[rIndex] = colour.red;
      p[gIndex] = colour.green;
      p[bIndex] = colour.blue;
    }
}

QvUnsPoint32 QvImage::TileSize(QvIntPoint32 opBufSize, u32 w, u32 h) {
  // h is the width side and v the height side: {-1, 100} on a 250 x 40 rectangle gives tiles 250
  // wide and 100 tall.
  return {opBufSize.h < 1 ? w : u32(opBufSize.h), opBufSize.v < 1 ? h : u32(opBufSize.v)};
}

void QvImage::FillMasked(const QvRGBColor& colour, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                         u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  // The tiles are cut from srcRect using the operation buffer size of this image, which is the
  // mask.
  QvWalkRGBTiles(srcRect, mOpBufSize,
                 [&](QvUnsRect32 part, QvUnsPoint32 offset, QvUnsPoint32 tile, u32 tileRowBytes, u8* buffer) {
                   // The whole tile buffer, tile.h wide and tile.v tall in packed R, G, B, is
                   // filled with the colour. MaskRGB then copies the pixels of the part into dst
                   // at dstPt shifted by the part's offset, wherever the mask lets them through.
                   SetRGBPixelData(colour, QvUnsRect32{0, 0, tile.v, tile.h}, tileRowBytes, 3, 0, 1, 2, buffer);
                   MaskRGB(part, QvUnsPoint32{dstPt.h + offset.h, dstPt.v + offset.v}, dstRowBytes, pixelBytes,
                           rIndex, gIndex, bIndex, dst, tileRowBytes, buffer);
                 });
}
