#include "application/controls/CQvFrameView.h"

#include <algorithm>
#include <new>
#include <string>

#include "application/dialogs/QvAlertString.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/UDrawingState.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/readers/QvReaderGuards.h"

QvRGBColor CQvFrameView::sDefaultBackgroundColor = {255, 255, 255};
CQvFrameView::QvOnionSkinningMode CQvFrameView::sDefaultOnionSkinningMode = 0;

namespace {

// Powers of two either side of 1:1: steps below it divide by the reduction, steps above multiply
// by the enlargement.
i64 Reduction(u8 magnification) { return i64(1) << (CQvFrameView::kNormalMag - magnification); }
i64 Enlargement(u8 magnification) { return i64(1) << (magnification - CQvFrameView::kNormalMag); }

SInt16 Clamp16(i64 v) { return SInt16(std::clamp<i64>(v, -32768, 32767)); }

// The part of a logical-screen rectangle that lies inside a frame placed at `place`, in the
// frame's own coordinates.
QvUnsRect32 InFrame(const QvUnsRect32& shown, const QvUnsRect32& place) {
  return {shown.left - place.left, shown.top - place.top, shown.bottom - place.top, shown.right - place.left};
}

// The offscreen's pixels, each 4 bytes with red, green and blue at 1, 2 and 3.
struct OffscreenPixels {
  void* base;
  u32 rowBytes;
};

OffscreenPixels PixelsOf(GWorldPtr world) {
  PixMapHandle map = GetGWorldPixMap(world);
  if (map == nullptr || *map == nullptr || GetPixBaseAddr(map) == nullptr) throw err_NilPointer;
  // Row bytes are a full 32-bit value: a 14-bit mask would wrap rows of 4,096 pixels and more.
  return {GetPixBaseAddr(map), u32(GetPixRowBytes(map))};
}

}  // namespace

long QvNextLowestMultiple(long v, long m) { return v - v % m; }

long QvNextHighestMultiple(long v, long m) {
  const long remainder = v % m;
  return remainder == 0 ? v : v + m - remainder;
}

RGBColor QvRGBToRGB(const QvRGBColor& color) {
  return {UInt16(color.red * 257), UInt16(color.green * 257), UInt16(color.blue * 257)};
}

bool QvInTrueColorMode() {
  GDHandle device = GetMainDevice();
  if (device == nullptr || *device == nullptr) return false;
  PixMapHandle map = (**device).gdPMap;
  return map != nullptr && *map != nullptr && (**map).pixelType == 16;
}

CQvFrameView::CQvFrameView(LStream* stream)
    : LView(stream),
      LDragAndDrop(LView::GetMacPort(), this),
      mBackgroundColor(sDefaultBackgroundColor),
      mOnionSkinningMode(sDefaultOnionSkinningMode) {}

CQvFrameView::~CQvFrameView() { delete mGWorld; }

// ---- the document's operations

void CQvFrameView::SetAnimation(QvAnimation* animation) {
  if (animation == nullptr) {
    mAnimation = nullptr;
    RegenGWorld();
    Refresh();
    return;
  }
  const u64 bytes = OffscreenBytes(animation->GetGlobalWidth(), animation->GetGlobalHeight());
  const i64 width = OffscreenSide(animation->GetGlobalWidth());
  const i64 height = OffscreenSide(animation->GetGlobalHeight());
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  Rect current{};
  if (mGWorld != nullptr) mGWorld->GetBounds(current);
  if (mGWorld == nullptr || !EqualRect(&current, &bounds)) {
    // Counted before it is made: within a document's read it shares that read's memory with the
    // frames, and on its own it is held to what one read may take.
    const u64 tag = QvChargeReadBytes(bytes);
    LGWorld* made = nullptr;
    try {
      made = new (std::nothrow) LGWorld(bounds, 32);
    } catch (ExceptionCode code) {
      QvReleaseReadBytes(tag, bytes);
      QV_THROW_OS(QvPPExceptionToErrorCode(ExceptionValue(code)), ExceptionValue(code));
    }
    if (made == nullptr) QvReleaseReadBytes(tag, bytes);
    QV_THROW_IF_NULL(made, kQvErrMemory);
    delete mGWorld;
    mGWorld = made;
  }

  mAnimation = animation;
  // A screen that grew while zoomed in may no longer be addressable at that step.
  mMagnification = std::min(mMagnification, HighestAddressableMag());
  long imageWidth = 0, imageHeight = 0;
  ImageSizeForMag(mMagnification, imageWidth, imageHeight);
  RegenGWorld();
  ResizeImageTo(SInt32(imageWidth), SInt32(imageHeight), true);
}

bool CQvFrameView::MakeCurrentFrame(long index) {
  // The attachments hear of every attempt, even one refused below (the crop tool drops its marquee).
  if (!ExecuteAttachments(msg_KLFrameChanging, this)) return false;
  if (mAnimation == nullptr || index < 0 || static_cast<u64>(index) >= mAnimation->GetCount()) return false;
  if (static_cast<u32>(index) == mCurrentFrame) return false;
  mCurrentFrame = static_cast<u32>(index);
  RegenGWorld();
  return true;
}

bool CQvFrameView::SetCurrentFrame(long index) {
  const u32 before = mCurrentFrame;
  if (!MakeCurrentFrame(index)) return false;
  DrawFrameChange(before);
  return true;
}

void CQvFrameView::DrawFrameChange(u32 before) {
  // The image, and the corner marks of both frames, which stand out of it by their length and the
  // pixel the pen paints past its point.
  LocalExtent area{};
  try {
    area = LocalExtentOf({0, 0, mAnimation->GetGlobalHeight(), mAnimation->GetGlobalWidth()});
    constexpr i64 n = kCornerThingSize + 1;
    for (const u32 index : {before, mCurrentFrame}) {
      if (index >= mAnimation->GetCount()) continue;
      QvUnsRect32 place;
      FrameAt(index, place);
      const LocalExtent marks = LocalExtentOf(place);
      area = {std::min(area.left, marks.left - n), std::min(area.top, marks.top - n),
              std::max(area.right, marks.right + n), std::max(area.bottom, marks.bottom + n)};
    }
  } catch (const QvErrorCode&) {
    // A frame without its record: the whole canvas is drawn, and the drawing reports the failure.
    Draw(nullptr);
    return;
  }
  const SPoint32 origin = GetLocalOrigin();
  const Rect port{Clamp16(area.top + origin.v), Clamp16(area.left + origin.h), Clamp16(area.bottom + origin.v),
                  Clamp16(area.right + origin.h)};
  StRegion region(port);
  Draw(region.Get());
}

void CQvFrameView::FollowFrame(u32 index) {
  if (mAnimation == nullptr || index >= mAnimation->GetCount() || index == mCurrentFrame) return;
  mCurrentFrame = index;
  RegenGWorld();
}

bool CQvFrameView::PassOverFrame(long index) {
  if (!MakeCurrentFrame(index)) return false;
  // Rendered only where drawing would render it, so that the offscreen takes every frame of a run
  // or none.
  if (mDrawFailed || mGWorld == nullptr || !IsVisible() || mFrameSize.width <= 0 || mFrameSize.height <= 0) return true;
  try {
    UpdateGWorld(Rect{0, 0, Clamp16(mAnimation->GetGlobalHeight()), Clamp16(mAnimation->GetGlobalWidth())});
  } catch (const QvErrorCode&) {
    // The drawing of the frame shown next meets the same failure and reports it.
  }
  return true;
}

void CQvFrameView::SetMagnification(QvFrameMag magnification, u8 redraw) {
  // Going up stops at the last step whose image is addressable; it never turns into going down.
  if (magnification > mMagnification) {
    magnification = std::max(mMagnification, std::min(magnification, HighestAddressableMag()));
  }
  if (magnification == mMagnification) return;
  long width = 0, height = 0;
  ImageSizeForMag(magnification, width, height);
  mMagnification = magnification;
  ResizeImageTo(SInt32(width), SInt32(height), false);
  RegenGWorld();
  if (redraw) Draw(nullptr);
}

void CQvFrameView::ZoomIn(u8, QvIntPoint32* globalPoint) { Zoom(true, globalPoint); }

void CQvFrameView::ZoomOut(u8, QvIntPoint32* globalPoint) { Zoom(false, globalPoint); }

void CQvFrameView::Zoom(bool in, QvIntPoint32* globalPoint) {
  if (mAnimation == nullptr) return;
  Point pivot;
  if (globalPoint != nullptr) {
    pivot = {SInt16(globalPoint->v), SInt16(globalPoint->h)};
    GlobalToPortPoint(pivot);
    PortToLocalPoint(pivot);
  } else {
    // The middle of what the canvas shows, wherever it is scrolled.
    Rect frame;
    CalcLocalFrameRect(frame);
    pivot = {SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
  }
  long x = 0, y = 0;
  if (!LocalToLogScr(pivot.h, pivot.v, x, y)) return;
  if (in ? mMagnification >= HighestAddressableMag() : mMagnification == kLowestMag) return;

  const SPoint32 slackBefore = Slack();
  SPoint32 before, after;
  GetScrollPosition(before);
  SetMagnification(QvFrameMag(in ? mMagnification + 1 : mMagnification - 1), false);
  GetScrollPosition(after);
  const SPoint32 slackAfter = Slack();

  // The pivot's image point doubles (or halves) with the step; scrolling by how far it moved keeps
  // the logical pixel under it at the same place on the screen. The slack is not part of the image.
  auto distance = [&](i64 local, i64 slackOld, i64 slackNew, i64 old, i64 now) {
    const i64 image = local - slackOld;
    const i64 moved = (in ? image * 2 : image >> 1) + slackNew;
    return (old - now) + (moved - local);
  };
  i64 dh = distance(pivot.h, slackBefore.h, slackAfter.h, before.h, after.h);
  i64 dv = distance(pivot.v, slackBefore.v, slackAfter.v, before.v, after.v);
  SPoint32 unit;
  GetScrollUnit(unit);
  auto adjust = [&](i64& step, SInt32& axisUnit, SInt32 frameSide, SInt32 imageSide) {
    if (frameSide > imageSide) {
      step = 0;
    } else {
      axisUnit = in ? axisUnit * 2 : axisUnit / 2;
    }
    if (axisUnit == 0) axisUnit = 1;
  };
  adjust(dh, unit.h, mFrameSize.width, mImageSize.width);
  adjust(dv, unit.v, mFrameSize.height, mImageSize.height);
  ScrollPinnedImageBy(SInt32(std::clamp<i64>(dh, INT32_MIN, INT32_MAX)),
                      SInt32(std::clamp<i64>(dv, INT32_MIN, INT32_MAX)), false);
  Draw(nullptr);
  SetScrollUnit(unit);
}

void CQvFrameView::SetOnionSkinningMode(QvOnionSkinningMode mode) {
  mOnionSkinningMode = mode;
  RegenGWorld();
  Draw(nullptr);
}

void CQvFrameView::SetBackgroundColor(const QvRGBColor& color) {
  mBackgroundColor = color;
  RegenGWorld();
  Draw(nullptr);
}

void CQvFrameView::RegenGWorld() { mDrawFailed = false; }

// ---- coordinates

void CQvFrameView::ImageSizeForMag(QvFrameMag magnification, long& width, long& height) const {
  QV_THROW_IF_NULL(mAnimation, kQvErrInternal);
  if (magnification > kHighestMag) QV_THROW(kQvErrParam);
  const i64 w = mAnimation->GetGlobalWidth(), h = mAnimation->GetGlobalHeight();
  if (magnification < kNormalMag) {
    const i64 d = Reduction(magnification);
    width = long((w + d - 1) / d);
    height = long((h + d - 1) / d);
  } else {
    const i64 k = Enlargement(magnification);
    width = long(w * k);
    height = long(h * k);
  }
}

CQvFrameView::QvFrameMag CQvFrameView::HighestAddressableMag() const {
  if (mAnimation == nullptr) return kHighestMag;
  for (QvFrameMag step = kHighestMag; step > kLowestMag; --step) {
    long width = 0, height = 0;
    ImageSizeForMag(step, width, height);
    if (width <= kMaxImageSide && height <= kMaxImageSide) return step;
  }
  return kLowestMag;
}

SPoint32 CQvFrameView::Slack() const {
  return {mFrameSize.width > mImageSize.width ? (mFrameSize.width - mImageSize.width) / 2 : 0,
          mFrameSize.height > mImageSize.height ? (mFrameSize.height - mImageSize.height) / 2 : 0};
}

bool CQvFrameView::LocalToLogScr(long h, long v, long& x, long& y) const {
  const SPoint32 slack = Slack();
  x = h - slack.h;
  y = v - slack.v;
  const bool inside = x >= 0 && y >= 0 && x < mImageSize.width && y < mImageSize.height;
  if (mMagnification < kNormalMag) {
    x *= long(Reduction(mMagnification));
    y *= long(Reduction(mMagnification));
  } else if (mMagnification > kNormalMag) {
    x /= long(Enlargement(mMagnification));
    y /= long(Enlargement(mMagnification));
  }
  return inside;
}

void CQvFrameView::LogScrToLocal(long x, long y, short& h, short& v) const {
  if (mMagnification > kHighestMag) QV_THROW(kQvErrParam);
  const SPoint32 slack = Slack();
  long sh = x, sv = y;
  if (mMagnification > kNormalMag) {
    sh = long(u64(sh) << (mMagnification - kNormalMag));
    sv = long(u64(sv) << (mMagnification - kNormalMag));
  } else {
    sh >>= kNormalMag - mMagnification;
    sv >>= kNormalMag - mMagnification;
  }
  h = short(u16(sh + slack.h));
  v = short(u16(sv + slack.v));
}

bool CQvFrameView::LogScrToQvImage(u32 x, u32 y, u32& px, u32& py) const {
  QV_THROW_IF_NULL(mAnimation, kQvErrInternal);
  if (mCurrentFrame >= mAnimation->GetCount()) QV_THROW(kQvErrInternal);
  QvUnsRect32 place;
  FrameAt(mCurrentFrame, place);
  if (x < place.left || x >= place.right || y < place.top || y >= place.bottom) return false;
  px = x - place.left;
  py = y - place.top;
  return true;
}

CQvFrameView::LocalExtent CQvFrameView::LocalExtentOf(const QvUnsRect32& logical) const {
  LocalExtent out{logical.left, logical.top, logical.right, logical.bottom};
  if (mMagnification < kNormalMag) {
    const i64 d = Reduction(mMagnification);
    out = {out.left / d, out.top / d, (out.right + d - 1) / d, (out.bottom + d - 1) / d};
  } else {
    const i64 k = Enlargement(mMagnification);
    out = {out.left * k, out.top * k, out.right * k, out.bottom * k};
  }
  const SPoint32 slack = Slack();
  return {out.left + slack.h, out.top + slack.v, out.right + slack.h, out.bottom + slack.v};
}

QvGIFFrame* CQvFrameView::FrameAt(u32 index, QvUnsRect32& place) const {
  auto* frame = dynamic_cast<QvGIFFrame*>(mAnimation->GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  place = {record->mLeft, record->mTop, u32(record->mTop) + frame->GetHeight(), u32(record->mLeft) + frame->GetWidth()};
  return frame;
}

// ---- drawing

void CQvFrameView::DrawSelf() {
  try {
    DrawSelfOrPlaceholder();
  } catch (const QvErrorCode&) {
    // Reported once: the update after the alert draws the placeholder instead of failing again.
    mDrawFailed = true;
    Str255 title{};
    const LView* top = this;
    while (top->GetSuperView() != nullptr) top = top->GetSuperView();
    top->GetDescriptor(title);
    const std::string text = "There wasn't enough memory to draw the window " +
                             std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    LView::OutOfFocus(nullptr);
    QvAlertString(text.c_str());
  }
}

void CQvFrameView::DrawSelfOrPlaceholder() {
  Rect frame;
  CalcLocalFrameRect(frame);
  Rect destination{frame.top, frame.left, frame.top, frame.left};
  if (!mDrawFailed && mAnimation != nullptr && mGWorld != nullptr && mFrameSize.width > 0 && mFrameSize.height > 0) {
    Rect clip = frame;
    {
      StRegion region;
      if (region.Get() != nullptr) {
        GetClip(region);
        GetRegionBounds(region, &clip);
      }
    }
    QvUnsRect32 source{};
    const bool shows = CalcDrawRects(clip, source, destination);
    UpdateGWorld(Rect{0, 0, Clamp16(mAnimation->GetGlobalHeight()), Clamp16(mAnimation->GetGlobalWidth())});
    if (shows) {
      const Rect from{SInt16(source.top), SInt16(source.left), SInt16(source.bottom), SInt16(source.right)};
      static constexpr RGBColor kBlack = {0, 0, 0}, kWhite = {65535, 65535, 65535};
      StColorState colours;
      RGBForeColor(&kBlack);
      RGBBackColor(&kWhite);
      CopyBits(GetPortBitMapForCopyBits(mGWorld->GetMacGWorld()), GetPortBitMapForCopyBits(GetMacPort()), &from,
               &destination, QvInTrueColorMode() ? srcCopy : ditherCopy, nullptr);
    }
  }
  DrawGrayBackground(destination);
  if (!mDrawFailed) DrawCornerThings();
}

bool CQvFrameView::CalcDrawRects(const Rect& clip, QvUnsRect32& source, Rect& destination) const {
  const SPoint32 slack = Slack();
  i64 left = i64(clip.left) - slack.h, top = i64(clip.top) - slack.v;
  i64 right = i64(clip.right) - slack.h, bottom = i64(clip.bottom) - slack.v;
  left = std::clamp<i64>(left, 0, mImageSize.width);
  top = std::clamp<i64>(top, 0, mImageSize.height);
  right = std::clamp<i64>(right, left, mImageSize.width);
  bottom = std::clamp<i64>(bottom, top, mImageSize.height);

  QvUnsRect32 from{};
  if (mMagnification < kNormalMag) {
    const i64 d = Reduction(mMagnification);
    from = {u32(left * d), u32(top * d), u32(bottom * d), u32(right * d)};
  } else if (mMagnification == kNormalMag) {
    from = {u32(left), u32(top), u32(bottom), u32(right)};
  } else {
    // Whole source pixels: the enlarged edges snap outward to the pixel grid.
    const i64 k = Enlargement(mMagnification);
    left = QvNextLowestMultiple(long(left), long(k));
    top = QvNextLowestMultiple(long(top), long(k));
    right = QvNextHighestMultiple(long(right), long(k));
    bottom = QvNextHighestMultiple(long(bottom), long(k));
    from = {u32(left / k), u32(top / k), u32(bottom / k), u32(right / k)};
  }

  destination = {Clamp16(top + slack.v), Clamp16(left + slack.h), Clamp16(bottom + slack.v), Clamp16(right + slack.h)};
  Rect common;
  if (!SectRect(&destination, &clip, &common)) return false;
  source = from;
  return true;
}

void CQvFrameView::UpdateGWorld(Rect area) {
  if (mGWorld == nullptr) throw err_NilPointer;
  mGWorld->BeginDrawing();
  // However drawing ends, the port and device before it come back.
  struct EndDrawing {
    LGWorld* world;
    ~EndDrawing() { world->EndDrawing(); }
  } end{mGWorld};
  GWorldPtr world = mGWorld->GetMacGWorld();
  if (world == nullptr) throw err_NilPointer;

  const bool erase = ExecuteAttachments(msg_KLFrameViewErase, this);
  // The background goes under the area but for what an opaque frame is about to cover.
  auto paintBackground = [&](const QvUnsRect32* covered) {
    if (!erase) return;
    RGBColor saved;
    GetForeColor(&saved);
    const RGBColor background = QvRGBToRGB(mBackgroundColor);
    RGBForeColor(&background);
    if (covered == nullptr) {
      PaintRect(&area);
    } else {
      // Inside the offscreen, whose sides fit in 16 bits.
      const SInt16 left = SInt16(covered->left), top = SInt16(covered->top);
      const SInt16 right = SInt16(covered->right), bottom = SInt16(covered->bottom);
      const Rect bands[4] = {{area.top, area.left, top, area.right},
                             {bottom, area.left, area.bottom, area.right},
                             {top, area.left, bottom, left},
                             {top, right, bottom, area.right}};
      for (const Rect& band : bands) {
        if (band.top < band.bottom && band.left < band.right) PaintRect(&band);
      }
    }
    RGBForeColor(&saved);
  };

  const u32 count = mAnimation != nullptr ? mAnimation->GetCount() : 0;
  // Frames taken out (a delete, or the undo of an insertion) may leave the current index past the
  // end: the last frame is the current one then.
  if (count > 0 && mCurrentFrame >= count) mCurrentFrame = count - 1;
  if (count == 0) paintBackground(nullptr);
  if (count > 0) {
    // Never outside the logical screen or the offscreen, whatever the caller asked: after a
    // refused size change the animation's screen may be larger than the offscreen.
    Rect bounds;
    mGWorld->GetBounds(bounds);
    const QvUnsRect32 screen{0, 0,
                             std::min<u32>(mAnimation->GetGlobalHeight(), u32(std::max<SInt16>(bounds.bottom, 0))),
                             std::min<u32>(mAnimation->GetGlobalWidth(), u32(std::max<SInt16>(bounds.right, 0)))};
    const QvUnsRect32 asked{u32(std::max<SInt16>(area.left, 0)), u32(std::max<SInt16>(area.top, 0)),
                            u32(std::max<SInt16>(area.bottom, 0)), u32(std::max<SInt16>(area.right, 0))};
    QvUnsRect32 wanted{};
    if (!QvIntersect(asked, screen, wanted)) {
      paintBackground(nullptr);
    } else {
      QvUnsRect32 place;
      QvGIFFrame* frame = FrameAt(mCurrentFrame, place);
      QvUnsRect32 shown{};
      const bool visible = QvIntersect(wanted, place, shown);
      const OffscreenPixels pixels = PixelsOf(world);
      const bool onion = (mOnionSkinningMode == kOnionNext || mOnionSkinningMode == kOnionPrevious) && count != 1 &&
                         ExecuteAttachments(msg_KLFrameViewOnionSkin, this);
      paintBackground(!onion && visible && !frame->GetTransparencyFlag() ? &shown : nullptr);
      if (onion) {
        const u32 next = mCurrentFrame + 1 >= count ? 0 : mCurrentFrame + 1;
        const u32 previous = mCurrentFrame == 0 ? count - 1 : mCurrentFrame - 1;
        QvUnsRect32 beside;
        QvGIFFrame* neighbour = FrameAt(mOnionSkinningMode == kOnionNext ? next : previous, beside);
        QvUnsRect32 under{};
        if (QvIntersect(wanted, beside, under)) {
          neighbour->DrawAsRGB(InFrame(under, beside), {under.left, under.top}, pixels.rowBytes, 4, 1, 2, 3,
                               pixels.base);
        }
        if (visible) {
          frame->BlendAsRGBAtRatio(kOnionSkinningRatio, InFrame(shown, place), {shown.left, shown.top}, pixels.rowBytes,
                                   4, 1, 2, 3, pixels.base);
        }
      } else if (visible) {
        frame->DrawGIF(0, InFrame(shown, place), {shown.left, shown.top}, pixels.rowBytes, 4, 1, 2, 3, pixels.base);
      }
    }
  }
  ExecuteAttachments(msg_KLFrameViewDrawn, this);
}

void CQvFrameView::DrawCornerThings() {
  if (!ExecuteAttachments(msg_KLFrameViewCorners, this)) return;
  if (mAnimation == nullptr || mAnimation->GetCount() == 0) return;
  QvUnsRect32 place;
  FrameAt(mCurrentFrame, place);
  const LocalExtent shown = LocalExtentOf(place);
  // The pen paints right of and below its points: the marks meet one pixel outside each corner, so
  // none covers a pixel of the frame (a 1 x 1 frame at 1:1 would vanish under them).
  const i64 left = shown.left - 1, top = shown.top - 1, right = shown.right, bottom = shown.bottom;

  // A frame far off the logical screen keeps its marks off the canvas rather than wrapping onto it.
  auto line = [](i64 h1, i64 v1, i64 h2, i64 v2, i64 h3, i64 v3) {
    MoveTo(Clamp16(h1), Clamp16(v1));
    LineTo(Clamp16(h2), Clamp16(v2));
    LineTo(Clamp16(h3), Clamp16(v3));
  };
  constexpr i64 n = kCornerThingSize;
  line(left - n, top, left, top, left, top - n);
  line(right + n, top, right, top, right, top - n);
  line(left - n, bottom, left, bottom, left, bottom + n);
  line(right + n, bottom, right, bottom, right, bottom + n);
}

void CQvFrameView::DrawGrayBackground(Rect imageArea) {
  Rect frame;
  CalcLocalFrameRect(frame);
  StRegion outside(frame), inside(imageArea);
  if (outside.Get() == nullptr || inside.Get() == nullptr) throw err_NilPointer;
  DiffRgn(outside, inside, outside);
  if (!EmptyRgn(outside)) FillRgn(outside, &qd.gray);
}

// ---- framework events

void CQvFrameView::GetWheelStep(SPoint32& outStep) const {
  auto step = [](SInt32 side, SInt32 unit) {
    const SInt32 line = std::max<SInt32>(kLeastWheelStep, side / 10);
    const SInt32 whole = std::max<SInt32>(1, unit);
    return (line + whole - 1) / whole * whole;
  };
  outStep = {step(mFrameSize.width, mScrollUnit.h), step(mFrameSize.height, mScrollUnit.v)};
}

void CQvFrameView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) {
  LView::ResizeFrameBy(dWidth, dHeight, refresh);
}

void CQvFrameView::Click(SMouseDownEvent& event) { LView::Click(event); }

void CQvFrameView::StartFrameDrag(const SMouseDownEvent& mouseDown) {
  FrameViewDragInfo info{nullptr, this, 0, 0, mouseDown};
  ExecuteAttachments(msg_KLFrameViewDragStart, &info);
}

void CQvFrameView::ClickSelf(const SMouseDownEvent& event) {
  Point global = event.wherePort;
  PortToGlobalPoint(global);
  QvImage* frame = mAnimation != nullptr && mAnimation->GetCount() > 0 ? mAnimation->GetFrame(mCurrentFrame) : nullptr;
  RunCurrentTool(frame, QvIntPoint32{global.h, global.v});
}

bool CQvFrameView::MouseToImagePoint(QvIntPoint32& point) {
  Point local = {SInt16(point.v), SInt16(point.h)};
  GlobalToPortPoint(local);
  PortToLocalPoint(local);
  long x = 0, y = 0;
  const bool inside = LocalToLogScr(local.h, local.v, x, y);
  point = {i32(x), i32(y)};
  return inside;
}

void CQvFrameView::UdpateWhileRunning(const QvUnsRect32& changed) {
  if (changed.IsEmpty() || changed.right < changed.left || changed.bottom < changed.top) return;
  const LocalExtent shown = LocalExtentOf(changed);
  const SPoint32 origin = GetLocalOrigin();
  const Rect port{Clamp16(shown.top + origin.v), Clamp16(shown.left + origin.h), Clamp16(shown.bottom + origin.v),
                  Clamp16(shown.right + origin.h)};
  StRegion region(port);
  if (region.Get() == nullptr) throw err_NilPointer;
  Draw(region);
}

void CQvFrameView::DoDragReceive(DragRef drag) {
  FrameViewDragInfo info{drag, this, 0, false, {}};
  ExecuteAttachments(msg_KLFrameViewDragReceive, &info);
  Refresh();
}

Boolean CQvFrameView::ItemIsAcceptable(DragRef drag, DragItemRef item) {
  FrameViewDragInfo info{drag, this, item, false, {}};
  ExecuteAttachments(msg_KLFrameViewItemAcceptable, &info);
  return info.acceptable != 0;
}
