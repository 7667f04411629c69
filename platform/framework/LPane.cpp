/*
 * Implements the pane base: building from code or a view stream, membership in a superview's
 * subpane list, the combined states, frame geometry and drawing, invalidation and click dispatch.
 * Frame locations are kept in 32-bit port coordinates; local coordinates and 16-bit Rects are
 * derived from them through GetLocalOrigin, the superview's image location, and Clamp16. Three
 * statics are shared by all panes: the default view used when building from a stream, the last
 * pane clicked, and sFocused, the focus cache that FocusDraw fills and that PutInside and the
 * destructor clear. Draw focuses the pane before its attachments and DrawSelf run.
 */
#include "platform/framework/LPane.h"

#include <algorithm>

#include "platform/framework/LView.h"
#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/MacWindows.h"

LView* LPane::sDefaultView = nullptr;
LPane* LPane::sLastPaneClicked = nullptr;
LPane* LPane::sFocused = nullptr;

namespace {

// Saturates to the 16-bit range: 40000 becomes 32767, -50000 becomes -32768.
SInt16 Clamp16(SInt64 value) { return SInt16(std::clamp<SInt64>(value, -32768, 32767)); }

// The window port's current origin shift: local = port + shift.
Point PortShift(GrafPtr port) {
  // The pixmap bounds' top-left is taken as the shift between port and local coordinates.
  const Rect& bounds = (**port->portPixMap).bounds;
  return Point{bounds.top, bounds.left};
}

}  // namespace

void ForgetFocus() { LView::OutOfFocus(nullptr); }

LPane::LPane() = default;

LPane::LPane(const SPaneInfo& info) { InitPane(info); }

LPane::LPane(LStream* stream) {
  const SViewFields f(*stream, class_ID);
  SPaneInfo info;
  // Fields are read by name; left and top are relative to the default view's image and are turned
  // into port coordinates by PutInside in InitPane.
  info.paneID = f.Int("id");
  info.width = SInt16(f.Int("width"));
  info.height = SInt16(f.Int("height"));
  info.visible = f.Bool("visible");
  info.enabled = f.Bool("enabled");
  info.bindings = {f.Bool("bindLeft"), f.Bool("bindTop"), f.Bool("bindRight"), f.Bool("bindBottom")};
  info.left = f.Int("left");
  info.top = f.Int("top");
  info.userCon = f.Int("userCon");
  // Panes built from a stream go into whichever view is the default view at the time.
  info.superView = sDefaultView;
  InitPane(info);
  SetDefaultAttachable(this);
}

void LPane::InitPane(const SPaneInfo& info) {
  mPaneID = info.paneID;
  // Negative widths and heights become 0.
  mFrameSize = {std::max<SInt16>(info.width, 0), std::max<SInt16>(info.height, 0)};
  mVisible = info.visible;
  mEnabled = info.enabled;
  // Every pane starts active; SPaneInfo has no active setting.
  mActive = true;
  mFrameBinding = info.bindings;
  mFrameLocation = {info.left, info.top};
  mUserCon = info.userCon;
  // mFrameLocation still holds the image-relative location here, so PutInside adds the superview's
  // image location: left 10 in an image at h -50 becomes port h -40.
  PutInside(info.superView);
}

LPane::~LPane() {
  // Both statics are cleared so they never point at a destroyed pane.
  if (sFocused == this) sFocused = nullptr;
  if (sLastPaneClicked == this) sLastPaneClicked = nullptr;
  PutInside(nullptr);
}

void LPane::PutInside(LView* view) {
  // Putting a pane into the view it is already in changes nothing, not even its place among the
  // subpanes.
  if (view == mSuperView) return;
  // The cached focus depends on the superview's origin, so it is dropped before the pane changes
  // view.
  if (sFocused == this) sFocused = nullptr;
  // The location inside the old superview's image (or the port, outside any view) is kept.
  SPoint32 relative = mFrameLocation;
  if (mSuperView) {
    // Example: image at h 100 and frame at h 130 give a relative h of 30; in a new view whose
    // image is at h -20 the target is h 10, a shift of -120.
    relative.h -= mSuperView->mImageLocation.h;
    relative.v -= mSuperView->mImageLocation.v;
    auto& subs = mSuperView->mSubPanes;
    subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
    // The old view is told only after the pane is out of its subpane list.
    mSuperView->SubPaneRemoved(this);
  }
  mSuperView = view;
  SPoint32 target = relative;
  if (view) {
    view->mSubPanes.push_back(this);
    target.h += view->mImageLocation.h;
    target.v += view->mImageLocation.v;
  }
  // The shift goes through the virtual AdaptToSuperScroll rather than setting mFrameLocation
  // directly.
  AdaptToSuperScroll(target.h - mFrameLocation.h, target.v - mFrameLocation.v);
}

LPane* LPane::FindPaneByID(PaneIDT id) { return id == mPaneID ? this : nullptr; }

void LPane::FinishCreate() { FinishCreateSelf(); }

// ---- states

Boolean LPane::IsVisible() const { return mVisible && (!mSuperView || mSuperView->IsVisible()); }
// Each combined state walks up the whole superview chain on every call.
Boolean LPane::IsEnabled() const { return mEnabled && (!mSuperView || mSuperView->IsEnabled()); }
Boolean LPane::IsActive() const { return mActive && (!mSuperView || mSuperView->IsActive()); }

void LPane::Show() {
  if (mVisible) return;
  mVisible = true;
  // When a superview is hidden only the pane's own flag changes; ShowSelf runs later when the
  // superview shows.
  if (IsVisible()) {
    SuperShow();
    Refresh();
  }
}

void LPane::Hide() {
  if (!mVisible) return;
  const Boolean wasVisible = IsVisible();
  // Refresh is done while the pane still counts as visible, because Refresh does nothing once it
  // is hidden.
  if (wasVisible) Refresh();
  mVisible = false;
  if (wasVisible) SuperHide();
}

void LPane::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  // EnableSelf runs only when the combined state changes, not when a disabled superview still
  // masks the pane.
  if (IsEnabled()) SuperEnable();
}

void LPane::Disable() {
  if (!mEnabled) return;
  const Boolean wasEnabled = IsEnabled();
  mEnabled = false;
  if (wasEnabled) SuperDisable();
}

void LPane::Activate() {
  if (mActive) return;
  mActive = true;
  if (IsActive()) SuperActivate();
}

void LPane::Deactivate() {
  if (!mActive) return;
  const Boolean wasActive = IsActive();
  mActive = false;
  if (wasActive) SuperDeactivate();
}

// For a plain pane a superview's change reaches only its own hook.
void LPane::SuperShow() { ShowSelf(); }
void LPane::SuperHide() { HideSelf(); }
void LPane::SuperEnable() { EnableSelf(); }
void LPane::SuperDisable() { DisableSelf(); }
void LPane::SuperActivate() { ActivateSelf(); }
void LPane::SuperDeactivate() { DeactivateSelf(); }

// ---- geometry

SPoint32 LPane::GetLocalOrigin() const { return mSuperView ? mSuperView->mImageLocation : SPoint32{0, 0}; }

// Computed in 64 bits: left 32700 with width 100 gives right 32800, clamped to 32767, and the
// result is false.
Boolean LPane::CalcPortFrameRect(Rect& outRect) const {
  const SInt64 left = mFrameLocation.h, top = mFrameLocation.v;
  const SInt64 right = left + mFrameSize.width, bottom = top + mFrameSize.height;
  outRect = {Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
  return left >= -32768 && top >= -32768 && right <= 32767 && bottom <= 32767;
}

Boolean LPane::CalcLocalFrameRect(Rect& outRect) const {
  const SPoint32 origin = GetLocalOrigin();
  // Example: frame at port h 150 in an image at h 100 gives local left 50.
  const SInt64 left = SInt64(mFrameLocation.h) - origin.h, top = SInt64(mFrameLocation.v) - origin.v;
  const SInt64 right = left + mFrameSize.width, bottom = top + mFrameSize.height;
  outRect = {Clamp16(top), Clamp16(left), Clamp16(bottom), Clamp16(right)};
  return left >= -32768 && top >= -32768 && right <= 32767 && bottom <= 32767;
}

// Recursively intersects with each superview's revealed rect; with no overlap the result is the
// empty rect (0, 0, 0, 0).
void LPane::CalcRevealedRect(Rect& outRect) const {
  CalcPortFrameRect(outRect);
  if (mSuperView) {
    Rect superRevealed;
    mSuperView->CalcRevealedRect(superRevealed);
    if (!SectRect(&outRect, &superRevealed, &outRect)) outRect = Rect{0, 0, 0, 0};
  }
}

Boolean LPane::PointIsInFrame(SInt32 portH, SInt32 portV) const {
  // The right and bottom edges are outside the frame.
  return portH >= mFrameLocation.h && portH < SInt64(mFrameLocation.h) + mFrameSize.width &&
         portV >= mFrameLocation.v && portV < SInt64(mFrameLocation.v) + mFrameSize.height;
}

void LPane::ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh) {
  ResizeFrameBy(SInt16(width - mFrameSize.width), SInt16(height - mFrameSize.height), refresh);
}

void LPane::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) {
  if (dWidth == 0 && dHeight == 0) return;
  // Refreshing before and after marks both the old and the new area for update.
  if (refresh) Refresh();
  // Sizes never go below 0: width 10 with dWidth -30 becomes 0.
  mFrameSize.width = SInt16(std::max(0, mFrameSize.width + dWidth));
  mFrameSize.height = SInt16(std::max(0, mFrameSize.height + dHeight));
  LView::OutOfFocus(nullptr);
  if (refresh) Refresh();
}

void LPane::PlaceInSuperImageAt(SInt32 h, SInt32 v, Boolean refresh) {
  // Converts the image location to port coordinates and moves by the difference; the superview's
  // origin counts as (0, 0) when there is none.
  const SPoint32 origin = mSuperView ? mSuperView->mImageLocation : SPoint32{0, 0};
  MoveBy(origin.h + h - mFrameLocation.h, origin.v + v - mFrameLocation.v, refresh);
}

void LPane::MoveBy(SInt32 dh, SInt32 dv, Boolean refresh) {
  if (dh == 0 && dv == 0) return;
  if (refresh) Refresh();
  AdaptToSuperScroll(dh, dv);
  LView::OutOfFocus(nullptr);
  if (refresh) Refresh();
}

void LPane::AdaptToSuperFrameSize(SInt32 dWidth, SInt32 dHeight, Boolean refresh) {
  SInt32 grow = 0, growV = 0, move = 0, moveV = 0;
  // Bound to both sides the pane grows; bound to the right only it moves. With dWidth 20 a
  // left+right binding widens it by 20 and a right-only binding shifts it 20 right; left-only or
  // no binding leaves it as is.
  if (mFrameBinding.right) (mFrameBinding.left ? grow : move) = dWidth;
  if (mFrameBinding.bottom) (mFrameBinding.top ? growV : moveV) = dHeight;
  if (grow || growV) ResizeFrameBy(SInt16(grow), SInt16(growV), refresh);
  if (move || moveV) MoveBy(move, moveV, refresh);
}

void LPane::AdaptToSuperScroll(SInt32 dh, SInt32 dv) {
  // A plain pane only shifts its stored location; nothing is refreshed.
  mFrameLocation.h += dh;
  mFrameLocation.v += dv;
}

void LPane::PortToLocalPoint(Point& ioPoint) const {
  const SPoint32 origin = GetLocalOrigin();
  // The result is cut to 16 bits.
  ioPoint.h = SInt16(ioPoint.h - origin.h);
  ioPoint.v = SInt16(ioPoint.v - origin.v);
}

void LPane::LocalToPortPoint(Point& ioPoint) const {
  const SPoint32 origin = GetLocalOrigin();
  ioPoint.h = SInt16(ioPoint.h + origin.h);
  ioPoint.v = SInt16(ioPoint.v + origin.v);
}

void LPane::GlobalToPortPoint(Point& ioPoint) const {
  GrafPtr port = GetMacPort();
  Rect content{0, 0, 0, 0};
  // The window content's top-left in global coordinates is the offset; for a pane in no window the
  // point is left as is.
  if (port) GetWindowBounds(port, kWindowContentRgn, &content);
  ioPoint.h = SInt16(ioPoint.h - content.left);
  ioPoint.v = SInt16(ioPoint.v - content.top);
}

void LPane::PortToGlobalPoint(Point& ioPoint) const {
  GrafPtr port = GetMacPort();
  Rect content{0, 0, 0, 0};
  if (port) GetWindowBounds(port, kWindowContentRgn, &content);
  ioPoint.h = SInt16(ioPoint.h + content.left);
  ioPoint.v = SInt16(ioPoint.v + content.top);
}

// A pane gets its port only through its superview; without one it has none.
GrafPtr LPane::GetMacPort() const { return mSuperView ? mSuperView->GetMacPort() : nullptr; }

// ---- drawing

void LPane::FocusPort(const SPoint32& localOrigin, const Rect& clipPort) const {
  SetPort(GetMacPort());
  // SetOrigin gives the port's top-left the value -localOrigin, so local (0, 0) falls at the local
  // origin.
  const SInt16 h = SInt16(-localOrigin.h), v = SInt16(-localOrigin.v);
  SetOrigin(h, v);
  Rect clip = clipPort;
  // The clip comes in port coordinates and is moved into the new local ones: image at h 100 and
  // clip left 120 give 20.
  OffsetRect(&clip, h, v);
  ClipRect(&clip);
}

Boolean LPane::FocusDraw(LPane*) {
  // A cache hit returns at once without touching the port, origin or clip.
  if (sFocused == this) return true;
  // With no port the cache is left as it was.
  if (!GetMacPort()) return false;
  Rect revealed;
  CalcRevealedRect(revealed);
  FocusPort(GetLocalOrigin(), revealed);
  sFocused = this;
  return true;
}

void LPane::Draw(RgnHandle region) {
  GrafPtr port = GetMacPort();
  if (!port || !IsVisible()) return;
  Rect revealed;
  CalcRevealedRect(revealed);
  // A pane fully hidden by its superviews draws nothing.
  if (EmptyRect(&revealed)) return;
  // Skips drawing when the region does not reach the revealed frame.
  if (region && !RectInRgn(&revealed, region)) return;
  // Other drawing may have moved the origin or clip since this pane was last focused.
  LView::OutOfFocus(nullptr);
  if (!FocusDraw()) return;
  if (region) {
    StRegion clip;
    // The clip is the revealed frame intersected with the region, built in port coordinates.
    RectRgn(clip, &revealed);
    SectRgn(clip, region, clip);
    const SPoint32 origin = GetLocalOrigin();
    // Shifted into local coordinates to match the origin FocusDraw just set.
    OffsetRgn(clip, SInt16(-origin.h), SInt16(-origin.v));
    SetClip(clip);
  }
  Rect frame;
  CalcLocalFrameRect(frame);
  // DrawSelf runs only when ExecuteAttachments answers true.
  if (ExecuteAttachments(msg_DrawOrPrint, &frame)) DrawSelf();
  // DrawSelf may have focused elsewhere or narrowed the clip: the next focus starts afresh.
  LView::OutOfFocus(nullptr);
}

void LPane::Refresh() {
  // Hidden panes and panes in no window leave the update region alone.
  if (!GetMacPort() || !IsVisible()) return;
  Rect revealed;
  CalcRevealedRect(revealed);
  if (!EmptyRect(&revealed)) RefreshRect(revealed);
}

void LPane::DontRefresh() {
  if (!GetMacPort()) return;
  Rect revealed;
  CalcRevealedRect(revealed);
  if (!EmptyRect(&revealed)) DontRefreshRect(revealed);
}

void LPane::RefreshRect(const Rect& portRect) {
  GrafPtr port = GetMacPort();
  if (!port) return;
  Rect local = portRect;
  // The port rectangle is shifted into the coordinates the window's update region uses before it
  // is added.
  const Point shift = PortShift(port);
  OffsetRect(&local, shift.h, shift.v);
  InvalWindowRect(port, &local);
}

void LPane::DontRefreshRect(const Rect& portRect) {
  GrafPtr port = GetMacPort();
  if (!port) return;
  Rect local = portRect;
  const Point shift = PortShift(port);
  OffsetRect(&local, shift.h, shift.v);
  ValidWindowRect(port, &local);
}

void LPane::UpdatePort() {
  // A pane with no superview does nothing.
  if (mSuperView) mSuperView->UpdatePort();
}

// ---- mouse

LPane* LPane::FindDeepSubPaneContaining(SInt32 portH, SInt32 portV) {
  // A plain pane has no subpanes, so it answers itself for any point inside its frame.
  return PointIsInFrame(portH, portV) ? this : nullptr;
}

void LPane::Click(SMouseDownEvent& event) {
  event.whereLocal = event.wherePort;
  // whereLocal starts from wherePort and is converted here, so callers need only fill wherePort.
  PortToLocalPoint(event.whereLocal);
  // Recorded before the attachments run, so the pane counts as last clicked even when they stop
  // ClickSelf.
  sLastPaneClicked = this;
  if (ExecuteAttachments(msg_Click, &event)) ClickSelf(event);
}

void LPane::AdjustMouse(Point portPoint, const EventRecord& event) {
  // The attachments get a copy, since ExecuteAttachments takes a non-const pointer and the
  // caller's record is const.
  EventRecord copy = event;
  if (ExecuteAttachments(msg_AdjustCursor, &copy)) AdjustMouseSelf(portPoint, event);
}

void LPane::AdjustMouseSelf(Point, const EventRecord&) { InitCursor(); }
