/*
 * Converts any image to RGB by having it draw itself into a packed 3-byte R, G, B buffer, once the
 * destination has the source's size and format record. It also builds a grey-level map from a
 * palette.
 */
#include "qvcode2/image/QvImageConverter.h"

#include <algorithm>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"

void QvImageConverter::SetupDestImage(const QvImage* src, QvImage* dst) {
  if (!src || !dst) QV_THROW(kQvErrInternal);
  // The size is set only when it differs, because a pixel-owning SetSize replaces its storage.
  if (dst->GetWidth() != src->GetWidth() || dst->GetHeight() != src->GetHeight())
    dst->SetSize(src->GetWidth(), src->GetHeight());
  dst->CopyFormatInfo(src);
}

QvRGBImage* QvImageConverter::ToRGB(const QvImage* src, QvRGBImage* dst) {
  if (!src) QV_THROW(kQvErrInternal);
  // made owns a new image until drawing succeeds, so a throw deletes it; a dst passed in by the
  // caller is never owned here.
  std::unique_ptr<QvRGBImage> made;
  if (!dst) {
    made.reset(new (std::nothrow) QvRGBImage(src->GetWidth(), src->GetHeight(), QvDefaultRowBytesProc, nullptr, 1));
    QV_THROW_IF_NULL(made, kQvErrMemory);
    dst = made.get();
  }
  SetupDestImage(src, dst);
  {
    // The lock's scope ends before ownership is given up, so the pixels are unlocked whether or
    // not the draw throws.
    QvImageLock lock(*dst);
    src->DrawAsRGB(QvUnsRect32{0, 0, src->GetHeight(), src->GetWidth()}, QvUnsPoint32{0, 0}, dst->GetRowBytes(), 3, 0,
                   1, 2, lock.Pixels());
  }
  made.release();
  return dst;
}

QvRGBImage QvImageConverter::ToRGBValue(const QvImage* src) {
  std::unique_ptr<QvRGBImage> rgb(ToRGB(src, nullptr));
  // The record is dropped before the copy, so the returned value carries none.
  rgb->SetFormatInfo(nullptr);
  return QvRGBImage(*rgb, QvDefaultRowBytesProc, nullptr);
}

void QvImageConverter::MakeGrayMap(const QvColorTable* palette, u8* map) {
  if (!palette || !map) QV_THROW(kQvErrInternal);
  const QvFullPalette colours(*palette);
  for (u32 i = 0; i < kQvIndexCount; ++i) {
    const u8 r = colours.rgb[i * 3], g = colours.rgb[i * 3 + 1], b = colours.rgb[i * 3 + 2];
    // Grey entries keep their exact value instead of the rounded result of the luminance.
    map[i] = r == g && g == b ? r : u8(std::min(QvGrayLuminance(r, g, b), 255.0f));
  }
}
