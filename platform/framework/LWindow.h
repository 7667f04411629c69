#pragma once
// A framework window: a commander over one toolbox window, found again from its toolbox window by
// FetchWindowObject. The event loop hands it the clicks on its parts, its update and activate
// events and, while it is the target, keys and menu commands.
//
// Activation follows the toolbox: the Window Manager decides which windows are active and queues
// the events; the window reacts. A regular window that activates becomes the target; one that
// deactivates while on duty hands the target to its supercommander. Floating windows never become
// the target.
//
// Closing (the close box, or the Close command) asks the supercommander AllowSubRemoval first;
// allowed, the window is deleted.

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
  Boolean HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }
  UInt32 GetAttributes() const { return mAttributes; }

  virtual void Show();
  virtual void Hide();
  virtual void Select();
  Boolean IsVisible() const;
  Boolean IsActive() const;

  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param descriptor);

  // The event loop's entry points.
  virtual void HandleClick(const EventRecord& event, WindowPartCode part);
  virtual void ClickInContent(const EventRecord& event);
  virtual void ClickInDrag(const EventRecord& event);
  virtual void ClickInGoAway(const EventRecord& event);
  virtual void ClickInZoom(const EventRecord& event, WindowPartCode part);
  virtual void ClickInGrow(const EventRecord& event);
  virtual void UpdatePort();
  // The mouse (global in the event) is over this window's content; the default shows the arrow.
  virtual void AdjustCursor(const EventRecord& event);
  virtual void Activate();
  virtual void Deactivate();

  // Closes the window when its supercommander allows it (the window is deleted).
  virtual void AttemptClose();

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

 protected:
  // Draws the content inside an update; the default erases it to white.
  virtual void DrawSelf();
  virtual void ActivateSelf() {}
  virtual void DeactivateSelf() {}

  WindowPtr mMacWindow = nullptr;
  UInt32 mAttributes;
  SDimension16 mMinSize{64, 64};
  SDimension16 mMaxSize{32767, 32767};

 private:
  void MakeMacWindow(const Rect& globalBounds, ConstStr255Param title);
};
