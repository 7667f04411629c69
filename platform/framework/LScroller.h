#pragma once
// A view that scrolls one of its subviews (the scrolling view) with scroll bars along its right
// and bottom edges. The bars follow the scrolling view's image size and scroll position; their
// arrows scroll by the view's scroll unit, their page areas by the frame less one unit, and the
// mouse wheel over the scroller by the view's wheel step a notch (three units unless the view says
// otherwise: LView::GetWheelStep). A plain scroller scrolls when its thumb is
// released; LActiveScroller scrolls live while the thumb is dragged.
//
// The bars are the Control Manager's scroll bars in the window, 16 pixels wide, inset from the
// frame's corners by the indents (a negative indent: no bar on that side). They are dimmed while
// the scroller is inactive or disabled, or when there is nothing to scroll.

#include "platform/framework/LView.h"
#include "platform/toolbox/MacControls.h"

class LScroller : public LView {
 public:
  enum : ClassIDT { class_ID = FourCC("scrl") };
  static constexpr SInt16 kBarWidth = 16;

  struct SScrollerInfo {
    SInt16 horizBarLeftIndent = 0;
    SInt16 horizBarRightIndent = 15;
    SInt16 vertBarTopIndent = 0;
    SInt16 vertBarBottomIndent = 15;
    PaneIDT scrollingViewID = 0;
  };

  LScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, const SScrollerInfo& scrollerInfo,
            LView* scrollingView = nullptr);
  explicit LScroller(LStream* stream);
  ~LScroller() override;

  LView* GetScrollingView() const { return mScrollingView; }
  // Takes `view` (a subpane) as the view to scroll and brings the bars up to date.
  virtual void InstallView(LView* view);
  virtual void AdjustScrollBars();
  ControlRef GetHorizontalBar() const { return mHorizontalBar; }
  ControlRef GetVerticalBar() const { return mVerticalBar; }

  // Scrolls the view by whole notches of the mouse wheel (positive: down or right), pinned to its
  // image, and draws it at once.
  virtual void WheelScroll(SInt32 notchesH, SInt32 notchesV);
  // The innermost visible scroller whose frame holds a global point, in any framework window;
  // null when none.
  static LScroller* FindScrollerAt(Point globalPoint);

  void SubImageChanged(LView* view) override;
  // The scrolling view, leaving, takes the bars with it (they dim).
  void SubPaneRemoved(LPane* pane) override;
  void FinishCreateSelf() override;
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) override;
  void AdaptToSuperScroll(SInt32 dh, SInt32 dv) override;
  void PutInside(LView* view) override;

  // What an arrow or page part does, and what the thumb does while and after it is dragged.
  virtual void ScrollBarAction(ControlRef bar, ControlPartCode part);

 protected:
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void ShowSelf() override;
  void HideSelf() override;
  void ActivateSelf() override { AdjustScrollBars(); }
  void DeactivateSelf() override { AdjustScrollBars(); }
  void EnableSelf() override { AdjustScrollBars(); }
  void DisableSelf() override { AdjustScrollBars(); }

  // Whether dragging the thumb scrolls at once.
  Boolean mLiveThumb = false;

 private:
  void MakeBars();
  void PlaceBars();
  // The window port as the Control Manager draws into it: origin at the content, clip to what of
  // the scroller shows.
  void FocusBars();
  void ScrollAndDraw(SInt32 dh, SInt32 dv);

  SScrollerInfo mInfo;
  LView* mScrollingView = nullptr;
  ControlRef mHorizontalBar = nullptr;
  ControlRef mVerticalBar = nullptr;
};

class LActiveScroller : public LScroller {
 public:
  enum : ClassIDT { class_ID = FourCC("ascl") };

  LActiveScroller(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, const SScrollerInfo& scrollerInfo,
                  LView* scrollingView = nullptr);
  explicit LActiveScroller(LStream* stream);
};
