/*
 * Gives images that own their pixels the storage, byte moves and tiled drawing they share. The
 * row-bytes procedures size each row, and AllocBuffer turns that into one block of row bytes x
 * height inside a QvBaseBuffer that the image owns and deletes. Crop, paste and the flips copy
 * bytes with both images held by QvImageLock. Masked drawing and blending render the source tile
 * by tile as packed R, G, B through the virtual DrawAsRGB, then call the mask's MaskRGB or
 * BlendRGBMasked, so the mask's depth picks the compositing routine.
 */
#include "qvcode2/image/QvRealImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvPixelUtil.h"
#include "qvcode2/image/QvTileWalk.h"

namespace {

constexpr u64 kMaxU32 = std::numeric_limits<u32>::max();

// Raises kQvErrMemory rather than truncate a row or block size that needs more than 32 bits.
u32 CheckedU32(u64 value) {
  if (value > kMaxU32) QV_THROW(kQvErrMemory);
  return u32(value);
}

// For 8 bits, 3 channels and width 10 this gives 30 bytes. For 1 bit, 1 channel and width 10 it
// gives (10 + 7) / 8 = 2. Any depth other than 8 or 16 takes the packed rule.
u64 UnalignedRowBytes(u16 bitsPerChannel, u16 channels, u32 width) {
  if (bitsPerChannel == 8 || bitsPerChannel == 16) return u64(width) * channels * (bitsPerChannel / 8);
  return (u64(channels) * width + 7) / 8;
}

// Renders srcRect of `image` tile by tile as packed R, G, B and hands each tile to
// deliver(tile, destination point, tile row bytes, buffer).
template <class Deliver>
void DrawTiles(const QvImage& image, QvIntPoint32 opBufSize, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, Deliver deliver) {
  // The destination point of each tile is dstPt plus the tile's offset inside srcRect. The tile is
  // drawn at its own origin with a 3-byte stride and R, G, B at indices 0, 1, 2.
  QvWalkRGBTiles(srcRect, opBufSize,
                 [&](QvUnsRect32 part, QvUnsPoint32 offset, QvUnsPoint32, u32 rowBytes, u8* buffer) {
                   image.DrawAsRGB(part, QvUnsPoint32{0, 0}, rowBytes, 3, 0, 1, 2, buffer);
                   deliver(part, QvUnsPoint32{dstPt.h + offset.h, dstPt.v + offset.v}, rowBytes, buffer);
                 });
}

void CheckSameSize(const QvImage& image, const QvImage& mask) {
  if (mask.GetWidth() != image.GetWidth() || mask.GetHeight() != image.GetHeight()) QV_THROW(kQvErrParam);
}

}  // namespace

u32 QvDefaultRowBytesProc(QvRealImage*, u16 bitsPerChannel, u16 channels, u32 width, u32) {
  return CheckedU32(UnalignedRowBytes(bitsPerChannel, channels, width));
}

// For 8 bits, 3 channels and width 7: 21 bytes become (21 + 3) & ~3 = 24.
u32 Qv32AlignRowBytesProc(QvRealImage*, u16 bitsPerChannel, u16 channels, u32 width, u32) {
  return CheckedU32((UnalignedRowBytes(bitsPerChannel, channels, width) + 3) & ~u64(3));
}

QvRealImage::QvRealImage(u32 width, u32 height, u16 bitsPerChannel, u16 channels, QvRowBytesProc proc,
                         QvBaseBuffer* buffer, QvImageType type, u8 clear)
    : QvImage(width, height, type), mBuffer(buffer), mRowBytesProc(proc) {
  if (!mBuffer) {
    mBuffer = new (std::nothrow) QvBuffer;
    QV_THROW_IF_NULL(mBuffer, kQvErrMemory);
  }
  mBitsPerChannel = bitsPerChannel;
  mChannels = channels;
  // The qualified calls run this class's versions. If either throws, ReleaseStorage deletes the
  // buffer, so ownership passes even on failure.
  try {
    QvRealImage::AllocBuffer();
    if (clear) QvRealImage::SetBufferToBackground();
  } catch (...) {
    // The destructor does not run for a half-built object.
    ReleaseStorage();
    throw;
  }
}

QvRealImage::~QvRealImage() {
  ReleaseStorage();
  mBitsPerChannel = 0;
  mChannels = 0;
  mRowBytes = 0;
}

void QvRealImage::ReleaseStorage() noexcept {
  DisposeBuffer(mBuffer);
  mBuffer = nullptr;
}

// An error from Free is swallowed so that the buffer object is still deleted and the function
// stays noexcept.
void QvRealImage::DisposeBuffer(QvBaseBuffer* buffer) noexcept {
  if (!buffer) return;
  // Storage of a zero-sized image is still a block of its own, so the buffer's own flag decides.
  try {
    if (buffer->IsAllocated()) buffer->Free();
  } catch (const QvErrorCode&) {
  }
  delete buffer;
}

QvImage* QvRealImage::Duplicate() { QV_THROW(kQvErrNotSupported); }

void QvRealImage::SetSize(u32 width, u32 height) {
  if (width == GetWidth() && height == GetHeight()) return;
  QvBaseBuffer* const oldBuffer = mBuffer;
  const u32 oldWidth = GetWidth(), oldHeight = GetHeight(), oldRowBytes = mRowBytes;

  // Nulled before the base size changes, so a throw below never frees the old buffer through
  // ReleaseStorage. The old buffer is disposed only once the new storage exists.
  mBuffer = nullptr;
  QvImage::SetSize(width, height);
  try {
    mBuffer = NewBufferLike(oldBuffer);
    AllocBuffer();
  } catch (...) {
    // Rollback: drops the half-made buffer and restores the old buffer, size and row bytes, so the
    // pixels survive the failure.
    ReleaseStorage();
    mBuffer = oldBuffer;
    QvImage::SetSize(oldWidth, oldHeight);
    mRowBytes = oldRowBytes;
    throw;
  }
  DisposeBuffer(oldBuffer);
}

void QvRealImage::SetOperationBufferSize(QvIntPoint32 size) {
  // A tile side of 0 would never finish a row.
  if (size.h == 0 || size.v == 0 || size.h < -1 || size.v < -1) QV_THROW(kQvErrParam);
  QvImage::SetOperationBufferSize(size);
}

void QvRealImage::DrawAsRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) const {}

// right and bottom are exclusive, so right == width is allowed. An empty rectangle (left == right)
// passes.
void QvRealImage::CheckInside(const QvUnsRect32& rect) const {
  if (rect.left > rect.right || rect.top > rect.bottom || rect.right > GetWidth() || rect.bottom > GetHeight())
    QV_THROW(kQvErrParam);
}

QvImage* QvRealImage::Get(QvUnsRect32 rect) {
  CheckInside(rect);
  // The unique_ptr frees the piece if the copy throws. The locks close before CopyFormatInfo runs.
  std::unique_ptr<QvRealImage> piece(GetSelf(rect));
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  {
    QvImageLock from(*this);
    QvImageLock to(*piece);
    CopyPixelData(mBitsPerChannel, mChannels, mRowBytes, piece->GetRowBytes(), rect,
                  QvUnsRect32{0, 0, piece->GetHeight(), piece->GetWidth()}, from.Pixels(), to.Pixels());
  }
  piece->CopyFormatInfo(this);
  return piece.release();
}

void QvRealImage::Set(const QvUnsPoint32& pt, QvImage* src) {
  if (!src) QV_THROW(kQvErrInternal);
  auto* source = dynamic_cast<QvRealImage*>(src);
  if (!source) QV_THROW(kQvErrParam);
  // SetSelf runs first so a subclass can refuse the source before any check or copy.
  SetSelf(pt, source);
  // The bytes are copied at this image's depth: a source of another layout would be misread.
  if (source->mBitsPerChannel != mBitsPerChannel || source->mChannels != mChannels) QV_THROW(kQvErrParam);
  const u32 w = source->GetWidth(), h = source->GetHeight();
  // Summed in 64 bits: pt.h = 4294967290 with w = 10 would wrap to a small value in 32 bits and
  // pass.
  if (u64(pt.h) + w > GetWidth() || u64(pt.v) + h > GetHeight()) QV_THROW(kQvErrParam);

  QvImageLock from(*source);
  QvImageLock to(*this);
  CopyPixelData(mBitsPerChannel, mChannels, source->mRowBytes, mRowBytes, QvUnsRect32{0, 0, h, w},
                QvUnsRect32{pt.h, pt.v, pt.v + h, pt.h + w}, from.Pixels(), to.Pixels());
}

QvImage* QvRealImage::Rotate(float, const QvRGBColor&) { return nullptr; }

QvImage* QvRealImage::Rotate(float) { return nullptr; }

QvImage* QvRealImage::Resize(u32, u32) { return nullptr; }

// Flips a duplicate in place and leaves this image untouched. Routines are picked by depth. 16-bit
// pixels move as whole byte groups: 3 channels make 6-byte units.
QvImage* QvRealImage::FlipHoriz() {
  std::unique_ptr<QvImage> duplicate(Duplicate());
  auto* copy = dynamic_cast<QvRealImage*>(duplicate.get());
  if (!copy) QV_THROW(kQvErrInternal);
  {
    QvImageLock lock(*copy);
    const u32 rowBytes = copy->mRowBytes, w = copy->GetWidth(), h = copy->GetHeight();
    if (mBitsPerChannel == 1)
      QvFlipHoriz1Bit(lock.Pixels(), rowBytes, w, h);
    else if (mBitsPerChannel == 8 && mChannels == 4)
      QvFlipHoriz32Bit(lock.Pixels(), rowBytes, w, h);
    else if (mBitsPerChannel == 8)
      QvFlipHoriz8Bit(lock.Pixels(), mChannels, rowBytes, w, h);
    else
      QvFlipHoriz8Bit(lock.Pixels(), u16(mChannels * mBitsPerChannel / 8), rowBytes, w, h);
  }
  return duplicate.release();
}

QvImage* QvRealImage::FlipVert() {
  std::unique_ptr<QvImage> duplicate(Duplicate());
  auto* copy = dynamic_cast<QvRealImage*>(duplicate.get());
  if (!copy) QV_THROW(kQvErrInternal);
  {
    QvImageLock lock(*copy);
    const u32 rowBytes = copy->mRowBytes;
    // Only whole rows swap, so the pixel format is irrelevant. Rows whose length is a multiple of
    // 4 move as 32-bit words (32 bytes = 8 words); other rows move byte by byte.
    if (rowBytes % 4 == 0)
      QvFlipVert32Bit(lock.Pixels(), rowBytes, rowBytes / 4, copy->GetHeight());
    else
      QvFlipVert8Bit(lock.Pixels(), 1, rowBytes, rowBytes, copy->GetHeight());
  }
  return duplicate.release();
}

void QvRealImage::DrawAsRGBMasked(QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                  u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  if (!mask) QV_THROW(kQvErrInternal);
  CheckSameSize(*this, *mask);
  CheckInside(srcRect);
  // This image supplies the colours of each tile. The mask's MaskRGB decides which of them reach
  // dst.
  DrawTiles(*this, *GetOperationBufferSize(), srcRect, dstPt,
            [&](QvUnsRect32 tile, QvUnsPoint32 at, u32 tileRowBytes, u8* buffer) {
              mask->MaskRGB(tile, at, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst, tileRowBytes, buffer);
            });
}

void QvRealImage::BlendAsRGBAtRatio(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes,
                                    u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  BlendAsRGBAtRatio(ratio, nullptr, srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst);
}

void QvRealImage::BlendAsRGBAtRatio(float ratio, QvImage* mask, QvUnsRect32 srcRect, QvUnsPoint32 dstPt,
                                    u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex, u16 bIndex, void* dst) {
  if (mask) CheckSameSize(*this, *mask);
  CheckInside(srcRect);
  DrawTiles(*this, *GetOperationBufferSize(), srcRect, dstPt,
            [&](QvUnsRect32 tile, QvUnsPoint32 at, u32 tileRowBytes, u8* buffer) {
              // BlendRGBMasked in this class throws kQvErrNotSupported. Only a mask class that
              // overrides it can blend.
              if (mask)
                mask->BlendRGBMasked(ratio, tile, at, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst,
                                     tileRowBytes, buffer);
              else
                BlendRGB(ratio, tile, at, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst, tileRowBytes, buffer);
            });
}

void QvRealImage::MaskRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                          u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) {
  // Called on the mask, so the switch reads the mask's depth.
  switch (mBitsPerChannel) {
    case 1: Mask1Bit(srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst, srcRowBytes, src); break;
    case 8: Mask8Bit(srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst, srcRowBytes, src); break;
    case 16: Mask16Bit(srcRect, dstPt, dstRowBytes, pixelBytes, rIndex, gIndex, bIndex, dst, srcRowBytes, src); break;
    default: QV_THROW(kQvErrUnhandled);
  }
}

i32 QvRealImage::BlendWeight(float ratio) {
  // Truncation toward zero: 0.5 gives 128, 1.0 gives 256, -0.3 gives -76.
  const double w = std::trunc(double(ratio) * 256.0);
  // Weights far outside 0..256 all clamp every channel the same way; the bound keeps the products
  // inside 32 bits and a non-number out of the integer conversion.
  if (std::isnan(w)) QV_THROW(kQvErrParam);
  return i32(std::clamp(w, -65536.0, 65536.0));
}

u8 QvRealImage::BlendByte(u8 d, u8 s, i32 w) {
  // Moves d toward s by w/256 of their difference, rounded. For d = 100, s = 200, w = 128: (100 x
  // 128 + 128) >> 8 = 50, so 150. Weights above 256 overshoot and clamp: w = 512 gives 300, stored
  // as 255.
  const i64 v = s > d ? i64(d) + ((i64(s - d) * w + 128) >> 8) : i64(d) - ((i64(d - s) * w + 128) >> 8);
  return u8(std::clamp<i64>(v, 0, 255));
}

void QvRealImage::BlendRGB(float ratio, QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes,
                           u16 rIndex, u16 gIndex, u16 bIndex, void* dst, u32 srcRowBytes, void* src) {
  if (!dst || !src) QV_THROW(kQvErrInternal);
  const i32 w = BlendWeight(ratio);
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    // src holds only the tile, so rows count from srcRect.top. x and y stay in image coordinates
    // for DestPixel.
    const u8* s = static_cast<const u8*>(src) + u64(y - srcRect.top) * srcRowBytes;
    for (u32 x = srcRect.left; x < srcRect.right; ++x, s += 3) {
      u8* d = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, x, y);
      d[rIndex] = BlendByte(d[rIndex], s[0], w);
      d[gIndex] = BlendByte(d[gIndex], s[1], w);
      d[bIndex] = BlendByte(d[bIndex], s[2], w);
    }
  }
}

void QvRealImage::BlendRGBMasked(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

QvRealImage* QvRealImage::GetSelf(QvUnsRect32 rect) {
  // The piece has the kQvImageTypePlain type, the default row bytes and cleared pixels, whatever
  // this image's procedure and type are.
  auto* piece = new (std::nothrow) QvRealImage(rect.right - rect.left, rect.bottom - rect.top, mBitsPerChannel,
                                               mChannels, QvDefaultRowBytesProc, nullptr, kQvImageTypePlain, 1);
  QV_THROW_IF_NULL(piece, kQvErrMemory);
  return piece;
}

void QvRealImage::SetSelf(const QvUnsPoint32&, QvRealImage*) {}

void QvRealImage::Mask1Bit(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvRealImage::Mask8Bit(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvRealImage::Mask16Bit(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvRealImage::SetBufferToBackground() {
  QvImageLock lock(*this);
  // Zero-fills the whole block, including any padding at row ends.
  std::memset(lock.Pixels(), 0, GetBufferBytes());
}

void QvRealImage::AllocBuffer() {
  // Row bytes come first so that GetBufferBytes measures the new layout. A zero-sized image still
  // calls Alloc with 0.
  mRowBytes = CalcRowBytes();
  const u32 size = CheckedU32(GetBufferBytes());
  if (!mBuffer) {
    mBuffer = new (std::nothrow) QvBuffer;
    QV_THROW_IF_NULL(mBuffer, kQvErrMemory);
  }
  if (mBuffer->IsAllocated()) {
    // Storage of exactly the needed size is kept with its pixels.
    if (mBuffer->GetBufferSize() == size) return;
    mBuffer->Free();
  }
  mBuffer->Alloc(size);
}

void QvRealImage::FreeBuffer() {
  if (!mBuffer || !mBuffer->IsAllocated()) return;
  // Releases one lock before freeing.
  if (mBuffer->IsLocked()) mBuffer->Unlock();
  mBuffer->Free();
}

u32 QvRealImage::CalcRowBytes() {
  if (!mRowBytesProc) QV_THROW(kQvErrInternal);
  return mRowBytesProc(this, mBitsPerChannel, mChannels, GetWidth(), GetHeight());
}

void* QvRealImage::LockImage() {
  if (!mBuffer) QV_THROW(kQvErrInternal);
  return mBuffer->Lock();
}

// The const form shares the counted lock of the non-const one.
const void* QvRealImage::LockImage() const { return const_cast<QvRealImage*>(this)->LockImage(); }

void QvRealImage::UnlockImage() const {
  if (mBuffer) mBuffer->Unlock();
}

bool QvRealImage::IsLocked() const { return mBuffer && mBuffer->IsLocked(); }

QvBaseBuffer* QvRealImage::NewBufferLike(const QvBaseBuffer* buffer) {
  QvBaseBuffer* copy = nullptr;
  try {
    // Only kQvErrNotSupported from Clone, or a null clone, falls back to a plain QvBuffer. Other
    // errors propagate.
    if (buffer) copy = buffer->Clone();
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() != kQvErrNotSupported) throw;
  }
  if (!copy) {
    copy = new (std::nothrow) QvBuffer;
    QV_THROW_IF_NULL(copy, kQvErrMemory);
  }
  return copy;
}

bool QvRealImage::IsAllocated() const {
  // A zero width or height counts as unallocated even when the buffer holds storage.
  return mBuffer && GetWidth() != 0 && GetHeight() != 0 && mBuffer->IsAllocated();
}
