#pragma once
// A rectangular area of a window: id, frame, states, bindings to its superview's edges, user
// constant, drawing, clicks and the cursor.
//
// Coordinates. Port coordinates start at the window content's top-left. A view's image is its
// scrollable area; local coordinates are the superview's image coordinates cut to 16 bits (a view's
// own drawing uses its own image coordinates). Frame locations are kept in port coordinates, so a
// pane moves with its superview's image when that scrolls; what the view resource gives is the
// location inside the superview's image.
//
// States. Visible, enabled and active are each the pane's own setting combined with its
// superview's: a pane shows only while it and every superview are visible. ShowSelf, EnableSelf
// and ActivateSelf (and their opposites) run when the combined state changes.
//
// Drawing. Draw paints at once, outside any update event, into the window's backing store: the
// draw message (msg_DrawOrPrint, with the local frame) to the attachments, DrawSelf, then the
// visible subpanes, all clipped to the pane's revealed frame (and to the region when one is
// given). Refresh only marks the frame for the next update event.
//
// Clicks. The window hands a click to its deepest visible, enabled pane under the mouse; that pane
// becomes GetLastPaneClicked, its attachments get msg_Click with the mouse-down record and, when
// they all answer true, ClickSelf runs. The cursor goes the same way with msg_AdjustCursor and
// AdjustMouseSelf.
//
// Panes made from a stream put themselves inside the default view (the view the reanimator is
// filling) and become the default attachable, so attachments that follow them in the resource
// attach to them.

#include "platform/framework/LAttachable.h"
#include "platform/framework/LStream.h"
#include "platform/toolbox/MacEvents.h"

class LView;

struct SBooleanRect {
  Boolean left;
  Boolean top;
  Boolean right;
  Boolean bottom;
};

// What a pane is made of when built in code, as a view resource gives it.
struct SPaneInfo {
  PaneIDT paneID = 0;
  SInt16 width = 0;
  SInt16 height = 0;
  Boolean visible = true;
  Boolean enabled = true;
  SBooleanRect bindings{false, false, false, false};
  SInt32 left = 0;  // in the superview's image
  SInt32 top = 0;
  SInt32 userCon = 0;
  LView* superView = nullptr;
};

// The parameter of msg_Click and of Click/ClickSelf. whereLocal is in the receiving pane's local
// coordinates.
struct SMouseDownEvent {
  EventRecord macEvent;
  Point wherePort;
  Point whereLocal;
  Boolean delaySelect;
};

class LPane : public virtual LAttachable {
 public:
  enum : ClassIDT { class_ID = FourCC("pane") };

  LPane();
  explicit LPane(const SPaneInfo& info);
  explicit LPane(LStream* stream);
  // Leaves its superview; forgets being focused or last clicked.
  ~LPane() override;

  PaneIDT GetPaneID() const { return mPaneID; }
  void SetPaneID(PaneIDT id) { mPaneID = id; }
  SInt32 GetUserCon() const { return mUserCon; }
  void SetUserCon(SInt32 userCon) { mUserCon = userCon; }
  LView* GetSuperView() const { return mSuperView; }
  // Moves the pane into a view (at the end of its subpanes) keeping its location inside the
  // superview's image; null takes it out.
  virtual void PutInside(LView* view);

  void GetFrameSize(SDimension16& outSize) const { outSize = mFrameSize; }
  // In port coordinates.
  void GetFrameLocation(SPoint32& outLocation) const { outLocation = mFrameLocation; }
  void GetFrameBinding(SBooleanRect& outBinding) const { outBinding = mFrameBinding; }
  void SetFrameBinding(const SBooleanRect& binding) { mFrameBinding = binding; }

  // This pane when the id matches, else null; views also search their subpanes.
  virtual LPane* FindPaneByID(PaneIDT id);

  // Called once the whole resource is built: subpanes first, then FinishCreateSelf.
  virtual void FinishCreate();
  virtual void FinishCreateSelf() {}

  // The text and the number a pane shows; panes that show either override these (a plain pane has
  // an empty descriptor and the value 0, and ignores settings).
  virtual void GetDescriptor(Str255 outDescriptor) const { outDescriptor[0] = 0; }
  virtual void SetDescriptor(ConstStr255Param) {}
  virtual SInt32 GetValue() const { return 0; }
  virtual void SetValue(SInt32) {}

  // ---- states
  virtual Boolean IsVisible() const;
  virtual Boolean IsEnabled() const;
  virtual Boolean IsActive() const;
  // The pane's own settings, whatever its superviews are.
  Boolean IsVisibleSelf() const { return mVisible; }
  Boolean IsEnabledSelf() const { return mEnabled; }
  virtual void Show();
  virtual void Hide();
  void SetVisible(Boolean visible) { visible ? Show() : Hide(); }
  virtual void Enable();
  virtual void Disable();
  virtual void Activate();
  virtual void Deactivate();

  // ---- geometry
  // Frame rectangle in port coordinates (false when it does not fit in 16 bits) and in local ones.
  virtual Boolean CalcPortFrameRect(Rect& outRect) const;
  virtual Boolean CalcLocalFrameRect(Rect& outRect) const;
  // The part of the frame that the superviews let show, in port coordinates.
  virtual void CalcRevealedRect(Rect& outRect) const;
  Boolean PointIsInFrame(SInt32 portH, SInt32 portV) const;
  virtual void ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh);
  virtual void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight, Boolean refresh);
  // Locations inside the superview's image.
  virtual void PlaceInSuperImageAt(SInt32 h, SInt32 v, Boolean refresh);
  virtual void MoveBy(SInt32 dh, SInt32 dv, Boolean refresh);
  // The superview's frame changed size: follow the edges the pane is bound to.
  virtual void AdaptToSuperFrameSize(SInt32 dWidth, SInt32 dHeight, Boolean refresh);
  // The superview's image moved by (dh, dv) in port coordinates.
  virtual void AdaptToSuperScroll(SInt32 dh, SInt32 dv);

  void PortToLocalPoint(Point& ioPoint) const;
  void LocalToPortPoint(Point& ioPoint) const;
  void GlobalToPortPoint(Point& ioPoint) const;
  void PortToGlobalPoint(Point& ioPoint) const;

  // The window's port (null for a pane in no window) and the window itself.
  virtual GrafPtr GetMacPort() const;

  // ---- drawing
  // Makes the window's port current with this pane's local coordinates and a clip of its revealed
  // frame. The focused pane is remembered: focusing it again does nothing, even while another port
  // is current (LGWorld drawing relies on this). False when the pane is in no window.
  virtual Boolean FocusDraw(LPane* subPane = nullptr);
  // Draws now when the pane and its window are visible; `region` (port coordinates) limits it.
  virtual void Draw(RgnHandle region);
  // Adds the revealed frame to (or takes it out of) the window's update region.
  virtual void Refresh();
  virtual void DontRefresh();
  // A rectangle in port coordinates.
  virtual void RefreshRect(const Rect& portRect);
  virtual void DontRefreshRect(const Rect& portRect);
  // The window draws the part of its update region this pane covers.
  virtual void UpdatePort();

  // ---- mouse
  // The deepest visible, enabled pane under a port point, or this; null outside the frame.
  virtual LPane* FindDeepSubPaneContaining(SInt32 portH, SInt32 portV);
  virtual void Click(SMouseDownEvent& event);
  // The cursor over this pane (portPoint in port coordinates).
  virtual void AdjustMouse(Point portPoint, const EventRecord& event);
  static LPane* GetLastPaneClicked() { return sLastPaneClicked; }
  static void SetLastPaneClicked(LPane* pane) { sLastPaneClicked = pane; }

  static LView* GetDefaultView() { return sDefaultView; }
  static void SetDefaultView(LView* view) { sDefaultView = view; }
  // The pane that FocusDraw last focused (null when none or forgotten).
  static LPane* GetFocusedPane() { return sFocused; }

 protected:
  virtual void ShowSelf() {}
  virtual void HideSelf() {}
  virtual void EnableSelf() {}
  virtual void DisableSelf() {}
  virtual void ActivateSelf() {}
  virtual void DeactivateSelf() {}
  virtual void DrawSelf() {}
  virtual void ClickSelf(const SMouseDownEvent&) {}
  // The default shows the arrow.
  virtual void AdjustMouseSelf(Point portPoint, const EventRecord& event);

  // The combined state changed because a superview's did; views pass it on.
  virtual void SuperShow();
  virtual void SuperHide();
  virtual void SuperEnable();
  virtual void SuperDisable();
  virtual void SuperActivate();
  virtual void SuperDeactivate();

  // Where local coordinates (0, 0) lie in port coordinates: the superview's image location (a
  // view's own drawing uses its own image).
  virtual SPoint32 GetLocalOrigin() const;
  // Sets the port, origin and clip for FocusDraw.
  void FocusPort(const SPoint32& localOrigin, const Rect& clipPort) const;

  PaneIDT mPaneID = 0;
  LView* mSuperView = nullptr;
  SDimension16 mFrameSize{0, 0};
  SPoint32 mFrameLocation{0, 0};
  SBooleanRect mFrameBinding{false, false, false, false};
  SInt32 mUserCon = 0;
  Boolean mVisible = true;
  Boolean mEnabled = true;
  Boolean mActive = true;

  static LPane* sFocused;
  friend class LView;

 private:
  void InitPane(const SPaneInfo& info);

  static LView* sDefaultView;
  static LPane* sLastPaneClicked;
};

// Clears the focus cache of every pane: drawing that moved the port origin or clip behind the
// framework's back (toolbox calls, modal dialogs, other ports) calls this first.
void ForgetFocus();
