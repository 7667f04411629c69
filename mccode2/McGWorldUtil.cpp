/*
 * Reads the type, depth and colour table of offscreens, builds images from them, and fills or
 * copies rectangles of 32-bit pixels in place. Fill and copy follow one path. Is32Bit rejects
 * other offscreens, and OptionalLock keeps the pixels locked while PixelsOf's base address is in
 * use. Each row is then addressed through rowBytes, because a row can be longer than width times 4
 * bytes.
 */
#include "mccode2/McGWorldUtil.h"

#include <algorithm>
#include <cstring>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// Base address, row stride and size in pixels of an offscreen, taken while its pixels are locked.
struct Pixels32 {
  u8* base;
  u64 rowBytes;
  u32 width;
  u32 height;
};

// False for a null offscreen, a null or purged pixel map, or any depth but 32.
bool Is32Bit(GWorldPtr world) {
  PixMapHandle pm = world ? GetGWorldPixMap(world) : nullptr;
  return pm && *pm && (**pm).pixelSize == 32;
}

Pixels32 PixelsOf(GWorldPtr world) {
  PixMapHandle pm = GetGWorldPixMap(world);
  const QvUnsPoint16 size = QvGetGWorldSize(world);
  return {reinterpret_cast<u8*>(GetPixBaseAddr(pm)), u64(GetPixRowBytes(pm)), size.h, size.v};
}

// Locks unless the caller already holds the pixels locked; unlocks what it locked.
class OptionalLock {
 public:
  // mOk is true when the caller already holds the lock or LockPixels succeeded; only in the second
  // case does the destructor unlock.
  OptionalLock(GWorldPtr world, u8 alreadyLocked) : mPixMap(GetGWorldPixMap(world)) {
    mLocked = !alreadyLocked && LockPixels(mPixMap);
    mOk = alreadyLocked || mLocked;
  }
  ~OptionalLock() {
    if (mLocked) UnlockPixels(mPixMap);
  }
  OptionalLock(const OptionalLock&) = delete;
  OptionalLock& operator=(const OptionalLock&) = delete;
  bool Ok() const { return mOk; }

 private:
  PixMapHandle mPixMap;
  bool mLocked = false;
  bool mOk = false;
};

}  // namespace

u16 McGWorldUtil::GetGWorldDepth(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  PixMapHandle pm = GetGWorldPixMap(world);
  // pixelSize is read only while the pixels are locked; a failed lock raises instead of answering.
  if (!LockPixels(pm)) QV_THROW(kQvErrMemory);
  const u16 depth = u16((**pm).pixelSize);
  UnlockPixels(pm);
  return depth;
}

QvColorTable McGWorldUtil::ColorTableFromGWorld(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  return QvColorTableFromCTab((**GetGWorldPixMap(world)).pmTable);
}

QvRGBImage* McGWorldUtil::CreateRGBImageFromGWorld(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  if (QvGetGWorldType(world) != kQvGWorld32Bit) QV_THROW(kQvErrParam);
  return QvRGBFromGWorld(world);
}

QvImage* McGWorldUtil::CreateImageFromGWorld(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  switch (QvGetGWorldType(world)) {
    case kQvGWorld1Bit: return QvBitmapFromGWorld(world);
    // An 8-bit grey offscreen gives null rather than raising.
    case kQvGWorld8BitGray: return nullptr;
    case kQvGWorld8BitIndexed: return QvIndexedFromGWorld(world);
    case kQvGWorld16Bit: QV_THROW(kQvErrParam);
    // 32-bit offscreens come here, as does any type not listed above.
    default: return QvRGBFromGWorld(world);
  }
}

void McGWorldUtil::FillGWorldRect32(GWorldPtr world, u8 alreadyLocked, const QvUnsRect16& rect,
                                    const QvRGBColor& colour) {
  if (!Is32Bit(world)) return;
  OptionalLock lock(world, alreadyLocked);
  if (!lock.Ok()) return;
  const Pixels32 p = PixelsOf(world);
  // Clips the right and bottom edges to the offscreen; a rectangle that starts at or past either
  // edge fills nothing.
  const u32 right = std::min<u32>(rect.right, p.width), bottom = std::min<u32>(rect.bottom, p.height);
  if (!p.base || rect.left >= right || rect.top >= bottom) return;
  // Pixel bytes in memory order: pad, red, green, blue.
  const u8 pixel[4] = {0, colour.red, colour.green, colour.blue};
  // Offsets are computed in 64 bits so that row times rowBytes cannot wrap.
  for (u64 y = rect.top; y < bottom; ++y) {
    u8* out = p.base + y * p.rowBytes + u64(rect.left) * 4;
    for (u32 x = rect.left; x < right; ++x, out += 4) std::memcpy(out, pixel, 4);
  }
}

void McGWorldUtil::CopyGWorldRect32(GWorldPtr source, u8 sourceLocked, GWorldPtr dest, u8 destLocked,
                                    const QvUnsRect16& rect, const QvUnsPoint16& destPoint) {
  if (!Is32Bit(source) || !Is32Bit(dest)) return;
  OptionalLock sourceLock(source, sourceLocked);
  if (!sourceLock.Ok()) return;
  OptionalLock destLock(dest, destLocked);
  if (!destLock.Ok()) return;
  const Pixels32 s = PixelsOf(source), d = PixelsOf(dest);
  if (!s.base || !d.base) return;
  // The copied block: the rectangle within the source, then within the destination at the point.
  u64 w = rect.right > rect.left ? u64(std::min<u32>(rect.right, s.width)) - std::min<u32>(rect.left, s.width) : 0;
  u64 h = rect.bottom > rect.top ? u64(std::min<u32>(rect.bottom, s.height)) - std::min<u32>(rect.top, s.height) : 0;
  // Example: source columns 5 to 30 of a 20-pixel-wide source give w = 15. With destPoint.h 10 in
  // an 18-pixel-wide destination, w shrinks to 8. A rectangle that starts past the source's edge
  // gives 0.
  w = std::min<u64>(w, destPoint.h < d.width ? d.width - destPoint.h : 0);
  h = std::min<u64>(h, destPoint.v < d.height ? d.height - destPoint.v : 0);
  if (w == 0 || h == 0) return;
  for (u64 y = 0; y < h; ++y) {
    const u8* from = s.base + (rect.top + y) * s.rowBytes + u64(rect.left) * 4;
    u8* to = d.base + (destPoint.v + y) * d.rowBytes + u64(destPoint.h) * 4;
    // memmove tolerates overlapping ranges, as when source and destination are the same offscreen.
    std::memmove(to, from, w * 4);
  }
}
