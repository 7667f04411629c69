/*
 * Drives Control Manager scroll bars for one scrolling subview. MakeBars creates the bars hidden
 * in the window port, with the scroller as each control's reference. PlaceBars fits them to the
 * frame and indents, and AdjustScrollBars copies the view's image, frame and scroll position into
 * them. Clicks go through TrackControl, whose action proc calls back into ScrollBarAction; a thumb
 * that does not scroll live scrolls once on release. Every scroll goes through ScrollAndDraw,
 * which leaves the port focused for the bars again.
 */
#include "platform/framework/LScroller.h"

#include <algorithm>

#include "platform/framework/LWindow.h"
#include "platform/framework/SViewFields.h"

namespace {

void BarActionProc(ControlRef bar, ControlPartCode part) {
  // The control reference is the scroller pointer that MakeBars stored as each bar's refcon.
  if (auto* scroller = reinterpret_cast<LScroller*>(GetControlReference(bar))) scroller->ScrollBarAction(bar, part);
}

void DisposeBar(ControlRef& bar) {
  // Setting the pointer to null means a later call, such as from the destructor after PutInside,
  // disposes nothing twice.
  if (bar && IsValidControlHandle(bar)) DisposeControl(bar);
  bar = nullptr;
}

}  // namespace

LScroller::LScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, const SScrollerInfo& scrollerInfo,
                     LView* scrollingView)
    : LView(paneInfo, viewInfo), mInfo(scrollerInfo) {
  MakeBars();
  if (scrollingView) InstallView(scrollingView);
}

LScroller::LScroller(LStream* stream) : LView(stream) {
  const SViewFields f(*stream, class_ID);
  mInfo.horizBarLeftIndent = SInt16(f.Int("horizBarLeftIndent"));
  mInfo.horizBarRightIndent = SInt16(f.Int("horizBarRightIndent"));
  mInfo.vertBarTopIndent = SInt16(f.Int("vertBarTopIndent"));
  mInfo.vertBarBottomIndent = SInt16(f.Int("vertBarBottomIndent"));
  mInfo.scrollingViewID = f.Int("scrollingViewID");
  // Only the view's ID is known here; FinishCreateSelf looks the view up among the subpanes.
  MakeBars();
}

LScroller::~LScroller() {
  DisposeBar(mHorizontalBar);
  DisposeBar(mVerticalBar);
}

void LScroller::FinishCreateSelf() {
  // A view that is already installed, or an ID of 0, means there is nothing to look up.
  if (mScrollingView || mInfo.scrollingViewID == 0) return;
  if (auto* view = dynamic_cast<LView*>(FindPaneByID(mInfo.scrollingViewID))) InstallView(view);
}

void LScroller::InstallView(LView* view) {
  mScrollingView = view;
  AdjustScrollBars();
}

void LScroller::MakeBars() {
  GrafPtr port = GetMacPort();
  // Without a port no bars can be made. Existing bars are kept, so repeated calls never make a
  // second pair.
  if (!port || mHorizontalBar || mVerticalBar) return;
  const unsigned char noTitle[1] = {0};
  const Rect nowhere{0, 0, 0, 0};
  const SRefCon self = reinterpret_cast<SRefCon>(this);
  // Made hidden and placed before they are shown, so nothing is drawn at a wrong place.
  if (mInfo.horizBarLeftIndent >= 0 && mInfo.horizBarRightIndent >= 0) {
    // A negative indent on either end of a side leaves that side without a bar.
    mHorizontalBar = NewControl(port, &nowhere, noTitle, false, 0, 0, 0, scrollBarProc, self);
  }
  if (mInfo.vertBarTopIndent >= 0 && mInfo.vertBarBottomIndent >= 0) {
    mVerticalBar = NewControl(port, &nowhere, noTitle, false, 0, 0, 0, scrollBarProc, self);
  }
  // The bars are placed before ShowSelf shows them, and they get their range only after both
  // exist.
  PlaceBars();
  if (IsVisible()) ShowSelf();
  AdjustScrollBars();
}

void LScroller::FocusBars() {
  // Leaves the framework's focus before setting the origin and clip directly.
  OutOfFocus(nullptr);
  GrafPtr port = GetMacPort();
  if (!port) return;
  SetPort(port);
  SetOrigin(0, 0);
  Rect revealed;
  CalcRevealedRect(revealed);
  ClipRect(&revealed);
}

void LScroller::PlaceBars() {
  if (!mHorizontalBar && !mVerticalBar) return;
  FocusBars();
  Rect frame;
  CalcPortFrameRect(frame);
  if (mVerticalBar) {
    // The max keeps the bottom from rising above the top when the indents exceed the frame.
    // Example: a frame of 0,0 to 100,200 with indents 0 and 15 gives a bar from 0,184 to 85,200.
    const Rect r{SInt16(frame.top + mInfo.vertBarTopIndent), SInt16(frame.right - kBarWidth),
                 SInt16(std::max<SInt32>(frame.top + mInfo.vertBarTopIndent, frame.bottom - mInfo.vertBarBottomIndent)),
                 frame.right};
    SetControlBounds(mVerticalBar, &r);
  }
  if (mHorizontalBar) {
    const Rect r{
        SInt16(frame.bottom - kBarWidth), SInt16(frame.left + mInfo.horizBarLeftIndent), frame.bottom,
        SInt16(std::max<SInt32>(frame.left + mInfo.horizBarLeftIndent, frame.right - mInfo.horizBarRightIndent))};
    SetControlBounds(mHorizontalBar, &r);
  }
}

void LScroller::AdjustScrollBars() {
  if (!mHorizontalBar && !mVerticalBar) return;
  FocusBars();
  SDimension32 image{0, 0};
  SDimension16 frame{0, 0};
  SPoint32 scroll{0, 0};
  if (mScrollingView) {
    mScrollingView->GetImageSize(image);
    mScrollingView->GetFrameSize(frame);
    mScrollingView->GetScrollPosition(scroll);
  }
  const Boolean usable = mScrollingView && IsActive() && IsEnabled();
  auto adjust = [usable](ControlRef bar, SInt32 imageSide, SInt32 frameSide, SInt32 position) {
    if (!bar) return;
    // Example: image 1000 and frame 300 give a maximum of 700. A position of 750 raises the bar's
    // maximum to 750 so the value stays in range, and a negative position shows as 0.
    const SInt32 maximum = std::max<SInt32>(0, imageSide - frameSide);
    SetControl32BitMinimum(bar, 0);
    SetControl32BitMaximum(bar, std::max(maximum, position));
    SetControl32BitValue(bar, std::max<SInt32>(0, position));
    SetControlViewSize(bar, frameSide);
    // A bar is active only when a view is installed, the scroller is active and enabled, and the
    // image is larger than the frame.
    if (usable && maximum > 0) {
      ActivateControl(bar);
    } else {
      DeactivateControl(bar);
    }
  };
  adjust(mHorizontalBar, image.width, frame.width, scroll.h);
  adjust(mVerticalBar, image.height, frame.height, scroll.v);
}

void LScroller::SubImageChanged(LView* view) {
  if (view == mScrollingView) AdjustScrollBars();
}

void LScroller::SubPaneRemoved(LPane* pane) {
  if (pane != mScrollingView) return;
  mScrollingView = nullptr;
  AdjustScrollBars();
}

void LScroller::ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) {
  // The frame is resized first so that PlaceBars and AdjustScrollBars read the new size.
  LView::ResizeFrameBy(dWidth, dHeight, refresh);
  PlaceBars();
  AdjustScrollBars();
}

void LScroller::AdaptToSuperScroll(SInt32 dh, SInt32 dv) {
  LView::AdaptToSuperScroll(dh, dv);
  // Scrolling the superview moves the scroller within the port, so the bars move with it.
  PlaceBars();
}

void LScroller::PutInside(LView* view) {
  // The bars belong to a window: a scroller moved elsewhere makes its own anew there.
  const Boolean hadBars = mHorizontalBar || mVerticalBar;
  DisposeBar(mHorizontalBar);
  DisposeBar(mVerticalBar);
  LView::PutInside(view);
  if (hadBars) MakeBars();
}

void LScroller::ShowSelf() {
  FocusBars();
  if (mHorizontalBar) ShowControl(mHorizontalBar);
  if (mVerticalBar) ShowControl(mVerticalBar);
}

void LScroller::HideSelf() {
  FocusBars();
  if (mHorizontalBar) HideControl(mHorizontalBar);
  if (mVerticalBar) HideControl(mVerticalBar);
}

void LScroller::DrawSelf() {
  // Draw has clipped to the region being drawn; the bars keep that clip at the port's origin.
  RgnHandle clip = NewRgn();
  GetClip(clip);
  GrafPtr port = GetMacPort();
  const Rect& bounds = (**port->portPixMap).bounds;
  OffsetRgn(clip, SInt16(-bounds.left), SInt16(-bounds.top));
  OutOfFocus(nullptr);
  SetOrigin(0, 0);
  SetClip(clip);
  DisposeRgn(clip);
  if (mHorizontalBar) Draw1Control(mHorizontalBar);
  if (mVerticalBar) Draw1Control(mVerticalBar);
}

void LScroller::ClickSelf(const SMouseDownEvent& event) {
  GrafPtr port = GetMacPort();
  if (!port || !mScrollingView) return;
  FocusBars();
  ControlRef bar = nullptr;
  const ControlPartCode hit = FindControl(event.wherePort, port, &bar);
  // Only hits on this scroller's own bars are tracked.
  if (hit == kControlNoPart || (bar != mHorizontalBar && bar != mVerticalBar)) return;
  const ControlPartCode part = TrackControl(bar, event.wherePort, BarActionProc);
  // Without a live thumb, the view scrolls once on release by the gap between the thumb's value
  // and the current position, and only if the bar still exists.
  if (part == kControlIndicatorPart && !mLiveThumb && IsValidControlHandle(bar)) {
    SPoint32 scroll;
    mScrollingView->GetScrollPosition(scroll);
    const SInt32 value = GetControl32BitValue(bar);
    if (bar == mVerticalBar) {
      ScrollAndDraw(0, value - scroll.v);
    } else {
      ScrollAndDraw(value - scroll.h, 0);
    }
  }
}

void LScroller::ScrollBarAction(ControlRef bar, ControlPartCode part) {
  if (!mScrollingView) return;
  const Boolean vertical = bar == mVerticalBar;
  SPoint32 unit, scroll;
  SDimension16 frame;
  mScrollingView->GetScrollUnit(unit);
  mScrollingView->GetScrollPosition(scroll);
  mScrollingView->GetFrameSize(frame);
  const SInt32 step = std::max<SInt32>(1, vertical ? unit.v : unit.h);
  // Example: a unit of 12 and a frame height of 300 give a page of 288. A unit of 0 still steps 1,
  // and a frame smaller than two units pages by one unit.
  const SInt32 page = std::max<SInt32>(step, (vertical ? frame.height : frame.width) - step);
  SInt32 delta = 0;
  switch (part) {
    case kControlUpButtonPart: delta = -step; break;
    case kControlDownButtonPart: delta = step; break;
    case kControlPageUpPart: delta = -page; break;
    case kControlPageDownPart: delta = page; break;
    case kControlIndicatorPart:
      if (!mLiveThumb) return;
      delta = GetControl32BitValue(bar) - (vertical ? scroll.v : scroll.h);
      break;
    default: return;
  }
  if (vertical) {
    ScrollAndDraw(0, delta);
  } else {
    ScrollAndDraw(delta, 0);
  }
}

void LScroller::ScrollAndDraw(SInt32 dh, SInt32 dv) {
  // The view is drawn only when the pinned scroll actually moved it.
  if (mScrollingView->ScrollPinnedImageBy(dh, dv, false)) mScrollingView->Draw(nullptr);
  // The Control Manager goes on drawing the bar in the port as it left it.
  FocusBars();
}

void LScroller::WheelScroll(SInt32 notchesH, SInt32 notchesV) {
  if (!mScrollingView || !IsEnabled()) return;
  SPoint32 step;
  mScrollingView->GetWheelStep(step);
  // The products are taken in 64 bits and clamped before narrowing, so large notch counts or steps
  // cannot overflow SInt32.
  const SInt64 dh = SInt64(notchesH) * step.h;
  const SInt64 dv = SInt64(notchesV) * step.v;
  ScrollAndDraw(SInt32(std::clamp<SInt64>(dh, -0x40000000, 0x40000000)),
                SInt32(std::clamp<SInt64>(dv, -0x40000000, 0x40000000)));
}

LScroller* LScroller::FindScrollerAt(Point globalPoint) {
  WindowPtr macWindow = nullptr;
  if (FindWindow(globalPoint, &macWindow) != inContent) return nullptr;
  LWindow* window = LWindow::FetchWindowObject(macWindow);
  if (!window) return nullptr;
  Point port = globalPoint;
  window->GlobalToPortPoint(port);
  // Walks up from the deepest pane under the point, so the first scroller found is the innermost.
  for (LPane* pane = window->FindDeepSubPaneContaining(port.h, port.v); pane; pane = pane->GetSuperView()) {
    if (auto* scroller = dynamic_cast<LScroller*>(pane)) return scroller;
  }
  return nullptr;
}

LActiveScroller::LActiveScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo,
                                 const SScrollerInfo& scrollerInfo, LView* scrollingView)
    : LScroller(paneInfo, viewInfo, scrollerInfo, scrollingView) {
  // The only difference from LScroller: the thumb scrolls while it is dragged.
  mLiveThumb = true;
}

LActiveScroller::LActiveScroller(LStream* stream) : LScroller(stream) {
  const SViewFields f(*stream, class_ID);
  mLiveThumb = true;
}
