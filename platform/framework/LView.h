#pragma once
// A pane that holds subpanes and has an image: a 32-bit area larger or smaller than its frame,
// scrolled so that the frame shows the part at the scroll position. Local coordinates inside a
// view are its image coordinates cut to 16 bits. It owns its subpanes and deletes them with itself.
//
// The image location (where the image's top-left lies, port coordinates) and the frame location
// give the scroll position: frame location − image location. Scrolling moves the image and every
// subpane with it, and tells the superview (a scroller adjusts its bars).

#include <vector>

#include "platform/framework/LPane.h"

struct SViewInfo {
  SDimension32 imageSize{0, 0};
  SPoint32 scrollPos{0, 0};
  SPoint32 scrollUnit{1, 1};
  Boolean reconcileOverhang = false;
};

class LView : public LPane {
 public:
  enum : ClassIDT { class_ID = FourCC("view") };

  LView();
  LView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo);
  explicit LView(LStream* stream);
  ~LView() override;

  const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
  // Deletes every subpane (and theirs).
  void DeleteAllSubPanes();

  // The first match in subpane order, depth-first, a pane before its own subpanes.
  LPane* FindPaneByID(PaneIDT id) override;
  void FinishCreate() override;

  // The topmost visible, enabled subpane whose frame holds the port point (later subpanes lie on
  // top of earlier ones); null when none.
  virtual LPane* FindSubPaneHitBy(SInt32 portH, SInt32 portV) const;
  LPane* FindDeepSubPaneContaining(SInt32 portH, SInt32 portV) override;
  void Click(SMouseDownEvent& event) override;
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void Draw(RgnHandle region) override;

  // ---- image
  void GetImageSize(SDimension32& outSize) const { outSize = mImageSize; }
  // Port coordinates.
  void GetImageLocation(SPoint32& outLocation) const { outLocation = mImageLocation; }
  void GetScrollPosition(SPoint32& outPosition) const;
  void GetScrollUnit(SPoint32& outUnit) const { outUnit = mScrollUnit; }
  void SetScrollUnit(const SPoint32& unit) { mScrollUnit = unit; }
  // How far one notch of the mouse wheel scrolls the view along each axis: kWheelUnits scroll units,
  // as a list's rows. A view that scrolls by pixels answers a line's worth instead.
  static constexpr SInt32 kWheelUnits = 3;
  virtual void GetWheelStep(SPoint32& outStep) const;
  Boolean GetReconcileOverhang() const { return mReconcileOverhang; }
  void SetReconcileOverhang(Boolean reconcile) { mReconcileOverhang = reconcile; }

  // Sets the image size, then pins the scroll position into 0 … max(0, image − frame) per axis
  // and tells the superview; refreshes the frame when asked.
  virtual void ResizeImageTo(SInt32 width, SInt32 height, Boolean refresh);
  virtual void ResizeImageBy(SInt32 dWidth, SInt32 dHeight, Boolean refresh);
  // Moves the image by (−dh, −dv): the scroll position grows by (dh, dv). With refresh the frame is
  // redrawn at the next update; without it the caller draws.
  virtual void ScrollImageBy(SInt32 dh, SInt32 dv, Boolean refresh);
  void ScrollImageTo(SInt32 left, SInt32 top, Boolean refresh);
  // As ScrollImageBy, each step first reduced (PinScrollSteps) so that the scroll position stays
  // within 0 … max(0, image − frame); answers whether it scrolled.
  virtual Boolean ScrollPinnedImageBy(SInt32 dh, SInt32 dv, Boolean refresh);
  // Scrolls, pinned, the least distance that shows the panes' combined frame; where that is larger
  // than this view's frame its top-left corner is shown. Null entries are skipped. Answers whether
  // it scrolled.
  Boolean ScrollToPanes(const std::vector<LPane*>& panes, Boolean refresh);
  // Reduces the steps so that scrolling by them keeps the position within 0 … max(0, image −
  // frame); a position already outside that range never moves farther out.
  void PinScrollSteps(SInt32& ioDh, SInt32& ioDv) const;
  // Pins the scroll position into the image as ResizeImageTo does.
  void ReconcileFrameAndImage(Boolean refresh);
  // A subview's image moved or changed size (a scroller adjusts its bars).
  virtual void SubImageChanged(LView*) {}
  // A subpane left this view (moved elsewhere or being deleted): forget any reference to it.
  virtual void SubPaneRemoved(LPane*) {}

  // Image and local points: local coordinates are image coordinates cut to 16 bits.
  void LocalToImagePoint(Point local, SPoint32& outImage) const;
  void ImageToLocalPoint(const SPoint32& image, Point& outLocal) const;
  Boolean ImagePointIsInFrame(SInt32 h, SInt32 v) const;

  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh) override;
  void MoveBy(SInt32 dh, SInt32 dv, Boolean refresh) override;
  void AdaptToSuperScroll(SInt32 dh, SInt32 dv) override;

  // Forgets the focused pane when it is `view` or nothing is given.
  static void OutOfFocus(LView* view);

 protected:
  SPoint32 GetLocalOrigin() const override { return mImageLocation; }
  void SuperShow() override;
  void SuperHide() override;
  void SuperEnable() override;
  void SuperDisable() override;
  void SuperActivate() override;
  void SuperDeactivate() override;

  SDimension32 mImageSize{0, 0};
  SPoint32 mImageLocation{0, 0};
  SPoint32 mScrollUnit{1, 1};
  Boolean mReconcileOverhang = false;

 private:
  friend class LPane;
  void InitView(const SViewInfo& info);
  std::vector<LPane*> mSubPanes;
};
