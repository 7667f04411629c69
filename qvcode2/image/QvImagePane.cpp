/*
 * Shows an image, scaled by an integer multiplier or divisor, inside a viewable rectangle of the
 * current port. When an image is given, Init allocates a 32-bit offscreen and Render fills it from
 * the image, plus a margin of the blend colour. Draw clips to the viewable rectangle, then runs
 * DeviceLoop, which reaches DrawToDevice through sDrawing. DrawToDevice copies the visible part of
 * the offscreen with CopyBits, scaling it, and paints the rest with the back pattern. Zoom,
 * viewable-rectangle and image changes all pass through ScrollTo so the scroll position stays in
 * range.
 */
#include "qvcode2/image/QvImagePane.h"

#include <algorithm>

#include "platform/toolbox/MacResources.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"

// Init copies this into each pane, so changing it affects only panes initialised afterwards.
QvRGBColor QvImagePane::sDefaultBlendColor = {255, 255, 255};

namespace {

// Render's DrawAsRGB calls write red, green and blue at byte offsets 1, 2 and 3 of each 4-byte
// pixel.
constexpr u16 kPixelBytes = 4;

// When low exceeds high the result is low: ClampLong(5, 0, -1) gives max(0, -1) = 0.
long ClampLong(long value, long low, long high) { return std::max(low, std::min(value, high)); }

// QuickDraw's Rect stores top, left, bottom, right, hence the reordering; each coordinate
// saturates to 16 bits, so 40000 becomes 32767 rather than wrapping.
Rect ToRect(long left, long top, long right, long bottom) {
  auto clamp16 = [](long v) { return SInt16(ClampLong(v, -32768, 32767)); };
  return {clamp16(top), clamp16(left), clamp16(bottom), clamp16(right)};
}

// The pane a device-loop pass draws: the loop hands a 32-bit value through, so the pane is parked
// here for the length of one Draw.
QvImagePane* sDrawing = nullptr;

// The DeviceLoop callback ignores its user value and reads sDrawing, so it does nothing outside a
// Draw.
void DrawingProc(SInt16 depth, SInt16 flags, GDHandle device, SInt32) {
  if (sDrawing != nullptr) sDrawing->DrawToDevice(depth, flags, device);
}

// Fills the rectangle with a colour pattern of the resource file; a missing pattern leaves it.
void FillWithPattern(const Rect& r, SInt16 patternID) {
  // Empty strips are common: the strip above the image is empty when the image starts at the top
  // edge.
  if (r.left >= r.right || r.top >= r.bottom) return;
  PixPatHandle pattern = GetPixPat(patternID);
  if (pattern == nullptr) return;
  FillCRect(&r, pattern);
  DisposePixPat(pattern);
}

}  // namespace

// No image, so no offscreen is made.
QvImagePane::QvImagePane() { Init({0, 0, 0, 0}, nullptr, 0); }

QvImagePane::QvImagePane(const QvIntRect32& viewable, QvImage* image, u8 option) { Init(viewable, image, option); }

// The pane deletes the mask it holds, but never the image.
QvImagePane::~QvImagePane() {
  delete mMask;
  DisposeOffscreen();
}

// Every field is set before AllocGWorld runs, because its DisposeOffscreen reads mGWorld.
// AllocGWorld can raise kQvErrMemory.
void QvImagePane::Init(const QvIntRect32& viewable, QvImage* image, u8 option) {
  mOption = option;
  mViewable = viewable;
  mImage = image;
  mZoom = kOneToOne;
  mScrollH = mScrollV = 0;
  mMask = nullptr;
  mPreRender = mPostRender = nullptr;
  mBlendColor = sDefaultBlendColor;
  if (mImage != nullptr) {
    AllocGWorld();
    UpdateGWorld();
  }
}

// ---- zoom and scrolling

void QvImagePane::SetZoomFactor(u32 factor) {
  // When the divisor is too large, the result is 1:8 whatever the multiplier, so 0x00090009
  // becomes 1:8. A zero part becomes 1, so 0x30000 becomes 3:1. A factor with both parts in range,
  // such as 2:3, is kept as given.
  const u32 multiplier = factor >> 16;
  const u32 divisor = factor & 0xFFFF;
  if (divisor > kMaxScale) {
    mZoom = 0x10000 | kMaxScale;
  } else if (multiplier > kMaxScale) {
    mZoom = (kMaxScale << 16) | 1;
  } else {
    // Neither part may be 0: that would divide by nothing.
    mZoom = (std::max<u32>(multiplier, 1) << 16) | std::max<u32>(divisor, 1);
  }
  // The magnified size changed, so the old scroll position may now be out of range.
  ScrollTo(mScrollH, mScrollV);
}

// While the divisor exceeds 1, subtracting 1 lowers only the low half, so 0x10004 (1:4) becomes
// 0x10003 (1:3). After that the multiplier grows, 1:1 to 2:1, and stops at 8:1.
void QvImagePane::ZoomIn() {
  if (Divisor() > 1) {
    SetZoomFactor(mZoom - 1);
  } else if (Multiplier() < kMaxScale) {
    SetZoomFactor(((Multiplier() + 1) << 16) | 1);
  }
}

// Mirrors ZoomIn: 3:1 becomes 2:1, 1:1 becomes 1:2, and zooming out stops at 1:8.
void QvImagePane::ZoomOut() {
  if (Multiplier() > 1) {
    SetZoomFactor(((Multiplier() - 1) << 16) | 1);
  } else if (Divisor() < kMaxScale) {
    SetZoomFactor(0x10000 | (Divisor() + 1));
  }
}

QvUnsPoint32 QvImagePane::GetImageSizeAtMag() const {
  if (mImage == nullptr) {
    // A viewable rectangle with a negative extent counts as 0.
    return {u32(std::max<i64>(0, i64(mViewable.right) - mViewable.left)),
            u32(std::max<i64>(0, i64(mViewable.bottom) - mViewable.top))};
  }
  const u32 m = Multiplier();
  const u32 d = Divisor();
  // The product is taken in 64 bits, and a partly covered pixel counts as a whole one: a width of
  // 10 at 1:4 gives 10 / 4 = 2, plus 1, which is 3.
  return {u32(u64(mImage->GetWidth()) * m / d + (mImage->GetWidth() % d != 0 ? 1 : 0)),
          u32(u64(mImage->GetHeight()) * m / d + (mImage->GetHeight() % d != 0 ? 1 : 0))};
}

void QvImagePane::ScrollTo(long h, long v) {
  const QvUnsPoint32 size = GetImageSizeAtMag();
  // The scroll range runs from 0 to the magnified size minus the viewable size. An image 300 wide
  // at 2:1 is 600 wide; in a 200-wide view maxH is 400, so ScrollTo(500, …) stops at 400. When the
  // image fits, the range is 0.
  const long maxH = std::max<long>(0, long(size.h) - (long(mViewable.right) - mViewable.left));
  const long maxV = std::max<long>(0, long(size.v) - (long(mViewable.bottom) - mViewable.top));
  mScrollH = ClampLong(h, 0, maxH);
  mScrollV = ClampLong(v, 0, maxV);
}

void QvImagePane::SetViewableRect(const QvIntRect32& viewable) {
  mViewable = viewable;
  // A larger rectangle lowers the maximum, so the position is clamped again.
  ScrollTo(mScrollH, mScrollV);
}

long QvImagePane::OriginH() const {
  const long room = long(mViewable.right) - mViewable.left - long(GetImageSizeAtMag().h);
  // A 100-wide image in a 400-wide view starts at 150.
  return room > 0 ? room / 2 : -mScrollH;
}

long QvImagePane::OriginV() const {
  const long room = long(mViewable.bottom) - mViewable.top - long(GetImageSizeAtMag().v);
  return room > 0 ? room / 2 : -mScrollV;
}

bool QvImagePane::ScreenToImage(QvIntPoint32 screen, QvIntPoint32& image) const {
  const long d = long(Divisor());
  const long m = long(Multiplier());
  auto toImage = [&](long onMag, long extent) {
    // At a reduction, each screen pixel stands for d source pixels, and the middle one is picked
    // unless it lies at or past the image edge. With d = 4, an offset of 2 and a width of 10: 8 +
    // 2 = 10 is not below 10, so the result is 8.
    if (d > 1) {
      const long scaled = onMag * d;
      return scaled + d / 2 < extent ? scaled + d / 2 : scaled;
    }
    // Rounds towards minus infinity, so a point left of the image stays outside it.
    return onMag >= 0 ? onMag / m : -((-onMag + m - 1) / m);
  };
  const long width = mImage != nullptr ? long(mImage->GetWidth()) : 0;
  const long height = mImage != nullptr ? long(mImage->GetHeight()) : 0;
  // The offset is taken from the viewable rectangle's corner plus the origin, which puts 0 at the
  // image's first magnified pixel.
  const long h = toImage(long(screen.h) - mViewable.left - OriginH(), width);
  const long v = toImage(long(screen.v) - mViewable.top - OriginV(), height);
  // The point is written even when the call returns false.
  image = {i32(h), i32(v)};
  return mImage != nullptr && h >= 0 && v >= 0 && h < width && v < height;
}

bool QvImagePane::ImageToScreen(QvIntPoint32 image, QvIntPoint32& screen) const {
  const long d = long(Divisor());
  const long m = long(Multiplier());
  // Division truncates: at 1:4, image pixel 9 lands on magnified pixel 2.
  const long h = long(image.h) * m / d + mViewable.left + OriginH();
  const long v = long(image.v) * m / d + mViewable.top + OriginV();
  screen = {i32(h), i32(v)};
  return mImage != nullptr && image.h >= 0 && image.v >= 0 && u32(image.h) < mImage->GetWidth() &&
         u32(image.v) < mImage->GetHeight();
}

// ---- the offscreen

QvUnsPoint32 QvImagePane::NeededGWorldSize() const {
  // Callers check that mImage is set before calling.
  return {mImage->GetWidth() + kMargin, mImage->GetHeight() + kMargin};
}

void QvImagePane::AllocGWorld() {
  // The old offscreen is freed first, so a failed allocation leaves mGWorld null.
  DisposeOffscreen();
  const QvUnsPoint32 size = NeededGWorldSize();
  // QuickDraw bounds are 16-bit, so a larger offscreen cannot be described.
  if (size.h > 32767 || size.v > 32767) QV_THROW(kQvErrMemory);
  const Rect bounds{0, 0, SInt16(size.v), SInt16(size.h)};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || world == nullptr) QV_THROW(kQvErrMemory);
  mGWorld = world;
}

void QvImagePane::DisposeOffscreen() {
  if (mGWorld == nullptr) return;
  DisposeGWorld(mGWorld);
  mGWorld = nullptr;
}

void QvImagePane::ImageChanged(QvImage* image) {
  // The -1 value drops the image. Re-clamping then bounds the scroll by the viewable size, which
  // GetImageSizeAtMag returns when there is no image.
  if (image == reinterpret_cast<QvImage*>(-1)) {
    mImage = nullptr;
    DisposeOffscreen();
    ScrollTo(mScrollH, mScrollV);
    return;
  }
  if (image != nullptr) mImage = image;
  if (mImage == nullptr) return;
  bool fits = false;
  if (mGWorld != nullptr) {
    PixMapHandle pixels = GetGWorldPixMap(mGWorld);
    const Rect& bounds = (*pixels)->bounds;
    const QvUnsPoint32 size = NeededGWorldSize();
    // An offscreen of exactly the needed size is reused; any other size is allocated again.
    fits = u32(bounds.right - bounds.left) == size.h && u32(bounds.bottom - bounds.top) == size.v;
  }
  if (!fits) AllocGWorld();
  UpdateGWorld();
  ScrollTo(mScrollH, mScrollV);
}

QvImage* QvImagePane::SwapTransparency(QvImage* mask) {
  QvImage* previous = mMask;
  // The pane now holds the new mask, which its destructor deletes. Null removes masking on the
  // next render.
  mMask = mask;
  UpdateGWorld();
  return previous;
}

void QvImagePane::UpdateGWorld() {
  if (mImage == nullptr) return;
  // The whole image is rendered, but not the margin.
  Render({0, 0, mImage->GetHeight(), mImage->GetWidth()});
}

void QvImagePane::RectChanged(const QvUnsRect32& rect) {
  if (mImage == nullptr) return;
  QvUnsRect32 inside;
  if (!QvIntersect(rect, QvUnsRect32{0, 0, mImage->GetHeight(), mImage->GetWidth()}, inside)) return;
  Render(inside);
}

void QvImagePane::Render(const QvUnsRect32& rect) {
  if (mGWorld == nullptr) return;
  PixMapHandle pixels = GetGWorldPixMap(mGWorld);
  // If the pixels cannot be locked, the render is skipped silently. From here on, Unlock releases
  // them on every exit, including a throw from the draw calls.
  if (!LockPixels(pixels)) return;
  struct Unlock {
    PixMapHandle pixels;
    ~Unlock() { UnlockPixels(pixels); }
  } unlock{pixels};
  void* base = GetPixBaseAddr(pixels);
  const u32 rowBytes = u32(GetPixRowBytes(pixels));

  if (mPreRender != nullptr) mPreRender(this);
  if (mMask != nullptr) {
    // The rectangle is first filled with the mask pattern in the offscreen, then the masked draw
    // goes over it. The current port is switched to the offscreen and restored around the fill. A
    // missing pattern raises kQvErrInternal with the resource error.
    PixPatHandle pattern = GetPixPat(kMaskPatternID);
    if (pattern == nullptr) QV_THROW_OS(kQvErrInternal, ResError());
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    ::GetGWorld(&savedPort, &savedDevice);
    SetGWorld(mGWorld, nullptr);
    const Rect area = ToRect(rect.left, rect.top, rect.right, rect.bottom);
    FillCRect(&area, pattern);
    SetGWorld(savedPort, savedDevice);
    DisposePixPat(pattern);
    // The destination point equals the source corner, so offscreen coordinates match image
    // coordinates.
    mImage->DrawAsRGBMasked(mMask, rect, {rect.left, rect.top}, rowBytes, kPixelBytes, 1, 2, 3, base);
  } else {
    mImage->DrawAsRGB(rect, {rect.left, rect.top}, rowBytes, kPixelBytes, 1, 2, 3, base);
  }
  const u32 w = mImage->GetWidth();
  const u32 h = mImage->GetHeight();
  // Fills the margin with the blend colour. DrawToDevice rounds source edges up, and at 1:4 a
  // 10-pixel width gives a source edge of 3 × 4 = 12. The kMargin of 8 covers the most overshoot a
  // divisor of up to 8 can give.
  QvImage::SetRGBPixelData(mBlendColor, {w, 0, h + kMargin, w + kMargin}, rowBytes, kPixelBytes, 1, 2, 3, base);
  QvImage::SetRGBPixelData(mBlendColor, {0, h, h + kMargin, w}, rowBytes, kPixelBytes, 1, 2, 3, base);
  if (mPostRender != nullptr) mPostRender(this);
}

// ---- drawing

void QvImagePane::Draw() {
  const Rect viewable = ToRect(mViewable.left, mViewable.top, mViewable.right, mViewable.bottom);
  RgnHandle savedClip = NewRgn();
  RgnHandle area = NewRgn();
  // If regions cannot be made, the pane clips to the viewable rectangle and draws once, for the
  // main device at depth 8.
  if (savedClip == nullptr || area == nullptr) {
    if (savedClip != nullptr) DisposeRgn(savedClip);
    if (area != nullptr) DisposeRgn(area);
    ClipRect(&viewable);
    DrawToDevice(8, 0, GetMainDevice());
    return;
  }
  GetClip(savedClip);
  RectRgn(area, &viewable);
  // Intersecting with the caller's clip keeps drawing inside what the caller already allowed.
  SectRgn(area, savedClip, area);
  SetClip(area);
  // The previous pane is restored afterwards, so a nested Draw of another pane leaves sDrawing as
  // it found it.
  QvImagePane* outer = sDrawing;
  sDrawing = this;
  try {
    DeviceLoop(area, DrawingProc, 0, 0);
  } catch (...) {
    sDrawing = outer;
    SetClip(savedClip);
    DisposeRgn(savedClip);
    DisposeRgn(area);
    throw;
  }
  sDrawing = outer;
  SetClip(savedClip);
  DisposeRgn(savedClip);
  DisposeRgn(area);
}

void QvImagePane::DrawToDevice(SInt16 depth, SInt16, GDHandle) {
  RGBColor savedFore;
  RGBColor savedBack;
  GetForeColor(&savedFore);
  GetBackColor(&savedBack);
  // Black and white are set so that CopyBits does not colour the copied pixels.
  ForeColor(blackColor);
  BackColor(whiteColor);

  const long left = mViewable.left;
  const long top = mViewable.top;
  const long right = mViewable.right;
  const long bottom = mViewable.bottom;
  if (mImage == nullptr || mGWorld == nullptr) {
    FillWithPattern(ToRect(left, top, right, bottom), kBackPatternID);
  } else {
    const QvUnsPoint32 size = GetImageSizeAtMag();
    const long originH = left + OriginH();
    const long originV = top + OriginV();
    // The visible part of the magnified image, in port coordinates.
    const long dl = std::max(left, originH);
    const long dt = std::max(top, originV);
    const long dr = std::min(right, originH + long(size.h));
    const long db = std::min(bottom, originV + long(size.v));
    if (dl < dr && dt < db) {
      const long m = long(Multiplier());
      const long d = long(Divisor());
      // Whole source pixels, the destination grown to match; the clip keeps it inside.
      const long sl = (dl - originH) * d / m;
      const long st = (dt - originV) * d / m;
      const long sr = ((dr - originH) * d + m - 1) / m;
      const long sb = ((db - originV) * d + m - 1) / m;
      const Rect src = ToRect(sl, st, sr, sb);
      const Rect dst = ToRect(originH + sl * m / d, originV + st * m / d, originH + (sr * m + d - 1) / d,
                              originV + (sb * m + d - 1) / d);
      GrafPtr port = nullptr;
      GetPort(&port);
      CopyBits(GetPortBitMapForCopyBits(mGWorld), GetPortBitMapForCopyBits(port), &src, &dst,
               depth <= 8 ? ditherCopy : srcCopy, nullptr);
    }
    // The rest of the viewable rectangle shows the back pattern.
    FillWithPattern(ToRect(left, top, right, dt), kBackPatternID);
    FillWithPattern(ToRect(left, db, right, bottom), kBackPatternID);
    // Together the four strips cover the viewable rectangle outside the copied part.
    FillWithPattern(ToRect(left, dt, dl, db), kBackPatternID);
    FillWithPattern(ToRect(dr, dt, right, db), kBackPatternID);
  }
  RGBForeColor(&savedFore);
  RGBBackColor(&savedBack);
}
