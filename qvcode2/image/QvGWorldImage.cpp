/*
 * Bridges QuickDraw offscreen graphics worlds and the image classes. Free functions read an
 * offscreen's depth, size and colour table, convert colour tables in both directions, copy an
 * offscreen's pixels into a new bitmap, greyscale, indexed or RGB image, and render a picture into
 * a new 32-bit offscreen. QvGWorldImage keeps its pixels in an offscreen held through a
 * QvGWorldBuffer: RealAllocBuffer creates the offscreen and hands it to the buffer,
 * MakeRealImageSane copies its type, size and row layout into the base image, and FreeBuffer
 * disposes of it. mGWorld and the buffer's pointer are set and cleared together, and many methods
 * do nothing or raise the internal error while mGWorld is null.
 */
#include "qvcode2/image/QvGWorldImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/image/QvResample.h"
#include "qvcode2/quant/Qv15BitColor.h"

namespace {

// This is the same number as the table id that RealAllocBuffer requests for grey offscreens; an
// 8-bit offscreen whose table seed equals it is read as grey, and any other as indexed.
constexpr SInt32 kGreyTableSeed = 40;

struct Layout {
  SInt16 pixelSize;
  QvImageType tag;
  u16 bitsPerChannel;
  u16 channels;
};

// Indexed by QvGWorldType value, so each row must sit at the position of the type it describes.
// Each row gives the depth used to create the offscreen, plus the image tag, bits per channel and
// channel count that MakeRealImageSane hands to the base.
constexpr Layout kLayouts[] = {
    {1, kQvImageTypeGray, 1, 1},       {8, kQvImageTypeGray, 8, 1}, {8, kQvImageTypeIndexed, 8, 1},
    {16, kQvImageTypeRGB, 16, 1},      {32, kQvImageTypeRGB32, 8, 4},
};

// Raises the internal error when the pixmap handle or its block is missing.
const PixMap& PixMapOf(GWorldPtr world) {
  PixMapHandle pm = GetGWorldPixMap(world);
  if (!pm || !*pm) QV_THROW(kQvErrInternal);
  return **pm;
}

// Locks the offscreen's pixels for a scope; 2 when they cannot be locked.
class PixelsLock {
 public:
  explicit PixelsLock(GWorldPtr world) : mPixMap(GetGWorldPixMap(world)) {
    if (!LockPixels(mPixMap)) QV_THROW(kQvErrMemory);
  }
  ~PixelsLock() { UnlockPixels(mPixMap); }
  PixelsLock(const PixelsLock&) = delete;
  PixelsLock& operator=(const PixelsLock&) = delete;
  u8* Base() const { return reinterpret_cast<u8*>(GetPixBaseAddr(mPixMap)); }
  u32 RowBytes() const { return u32(GetPixRowBytes(mPixMap)); }

 private:
  PixMapHandle mPixMap;
};

void CheckType(GWorldPtr world, std::initializer_list<QvGWorldType> types) {
  const QvGWorldType type = QvGetGWorldType(world);
  if (std::find(types.begin(), types.end(), type) == types.end()) QV_THROW(kQvErrParam);
}

// Copies whole rows of `bytes` bytes from the offscreen into an image's pixels.
void CopyRows(GWorldPtr world, QvRealImage& image, u64 bytes) {
  PixelsLock pixels(world);
  QvImageLock lock(image);
  // Copies image.GetHeight() rows; each side advances by its own row bytes, which can differ.
  for (u64 y = 0; y < image.GetHeight(); ++y) {
    std::memcpy(lock.Pixels() + y * image.GetRowBytes(), pixels.Base() + y * pixels.RowBytes(), bytes);
  }
}

template <typename T>
T* Owned(T* image) {
  QV_THROW_IF_NULL(image, kQvErrMemory);
  return image;
}

}  // namespace

QvGWorldType QvGetGWorldType(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  const PixMap& pm = PixMapOf(world);
  switch (pm.pixelSize) {
    case 1: return kQvGWorld1Bit;
    case 16: return kQvGWorld16Bit;
    case 32: return kQvGWorld32Bit;
    // Depth 8 alone does not tell grey from indexed; a missing table counts as indexed.
    case 8: return (pm.pmTable && *pm.pmTable && (**pm.pmTable).ctSeed == kGreyTableSeed) ? kQvGWorld8BitGray
                                                                                           : kQvGWorld8BitIndexed;
    default: QV_THROW(kQvErrParam);
  }
}

QvUnsPoint16 QvGetGWorldSize(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  const Rect& b = PixMapOf(world).bounds;
  // h is the width and v the height.
  return QvUnsPoint16{u16(b.right - b.left), u16(b.bottom - b.top)};
}

QvColorTable QvColorTableFromCTab(CTabHandle table) {
  Handle h = reinterpret_cast<Handle>(table);
  // The handle state is saved before HLock and restored at the end, so the caller's lock and purge
  // state survives. A nil or purged handle raises the unknown error with the OS code.
  const SInt8 state = HGetState(h);
  const OSErr err = MemError();
  if (err == nilHandleErr || err == memPurErr || !h || !*h) QV_THROW_OS(kQvErrUnknown, err);
  HLock(h);
  const ColorTable& t = **table;
  // The count is ctSize + 1, clamped to 0..256 and cut to the entries the handle really holds, at
  // eight bytes each after an eight-byte header. Example: ctSize 255 in a 136-byte handle gives
  // min(256, 16) = 16 colours.
  const SInt32 count = std::clamp<SInt32>(SInt32(t.ctSize) + 1, 0, 256);
  const Size available = (GetHandleSize(h) - 8) / 8;
  QvColorTable colours(u32(std::min<SInt64>(count, std::max<SInt64>(available, 0))));
  for (u32 i = 0; i < colours.GetTableSize(); ++i) {
    const RGBColor& c = t.ctTable[i].rgb;
    // Keeps the high byte of each 16-bit component: 0xABCD becomes 0xAB.
    colours.SetTableColor(i, u8(c.red >> 8), u8(c.green >> 8), u8(c.blue >> 8));
  }
  HSetState(h, state);
  return colours;
}

CTabHandle QvDupColorTable(CTabHandle table, u8 newSeed) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  QV_THROW_IF_NULL(*table, kQvErrInternal);
  const SInt16 size = (**table).ctSize;
  // The handle must hold the header and all ctSize + 1 entries, 16 + ctSize x 8 bytes, or the data
  // error is raised.
  if (size < 0 || GetHandleSize(reinterpret_cast<Handle>(table)) < 16 + Size(size) * 8) QV_THROW(kQvErrData);
  Handle copy = NewHandle(Size(size) * 8 + 16);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  std::memcpy(*copy, *table, size_t(size) * 8 + 16);
  auto* out = reinterpret_cast<CTabHandle>(copy);
  (**out).ctFlags = 0;
  if (newSeed) (**out).ctSeed = GetCTSeed();
  return out;
}

CTabHandle QvCTabFromColorTable(const QvColorTable& table) {
  // Always 256 entries (ctSize 255). The cleared handle leaves entries past the palette's count
  // black, and each entry's value is its index.
  Handle h = NewHandleClear(8 + 256 * 8);
  QV_THROW_IF_NULL(h, kQvErrMemory);
  auto* ctab = reinterpret_cast<CTabHandle>(h);
  ColorTable& t = **ctab;
  t.ctSeed = GetCTSeed();
  t.ctFlags = 0;
  t.ctSize = 255;
  const u32 count = std::min<u32>(table.GetTableSize(), 256);
  for (u32 i = 0; i < 256; ++i) {
    t.ctTable[i].value = SInt16(i);
    if (i < count) {
      const QvRGBColor c = table.GetTableColor(i);
      // Scaling by 256 puts the byte in the high half: 255 becomes 65280, not 65535.
      t.ctTable[i].rgb = RGBColor{UInt16(c.red * 256), UInt16(c.green * 256), UInt16(c.blue * 256)};
    }
  }
  return ctab;
}

QvBitmapImage* QvBitmapFromGWorld(GWorldPtr world) {
  CheckType(world, {kQvGWorld1Bit});
  const QvUnsPoint16 size = QvGetGWorldSize(world);
  std::unique_ptr<QvBitmapImage> image(Owned(new (std::nothrow)
                                                 QvBitmapImage(size.h, size.v, QvDefaultRowBytesProc, nullptr, 0)));
  // (width + 7) / 8 bytes hold a row's bits: a width of 10 takes 2.
  CopyRows(world, *image, (u64(size.h) + 7) / 8);
  return image.release();
}

QvGrayscaleImage* QvGrayscaleFromGWorld(GWorldPtr world) {
  CheckType(world, {kQvGWorld8BitGray});
  const QvUnsPoint16 size = QvGetGWorldSize(world);
  // The grey table runs from white (0) to black (255).
  std::unique_ptr<QvGrayscaleImage> image(
      Owned(new (std::nothrow) QvGrayscaleImage(size.h, size.v, 0, 255, QvDefaultRowBytesProc, nullptr, 0)));
  CopyRows(world, *image, size.h);
  return image.release();
}

QvIndexedImage* QvIndexedFromGWorld(GWorldPtr world) {
  CheckType(world, {kQvGWorld8BitIndexed});
  const QvUnsPoint16 size = QvGetGWorldSize(world);
  // The image gets the offscreen's own colour table, so the copied indexes keep their colours.
  const QvColorTable colours = QvColorTableFromCTab(PixMapOf(world).pmTable);
  std::unique_ptr<QvIndexedImage> image(
      Owned(new (std::nothrow) QvIndexedImage(size.h, size.v, &colours, QvDefaultRowBytesProc, nullptr, 0)));
  CopyRows(world, *image, size.h);
  return image.release();
}

QvRGBImage* QvRGBFromGWorld(GWorldPtr world) {
  CheckType(world, {kQvGWorld16Bit, kQvGWorld32Bit});
  const QvUnsPoint16 size = QvGetGWorldSize(world);
  std::unique_ptr<QvRGBImage> image(Owned(new (std::nothrow)
                                              QvRGBImage(size.h, size.v, QvDefaultRowBytesProc, nullptr, 1)));
  if (size.h == 0 || size.v == 0) return image.release();
  PixelsLock pixels(world);
  QvImageLock lock(*image);
  const QvUnsRect32 all{0, 0, size.v, size.h};
  if (QvGetGWorldType(world) == kQvGWorld32Bit) {
    QvImage::Strip8BitPixelData(4, 3, 1, pixels.RowBytes(), image->GetRowBytes(), all, all, pixels.Base(),
                                lock.Pixels());
  } else {
    for (u64 y = 0; y < size.v; ++y) {
      const auto* in = reinterpret_cast<const u16*>(pixels.Base() + y * pixels.RowBytes());
      u8* out = lock.Pixels() + y * image->GetRowBytes();
      for (u64 x = 0; x < size.h; ++x, out += 3) {
        const u32 p = in[x];
        // 16-bit pixels hold 5-bit red, green and blue in bits 10-14, 5-9 and 0-4. Each is widened
        // to 8 bits by repeating its top three bits below it, so 31 gives 255, 0 gives 0 and 16
        // gives 132.
        out[0] = u8(((p >> 7) & 0xF8) | ((p >> 12) & 7));
        out[1] = u8(((p >> 2) & 0xF8) | ((p >> 7) & 7));
        out[2] = u8(((p << 3) & 0xF8) | ((p >> 2) & 7));
      }
    }
  }
  return image.release();
}

// --- buffer ---

QvGWorldBuffer::~QvGWorldBuffer() = default;

// A buffer holding an offscreen cannot be copied, so Clone raises the not-supported error.
QvBaseBuffer* QvGWorldBuffer::Clone() const { QV_THROW(kQvErrNotSupported); }

// Returns null without an offscreen. Otherwise the pixels stay locked until UnlockSelf, and a
// failed lock raises the memory error.
void* QvGWorldBuffer::LockSelf() {
  if (!mGWorld) return nullptr;
  PixMapHandle pm = GetGWorldPixMap(mGWorld);
  if (!LockPixels(pm)) QV_THROW(kQvErrMemory);
  return GetPixBaseAddr(pm);
}

void QvGWorldBuffer::UnlockSelf() const {
  if (mGWorld) UnlockPixels(GetGWorldPixMap(mGWorld));
}

// There is no storage to make: the offscreen set through SetGWorldPtr already holds the pixels.
void QvGWorldBuffer::AllocSelf(u32) {}

void QvGWorldBuffer::FreeSelf() {
  DisposeGWorld(mGWorld);
  mGWorld = nullptr;
}

// --- image ---

namespace {
QvGWorldBuffer* NewGWorldBuffer() {
  auto* buffer = new (std::nothrow) QvGWorldBuffer;
  QV_THROW_IF_NULL(buffer, kQvErrMemory);
  return buffer;
}
}  // namespace

QvGWorldImage::QvGWorldImage()
    : QvRealImage(0, 0, 8, 4, QvDefaultRowBytesProc, NewGWorldBuffer(), kQvImageTypeRGB32, 0) {
  // The base gave the empty buffer a block of zero bytes; an offscreen image holds none until it
  // has an offscreen.
  GetBuffer()->Free();
}

QvGWorldImage::QvGWorldImage(u32 width, u32 height, QvGWorldType type, const QvColorTable* table, u8 fill)
    : QvGWorldImage() {
  // The offscreen is made first, then the base image takes its type, size and row layout; filling
  // comes last so that it covers the final buffer.
  RealAllocBuffer(width, height, type, table);
  MakeRealImageSane();
  if (fill) SetBufferToBackground();
}

QvGWorldImage::QvGWorldImage(GWorldPtr world, u8 adopt) : QvGWorldImage() {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  // Adopting uses the given offscreen as the pixel store. Otherwise a new offscreen is made with
  // the same type, size and, for indexed, colour table, and the given one's pixels are not copied.
  if (adopt) {
    mGWorld = world;
    Buffer()->SetGWorldPtr(world);
  } else {
    const QvGWorldType type = QvGetGWorldType(world);
    const QvUnsPoint16 size = QvGetGWorldSize(world);
    if (type == kQvGWorld8BitIndexed) {
      const QvColorTable colours = QvColorTableFromCTab(PixMapOf(world).pmTable);
      RealAllocBuffer(size.h, size.v, type, &colours);
    } else {
      RealAllocBuffer(size.h, size.v, type, nullptr);
    }
  }
  MakeRealImageSane();
}

QvGWorldImage::~QvGWorldImage() = default;

QvGWorldType QvGWorldImage::GetGWorldType() const { return QvGetGWorldType(mGWorld); }

void QvGWorldImage::SetGWorldAsPort() const {
  if (mGWorld) SetGWorld(mGWorld, nullptr);
}

void QvGWorldImage::RealAllocBuffer(u32 width, u32 height, QvGWorldType type, const QvColorTable* table) {
  // The type must name one of the kLayouts rows.
  if (type > kQvGWorld32Bit) QV_THROW(kQvErrParam);
  // The offscreen's rectangle has 16-bit sides.
  if (width > 0x7FFF || height > 0x7FFF) QV_THROW(kQvErrMemory);
  CTabHandle ctab = nullptr;
  if (type == kQvGWorld8BitGray) {
    ctab = GetCTable(40);
    QV_THROW_IF_NULL(ctab, kQvErrMemory);
  } else if (type == kQvGWorld8BitIndexed) {
    // Indexed offscreens take the given palette as a 256-entry table, or GetCTable(8) when none is
    // given.
    ctab = table ? QvCTabFromColorTable(*table) : GetCTable(8);
    QV_THROW_IF_NULL(ctab, kQvErrMemory);
  }
  Rect bounds{0, 0, SInt16(height), SInt16(width)};
  GWorldPtr world = nullptr;
  const OSErr err = NewGWorld(&world, kLayouts[type].pixelSize, &bounds, ctab, nullptr, 0);
  // The offscreen keeps its own copy of the table.
  if (ctab) DisposeCTable(ctab);
  // The old offscreen is freed only after the new one exists, so a failure leaves the image as it
  // was.
  if (err != noErr || !world) QV_THROW_OS(kQvErrMemory, err);
  FreeBuffer();
  mGWorld = world;
  Buffer()->SetGWorldPtr(world);
  // Alloc(0) goes to the empty AllocSelf, so no bytes are allocated here.
  Buffer()->Alloc(0);
}

void QvGWorldImage::MakeRealImageSane() {
  if (!mGWorld) return;
  const Layout& layout = kLayouts[QvGetGWorldType(mGWorld)];
  const QvUnsPoint16 size = QvGetGWorldSize(mGWorld);
  PixelsLock pixels(mGWorld);
  SetImageType(layout.tag);
  // QvImage::SetSize is named because this class's own SetSize does nothing; the size comes from
  // the offscreen's bounds.
  QvImage::SetSize(size.h, size.v);
  SetPixelLayout(layout.bitsPerChannel, layout.channels, pixels.RowBytes());
}

QvColorTable QvGWorldImage::Colors() const { return QvColorTableFromCTab(PixMapOf(mGWorld).pmTable); }

QvImage* QvGWorldImage::Duplicate() {
  // Without an offscreen, the copy is an empty image too.
  if (!mGWorld) return Owned(new (std::nothrow) QvGWorldImage());
  const QvGWorldType type = GetGWorldType();
  std::unique_ptr<QvGWorldImage> copy;
  if (type == kQvGWorld8BitIndexed) {
    const QvColorTable colours = Colors();
    copy.reset(Owned(new (std::nothrow) QvGWorldImage(GetWidth(), GetHeight(), type, &colours, 0)));
  } else {
    copy.reset(Owned(new (std::nothrow) QvGWorldImage(GetWidth(), GetHeight(), type, nullptr, 0)));
  }
  {
    QvImageLock from(*this);
    QvImageLock to(*copy);
    // The two offscreens may use different row bytes, so each row is copied on its own, up to the
    // shorter row.
    const u64 bytes = std::min(GetRowBytes(), copy->GetRowBytes());
    for (u64 y = 0; y < GetHeight(); ++y) {
      std::memcpy(to.Pixels() + y * copy->GetRowBytes(), from.Pixels() + y * GetRowBytes(), bytes);
    }
  }
  copy->CopyFormatInfo(this);
  copy->SetClientValue(GetClientValue());
  return copy.release();
}

// The size is fixed by the offscreen; Resize makes a new image instead.
void QvGWorldImage::SetSize(u32, u32) {}

void QvGWorldImage::DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex,
                              u16 gIndex, u16 bIndex, void* dst) const {
  if (!mGWorld) return;
  CheckInside(srcRect);
  if (srcRect.IsEmpty()) return;
  const SInt16 pixelSize = PixMapOf(mGWorld).pixelSize;
  // Zeroed so that an index past the colour table draws black; grey offscreens also go through
  // their table here.
  u8 lut[256][3] = {};
  if (pixelSize == 8) {
    const QvColorTable colours = Colors();
    for (u32 i = 0; i < std::min<u32>(colours.GetTableSize(), 256); ++i) {
      colours.GetTableColor(i, lut[i][0], lut[i][1], lut[i][2]);
    }
  } else if (pixelSize != 1 && pixelSize != 16 && pixelSize != 32) {
    return;
  }
  QvImageLock lock(*this);
  const u32 rowBytes = GetRowBytes();
  for (u32 y = srcRect.top; y < srcRect.bottom; ++y) {
    const u8* row = lock.Pixels() + u64(y) * rowBytes;
    for (u32 x = srcRect.left; x < srcRect.right; ++x) {
      u8 r, g, b;
      switch (pixelSize) {
        // A set 1-bit pixel draws black.
        case 1: r = g = b = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0 : 255; break;
        case 8: r = lut[row[x]][0], g = lut[row[x]][1], b = lut[row[x]][2]; break;
        case 16: {
          const u32 p = reinterpret_cast<const u16*>(row)[x];
          r = u8(((p >> 7) & 0xF8) | ((p >> 12) & 7));
          g = u8(((p >> 2) & 0xF8) | ((p >> 7) & 7));
          b = u8(((p << 3) & 0xF8) | ((p >> 2) & 7));
          break;
        }
        // For 32-bit pixels, the first byte of each four is skipped and the next three are R, G
        // and B.
        default: r = row[u64(x) * 4 + 1], g = row[u64(x) * 4 + 2], b = row[u64(x) * 4 + 3]; break;
      }
      u8* out = DestPixel(dst, srcRect, dstPt, dstRowBytes, pixelBytes, x, y);
      out[rIndex] = r;
      out[gIndex] = g;
      out[bIndex] = b;
    }
  }
}

// No rotated offscreen image is made; both overloads return null.
QvImage* QvGWorldImage::Rotate(float, const QvRGBColor&) { return nullptr; }

QvImage* QvGWorldImage::Rotate(float) { return nullptr; }

QvImage* QvGWorldImage::Resize(u32 width, u32 height) {
  QV_THROW_IF_NULL(mGWorld, kQvErrInternal);
  const QvGWorldType type = GetGWorldType();
  std::unique_ptr<QvGWorldImage> resized;
  QvColorTable colours;
  if (type == kQvGWorld8BitIndexed) colours = Colors();
  // The new offscreen has the same type and, for indexed, the same colour table, and starts filled
  // with the background.
  resized.reset(Owned(new (std::nothrow) QvGWorldImage(width, height, type,
                                                       type == kQvGWorld8BitIndexed ? &colours : nullptr, 1)));
  if (width == 0 || height == 0 || GetWidth() == 0 || GetHeight() == 0) return resized.release();
  QvImageLock from(*this);
  QvImageLock to(*resized);
  switch (type) {
    case kQvGWorld8BitGray:
      QvResize8Bit(from.Pixels(), to.Pixels(), 1, 1, 1, GetRowBytes(), resized->GetRowBytes(), GetWidth(), GetHeight(),
                   width, height, 0);
      break;
    case kQvGWorld8BitIndexed: {
      // Indexed pixels are resampled through an inverse map, built from the palette, with one
      // entry per 15-bit colour.
      std::unique_ptr<u8[]> invMap(new (std::nothrow) u8[kQv15BitColors]);
      QV_THROW_IF_NULL(invMap, kQvErrMemory);
      QvMakeInvColorMap(&colours, invMap.get());
      QvInvResizeIndexed(&colours, invMap.get(), from.Pixels(), to.Pixels(), 1, 1, GetRowBytes(),
                         resized->GetRowBytes(), GetWidth(), GetHeight(), width, height, 0);
      break;
    }
    case kQvGWorld32Bit:
      // The pointers start one byte into the pixels, past each pixel's leading byte as in
      // DrawAsRGB.
      QvResize8Bit(from.Pixels() + 1, to.Pixels() + 1, 3, 4, 4, GetRowBytes(), resized->GetRowBytes(), GetWidth(),
                   GetHeight(), width, height, 0);
      break;
    default: break;
  }
  return resized.release();
}

QvRealImage* QvGWorldImage::GetSelf(QvUnsRect32 rect) {
  QV_THROW_IF_NULL(mGWorld, kQvErrInternal);
  // The rectangle must lie inside this image; the piece is a new offscreen of the same type and
  // colour table.
  CheckInside(rect);
  const QvGWorldType type = GetGWorldType();
  const u32 w = rect.right - rect.left, h = rect.bottom - rect.top;
  QvColorTable colours;
  if (type == kQvGWorld8BitIndexed) colours = Colors();
  std::unique_ptr<QvGWorldImage> piece(
      Owned(new (std::nothrow) QvGWorldImage(w, h, type, type == kQvGWorld8BitIndexed ? &colours : nullptr, 1)));
  if (w && h) {
    QvImageLock from(*this);
    QvImageLock to(*piece);
    CopyPixelData(GetBitsPerChannel(), GetChannels(), GetRowBytes(), piece->GetRowBytes(), rect,
                  QvUnsRect32{0, 0, h, w}, from.Pixels(), to.Pixels());
  }
  return piece.release();
}

void QvGWorldImage::SetSelf(const QvUnsPoint32& pt, QvRealImage* src) {
  QV_THROW_IF_NULL(src, kQvErrInternal);
  // The source must have the same bits per channel and channel count, or the parameter error is
  // raised; the target rectangle at pt must lie inside this image.
  if (src->GetBitsPerChannel() != GetBitsPerChannel() || src->GetChannels() != GetChannels()) QV_THROW(kQvErrParam);
  const u32 w = src->GetWidth(), h = src->GetHeight();
  CheckInside(QvUnsRect32{pt.h, pt.v, pt.v + h, pt.h + w});
  if (!w || !h) return;
  QvImageLock from(*src);
  QvImageLock to(*this);
  CopyPixelData(GetBitsPerChannel(), GetChannels(), src->GetRowBytes(), GetRowBytes(), QvUnsRect32{0, 0, h, w},
                QvUnsRect32{pt.h, pt.v, pt.v + h, pt.h + w}, from.Pixels(), to.Pixels());
}

void QvGWorldImage::SetBufferToBackground() {
  if (mGWorld) QvRealImage::SetBufferToBackground();
}

// Storage comes only from RealAllocBuffer, which makes the offscreen.
void QvGWorldImage::AllocBuffer() {}

void QvGWorldImage::FreeBuffer() {
  QvGWorldBuffer* buffer = Buffer();
  if (!buffer || !buffer->IsAllocated()) return;
  // A locked buffer is unlocked before its offscreen is disposed of.
  if (buffer->IsLocked()) buffer->Unlock();
  // Freeing an allocated buffer disposes of the offscreen this image made.
  buffer->Free();
  mGWorld = nullptr;
}

QvRealImage* QvGWorldImage::GWorldToCanonical() const {
  QV_THROW_IF_NULL(mGWorld, kQvErrInternal);
  // The caller owns the result; 16-bit and 32-bit offscreens both become RGB images.
  switch (GetGWorldType()) {
    case kQvGWorld1Bit: return QvBitmapFromGWorld(mGWorld);
    case kQvGWorld8BitGray: return QvGrayscaleFromGWorld(mGWorld);
    case kQvGWorld8BitIndexed: return QvIndexedFromGWorld(mGWorld);
    default: return QvRGBFromGWorld(mGWorld);
  }
}

GWorldPtr QvGWorldFromPicture(PicHandle picture) {
  QV_THROW_IF_NULL(picture, kQvErrInternal);
  Handle h = reinterpret_cast<Handle>(picture);
  const SInt8 state = HGetState(h);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  // The current port and device are saved here and restored before the offscreen is returned.
  GetGWorld(&savedPort, &savedDevice);
  // The picture cannot be purged while it is drawn; its handle state is restored on every exit.
  HNoPurge(h);
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  // An inverted frame is a damaged picture, not a lack of memory.
  if (frame.right < frame.left || frame.bottom < frame.top) {
    HSetState(h, state);
    QV_THROW(kQvErrData);
  }
  // Moved to the origin, so the offscreen's bounds start at (0, 0) with the picture's size.
  OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
  GWorldPtr world = nullptr;
  const OSErr err = NewGWorld(&world, 32, &frame, nullptr, nullptr, 0);
  if (err != noErr || !world) {
    HSetState(h, state);
    QV_THROW_OS(kQvErrMemory, err);
  }
  SetGWorld(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  LockPixels(pm);
  // Erased while the pixels are locked and before the picture draws into them.
  EraseRect(&frame);
  DrawPicture(picture, &frame);
  UnlockPixels(pm);
  SetGWorld(savedPort, savedDevice);
  HSetState(h, state);
  // The caller owns the offscreen and disposes of it.
  return world;
}
