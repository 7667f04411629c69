#pragma once
// The core of a pane as view resources build it: id, frame size and location in its superview's
// image, states, bindings, user constant, the superview link and the lookup by id. Drawing,
// clicking and coordinates belong to the panes and views built on this.
//
// Panes made from a stream put themselves inside the default view (the view the reanimator is
// filling) and become the default attachable, so attachments that follow them in the resource
// attach to them.

#include "platform/framework/LAttachable.h"
#include "platform/framework/LStream.h"

class LView;

struct SBooleanRect {
  Boolean left;
  Boolean top;
  Boolean right;
  Boolean bottom;
};

class LPane : public virtual LAttachable {
 public:
  enum : ClassIDT { class_ID = FourCC("pane") };

  LPane();
  explicit LPane(LStream* stream);
  // Leaves its superview.
  ~LPane() override;

  PaneIDT GetPaneID() const { return mPaneID; }
  void SetPaneID(PaneIDT id) { mPaneID = id; }
  SInt32 GetUserCon() const { return mUserCon; }
  void SetUserCon(SInt32 userCon) { mUserCon = userCon; }
  LView* GetSuperView() const { return mSuperView; }
  // Moves the pane into a view (at the end of its subpanes); null takes it out.
  virtual void PutInside(LView* view);

  void GetFrameSize(SDimension16& outSize) const { outSize = mFrameSize; }
  void GetFrameLocation(SPoint32& outLocation) const { outLocation = mFrameLocation; }
  void GetFrameBinding(SBooleanRect& outBinding) const { outBinding = mFrameBinding; }
  Boolean IsVisible() const { return mVisible; }
  Boolean IsEnabled() const { return mEnabled; }

  // This pane when the id matches, else null; views also search their subpanes.
  virtual LPane* FindPaneByID(PaneIDT id);

  // Called once the whole resource is built: subpanes first, then FinishCreateSelf.
  virtual void FinishCreate();
  virtual void FinishCreateSelf() {}

  static LView* GetDefaultView() { return sDefaultView; }
  static void SetDefaultView(LView* view) { sDefaultView = view; }

 protected:
  PaneIDT mPaneID = 0;
  LView* mSuperView = nullptr;
  SDimension16 mFrameSize{0, 0};
  SPoint32 mFrameLocation{0, 0};
  SBooleanRect mFrameBinding{false, false, false, false};
  SInt32 mUserCon = 0;
  Boolean mVisible = true;
  Boolean mEnabled = true;

 private:
  static LView* sDefaultView;
};
