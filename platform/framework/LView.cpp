/*
 * Implements the view: a pane that owns an ordered list of subpanes and a 32-bit image scrolled
 * behind its frame. State, mouse and drawing calls walk the subpanes; mouse calls search from the
 * topmost down. Image calls keep mImageLocation, and so the scroll position, in step with the
 * subpanes through AdaptToSuperScroll, and report each change to the superview through
 * SubImageChanged.
 */
#include "platform/framework/LView.h"

#include <algorithm>
#include <cstdint>

#include "platform/framework/SViewFields.h"

LView::LView() = default;

LView::LView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LPane(paneInfo) { InitView(viewInfo); }

LView::LView(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  SViewInfo info;
  info.imageSize = {f.Int("imageWidth"), f.Int("imageHeight")};
  info.scrollPos = {f.Int("scrollH"), f.Int("scrollV")};
  info.scrollUnit = {f.Int("unitH"), f.Int("unitV")};
  info.reconcileOverhang = f.Bool("reconcileOverhang");
  InitView(info);
}

void LView::InitView(const SViewInfo& info) {
  // Negative sizes become 0. The scroll position is stored as an image location measured from the
  // frame location the pane construction already set.
  mImageSize = {std::max<SInt32>(info.imageSize.width, 0), std::max<SInt32>(info.imageSize.height, 0)};
  mImageLocation = {mFrameLocation.h - info.scrollPos.h, mFrameLocation.v - info.scrollPos.v};
  mScrollUnit = info.scrollUnit;
  mReconcileOverhang = info.reconcileOverhang;
}

LView::~LView() {
  if (GetDefaultView() == this) SetDefaultView(nullptr);
  DeleteAllSubPanes();
}

// Each deleted subpane's destructor must take itself out of mSubPanes, otherwise this loop never
// ends.
void LView::DeleteAllSubPanes() {
  while (!mSubPanes.empty()) delete mSubPanes.back();
}

void LView::OutOfFocus(LView* view) {
  if (!view || sFocused == view) sFocused = nullptr;
}

LPane* LView::FindPaneByID(PaneIDT id) {
  if (LPane* self = LPane::FindPaneByID(id)) return self;
  for (LPane* sub : mSubPanes) {
    if (LPane* found = sub->FindPaneByID(id)) return found;
  }
  return nullptr;
}

void LView::FinishCreate() {
  // Iterates a copy so that a subpane whose FinishCreate adds or removes panes here can't
  // invalidate the loop. Subpanes finish before the view's own FinishCreateSelf.
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) sub->FinishCreate();
  FinishCreateSelf();
}

// ---- states: a change of the combined state reaches the subpanes whose own setting lets it through

void LView::SuperShow() {
  ShowSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    // A subpane whose own visible setting is off stays hidden: only subpanes with mVisible set
    // follow the view's change.
    if (sub->mVisible) sub->SuperShow();
  }
}

void LView::SuperHide() {
  HideSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    if (sub->mVisible) sub->SuperHide();
  }
}

void LView::SuperEnable() {
  EnableSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    if (sub->mEnabled) sub->SuperEnable();
  }
}

void LView::SuperDisable() {
  DisableSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    if (sub->mEnabled) sub->SuperDisable();
  }
}

void LView::SuperActivate() {
  ActivateSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    if (sub->mActive) sub->SuperActivate();
  }
}

void LView::SuperDeactivate() {
  DeactivateSelf();
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    if (sub->mActive) sub->SuperDeactivate();
  }
}

// ---- mouse

LPane* LView::FindSubPaneHitBy(SInt32 portH, SInt32 portV) const {
  for (auto it = mSubPanes.rbegin(); it != mSubPanes.rend(); ++it) {
    LPane* sub = *it;
    if (sub->IsVisible() && sub->IsEnabled() && sub->PointIsInFrame(portH, portV)) return sub;
  }
  return nullptr;
}

LPane* LView::FindDeepSubPaneContaining(SInt32 portH, SInt32 portV) {
  // A point outside this view's frame gives null even where a subpane sticks out. Otherwise the
  // deepest hit pane wins, with this view as the fallback.
  if (!PointIsInFrame(portH, portV)) return nullptr;
  if (LPane* sub = FindSubPaneHitBy(portH, portV)) {
    if (LPane* deep = sub->FindDeepSubPaneContaining(portH, portV)) return deep;
  }
  return this;
}

void LView::Click(SMouseDownEvent& event) {
  // The click goes to the topmost hit subpane, which as a view repeats the search. Only a click on
  // no subpane reaches this view's own LPane handling.
  if (LPane* sub = FindSubPaneHitBy(event.wherePort.h, event.wherePort.v)) {
    sub->Click(event);
  } else {
    LPane::Click(event);
  }
}

void LView::AdjustMouse(Point portPoint, const EventRecord& event) {
  if (LPane* sub = FindSubPaneHitBy(portPoint.h, portPoint.v)) {
    sub->AdjustMouse(portPoint, event);
  } else {
    LPane::AdjustMouse(portPoint, event);
  }
}

// ---- drawing

void LView::Draw(RgnHandle region) {
  if (!GetMacPort() || !IsVisible()) return;
  Rect revealed;
  CalcRevealedRect(revealed);
  // A revealed rect that is empty, or that misses the update region, skips the whole subtree.
  if (EmptyRect(&revealed) || (region && !RectInRgn(&revealed, region))) return;
  LPane::Draw(region);
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) {
    // Drawing one pane may remove others. A pane from the copy is drawn only while it is still in
    // mSubPanes, so a deleted one is never touched.
    if (std::find(mSubPanes.begin(), mSubPanes.end(), sub) != mSubPanes.end()) sub->Draw(region);
  }
}

// ---- image

void LView::GetWheelStep(SPoint32& outStep) const {
  // Units of 0 or less count as 1. Example: scroll unit (1, 16) gives a step of (3, 48).
  outStep = {kWheelUnits * std::max<SInt32>(1, mScrollUnit.h), kWheelUnits * std::max<SInt32>(1, mScrollUnit.v)};
}

void LView::GetScrollPosition(SPoint32& outPosition) const {
  outPosition = {mFrameLocation.h - mImageLocation.h, mFrameLocation.v - mImageLocation.v};
}

void LView::LocalToImagePoint(Point local, SPoint32& outImage) const {
  // Local coordinates are the image's low 16 bits: the image point is the one nearest the frame
  // with those low bits.
  SPoint32 scroll;
  GetScrollPosition(scroll);
  // Adds the signed 16-bit difference of the low bits to the scroll position. Example: scroll.h
  // 70000, whose low 16 bits are 4464, and local.h 4500 give 70000 + 36 = 70036.
  auto widen = [](SInt32 near, SInt16 low) { return SInt32(SInt64(near) + SInt16(low - SInt16(near))); };
  outImage = {widen(scroll.h, local.h), widen(scroll.v, local.v)};
}

void LView::ImageToLocalPoint(const SPoint32& image, Point& outLocal) const {
  outLocal = {SInt16(image.v), SInt16(image.h)};
}

Boolean LView::ImagePointIsInFrame(SInt32 h, SInt32 v) const {
  SPoint32 scroll;
  GetScrollPosition(scroll);
  return h >= scroll.h && h < SInt64(scroll.h) + mFrameSize.width && v >= scroll.v &&
         v < SInt64(scroll.v) + mFrameSize.height;
}

void LView::PinScrollSteps(SInt32& ioDh, SInt32& ioDv) const {
  SPoint32 scroll;
  GetScrollPosition(scroll);
  auto pin = [](SInt64 position, SInt64 step, SInt64 image, SInt64 frame) -> SInt32 {
    const SInt64 maxPosition = std::max<SInt64>(0, image - frame);
    SInt64 target = position + step;
    // Example with image 1000 and frame 300 (max 700), at position 650: a step of 100 becomes 50.
    // At position 800, already beyond max, a step of +10 becomes 0 while −10 passes unchanged.
    if (step > 0) target = std::min(target, std::max(position, maxPosition));
    if (step < 0) target = std::max(target, std::min<SInt64>(position, 0));
    return SInt32(target - position);
  };
  ioDh = pin(scroll.h, ioDh, mImageSize.width, mFrameSize.width);
  ioDv = pin(scroll.v, ioDv, mImageSize.height, mFrameSize.height);
}

Boolean LView::ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  PinScrollSteps(dh, dv);
  if (dh == 0 && dv == 0) return false;
  ScrollImageBy(dh, dv, refresh);
  return true;
}

Boolean LView::ScrollToPanes(const std::vector<LPane*>& panes, Boolean refresh) {
  bool any = false;
  SInt64 left = 0, top = 0, right = 0, bottom = 0;
  for (LPane* pane : panes) {
    if (!pane) continue;
    SPoint32 at;
    SDimension16 size;
    pane->GetFrameLocation(at);
    pane->GetFrameSize(size);
    const SInt64 l = at.h, t = at.v, r = l + size.width, b = t + size.height;
    left = any ? std::min(left, l) : l;
    top = any ? std::min(top, t) : t;
    right = any ? std::max(right, r) : r;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  if (!any) return false;
  SPoint32 frame;
  SDimension16 frameSize;
  GetFrameLocation(frame);
  GetFrameSize(frameSize);
  const auto step = [](SInt64 low, SInt64 high, SInt64 frameLow, SInt64 frameLength) -> SInt32 {
    SInt64 d = 0;
    // A box that starts before the frame, or is longer than it, has its low edge aligned to the
    // frame's. A box that ends beyond the frame has its high edge aligned. Example: frame at v 100
    // with height 200 and panes spanning 250 to 350 give a step of 50.
    if (low < frameLow || high - low > frameLength) {
      d = low - frameLow;
    } else if (high > frameLow + frameLength) {
      d = high - (frameLow + frameLength);
    }
    return SInt32(std::clamp<SInt64>(d, INT32_MIN, INT32_MAX));
  };
  return ScrollPinnedImageBy(step(left, right, frame.h, frameSize.width), step(top, bottom, frame.v, frameSize.height),
                             refresh);
}

void LView::ScrollImageBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  if (dh == 0 && dv == 0) return;
  mImageLocation.h -= dh;
  mImageLocation.v -= dv;
  // Subpanes move with the image: each gets the opposite of the scroll step, and the focus is
  // dropped because the focused origin is now stale.
  for (LPane* sub : mSubPanes) sub->AdaptToSuperScroll(-dh, -dv);
  OutOfFocus(nullptr);
  if (refresh) Refresh();
  if (mSuperView) mSuperView->SubImageChanged(this);
}

void LView::ScrollImageTo(SInt32 left, SInt32 top, Boolean refresh) {
  SPoint32 scroll;
  GetScrollPosition(scroll);
  ScrollImageBy(left - scroll.h, top - scroll.v, refresh);
}

void LView::ReconcileFrameAndImage(Boolean refresh) {
  SPoint32 scroll;
  GetScrollPosition(scroll);
  const SInt32 maxH = std::max<SInt32>(0, mImageSize.width - mFrameSize.width);
  const SInt32 maxV = std::max<SInt32>(0, mImageSize.height - mFrameSize.height);
  ScrollImageTo(std::clamp(scroll.h, 0, maxH), std::clamp(scroll.v, 0, maxV), refresh);
}

void LView::ResizeImageTo(SInt32 width, SInt32 height, Boolean refresh) {
  mImageSize = {std::max<SInt32>(width, 0), std::max<SInt32>(height, 0)};
  // Pins without refreshing, so that a requested refresh happens once, after the superview has
  // been told.
  ReconcileFrameAndImage(false);
  if (mSuperView) mSuperView->SubImageChanged(this);
  if (refresh) Refresh();
}

void LView::ResizeImageBy(SInt32 dWidth, SInt32 dHeight, Boolean refresh) {
  ResizeImageTo(mImageSize.width + dWidth, mImageSize.height + dHeight, refresh);
}

// ---- frame

void LView::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) {
  if (dWidth == 0 && dHeight == 0) return;
  LPane::ResizeFrameBy(dWidth, dHeight, refresh);
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) sub->AdaptToSuperFrameSize(dWidth, dHeight, refresh);
  // Only with mReconcileOverhang does a grown frame pull the scroll position back into the image.
  // Otherwise the image may stay scrolled past its end.
  if (mReconcileOverhang) ReconcileFrameAndImage(refresh);
  if (mSuperView) mSuperView->SubImageChanged(this);
}

void LView::MoveBy(SInt32 dh, SInt32 dv, Boolean refresh) { LPane::MoveBy(dh, dv, refresh); }

void LView::AdaptToSuperScroll(SInt32 dh, SInt32 dv) {
  LPane::AdaptToSuperScroll(dh, dv);
  mImageLocation.h += dh;
  mImageLocation.v += dv;
  for (LPane* sub : mSubPanes) sub->AdaptToSuperScroll(dh, dv);
}
