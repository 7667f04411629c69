#pragma once
// A framework window: a commander over one toolbox window, found again from its toolbox window by
// FetchWindowObject, and the top view of its panes (frame and image both cover the content, port
// coordinates). The event loop hands it the clicks on its parts, its update and activate events
// and, while it is the target, keys and menu commands.
//
// Activation follows the toolbox: the Window Manager decides which windows are active and queues
// the events; the window reacts, passing the state to its panes. A regular window that activates
// becomes the target; one that deactivates while on duty hands the target to its supercommander.
// Floating windows never become the target. While the desktop is deactivated for modal work
// (UDesktop::Deactivate) only modal windows activate.
//
// Closing (the close box, the Close command or a close Apple event) asks the supercommander
// AllowSubRemoval first; allowed, the window is deleted. A floating window's close box hides it.
//
// Zoom: the user state is the last bounds the user gave, the standard state the standard size (as
// the window last computed it) at the window's top-left, kept on the screen. DoSetZoom(true) goes to
// the standard state, false to the user state; SendAESetZoom toggles and executes.
#include "platform/framework/LCommander.h"
#include "platform/framework/LView.h"
#include "platform/toolbox/MacWindows.h"

class LWindow : public LView, public LCommander {
 public:
  enum : ClassIDT { class_ID = FourCC("wind") };

  enum : UInt32 {
    windAttr_CloseBox = 0x0001,
    windAttr_TitleBar = 0x0002,
    windAttr_Resizable = 0x0004,
    windAttr_SizeBox = 0x0008,
    windAttr_Zoomable = 0x0010,
    windAttr_ShowNew = 0x0020,
    windAttr_Floating = 0x0040,
    windAttr_Modal = 0x0080,
    windAttr_DelaySelect = 0x0100,
    windAttr_GetSelectClick = 0x0200,
    windAttr_Targetable = 0x0400,
    windAttr_Regular = windAttr_CloseBox | windAttr_TitleBar | windAttr_Resizable | windAttr_SizeBox |
                       windAttr_Zoomable | windAttr_Targetable,
  };

  // A window with its content at globalBounds, hidden unless the attributes say windAttr_ShowNew.
  // Floating and modal windows are made with windAttr_Floating or windAttr_Modal.
  // Throws ExceptionCode(memFullErr) when the toolbox cannot make it.
  LWindow(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes);
  // From a view resource: below the default commander; its content is the window's frame.
  explicit LWindow(LStream* stream);
  ~LWindow() override;

  // The window of view resource `id` with its panes, below `super`, FinishCreate done and shown
  // when its attributes say so. Null when the resource is missing or broken, names a class that is
  // not registered, or does not start with a window; exceptions of the panes' constructors pass on.
  static LWindow* CreateWindow(ResIDT id, LCommander* super);

  // The framework window of a toolbox window; null for windows that are not framework windows
  // (alerts, the file chooser) and for anything that is not a live window.
  static LWindow* FetchWindowObject(WindowPtr window);

  WindowPtr GetMacWindow() const { return mMacWindow; }
  GrafPtr GetMacPort() const override { return mMacWindow; }
  Boolean HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }
  UInt32 GetAttributes() const { return mAttributes; }
  void SetAttribute(UInt32 attribute) { mAttributes |= attribute; }
  void ClearAttribute(UInt32 attribute) { mAttributes &= ~attribute; }
  Boolean IsFloating() const { return HasAttribute(windAttr_Floating); }
  Boolean IsModal() const { return HasAttribute(windAttr_Modal); }

  void Show() override;
  void Hide() override;
  virtual void Select();
  // The toolbox window is shown.
  Boolean IsVisible() const override;
  Boolean IsActive() const override;
  Boolean IsEnabled() const override { return mEnabled; }

  // The title.
  void GetDescriptor(Str255 outDescriptor) const override;
  void SetDescriptor(ConstStr255Param descriptor) override;

  // ---- bounds (content rectangles in global coordinates)
  void GetGlobalBounds(Rect& outBounds) const;
  virtual void DoSetBounds(const Rect& globalBounds);
  // Moves the content's top-left to (h, v) global.
  virtual void MoveWindowTo(SInt16 h, SInt16 v);
  void ResizeWindowTo(SInt16 width, SInt16 height);
  void ResizeWindowBy(SInt16 dWidth, SInt16 dHeight);
  // left, top: the smallest width and height; right, bottom: the largest.
  void GetMinMaxSize(Rect& outMinMax) const;
  void SetMinMaxSize(const Rect& minMax);

  // ---- zoom
  void GetStandardSize(SDimension16& outSize) const { outSize = mStandardSize; }
  void SetStandardSize(const SDimension16& size) { mStandardSize = size; }
  // The user state's bounds (global content).
  void GetUserBounds(Rect& outBounds) const;
  // The standard state's bounds; true when the window is in it now.
  virtual Boolean CalcStandardBounds(Rect& outStdBounds) const;
  virtual void DoSetZoom(Boolean toStandardState);
  // Toggles between the states and executes (recording has nothing to record to here).
  virtual void SendAESetZoom();

  // The event loop's entry points.
  virtual void HandleClick(const EventRecord& event, WindowPartCode part);
  virtual void ClickInContent(const EventRecord& event);
  virtual void ClickInDrag(const EventRecord& event);
  virtual void ClickInGoAway(const EventRecord& event);
  virtual void ClickInZoom(const EventRecord& event, WindowPartCode part);
  virtual void ClickInGrow(const EventRecord& event);
  // Draws the update region (BeginUpdate, the panes, EndUpdate).
  void UpdatePort() override;
  // The mouse (global in the event) is over this window's content: the pane under it adjusts the
  // cursor.
  virtual void AdjustCursor(const EventRecord& event);
  void Activate() override;
  void Deactivate() override;

  // Closes the window when its supercommander allows it (DoClose deletes it).
  virtual void AttemptClose();
  // The close box and the Close command: floating windows hide, others AttemptClose.
  virtual void DoCloseBox();
  // A close Apple event for this window: the same as AttemptClose.
  virtual void DoAEClose();
  virtual void DoClose();

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

 protected:
  // Erases the content to white before the panes draw.
  void DrawSelf() override;
  // The toolbox window's content changed size or place: the frame follows, the panes adapt.
  void SyncFrameToMacWindow(Boolean refresh);
  // Leaves the window port as the toolbox expects it: origin at the content's top-left, clip open.
  void ResetPort();

  WindowPtr mMacWindow = nullptr;
  UInt32 mAttributes;
  SDimension16 mMinSize{64, 64};
  SDimension16 mMaxSize{32767, 32767};
  SDimension16 mStandardSize{32767, 32767};

 private:
  void MakeMacWindow(const Rect& globalBounds, ConstStr255Param title);
  // A modal window from a layout opens where alerts do on the main screen, whatever screen the
  // layout was drawn for.
  void PlaceLikeAnAlert();
  // After a move or resize: the user state becomes the window's place unless it was zoomed.
  void KeepUserState(Boolean wasStandard);
};
