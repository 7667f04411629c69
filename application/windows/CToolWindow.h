#pragma once
// The floating tools window: one button per editing tool; it holds the current tool. When the user
// turns another tool's button on, the window turns the old one off and has the documents switch
// their canvases to the new tool. Its close box hides it.

#include "application/windows/KLFloatingWindow.h"
#include "platform/framework/LListener.h"

// Tool ids, also the tool buttons' pane ids in the tools window; a button broadcasts 1000 + its id
// when it is turned on.
enum : SInt32 {
  kKLToolArrow = 11,
  kKLToolCrop = 12,
  kKLToolDropper = 13,
  kKLToolDefuzz = 14,
  kKLToolHand = 15,
  kKLToolZoom = 16,
  kKLToolAlpha = 17,
};

class CToolWindow : public KLFloatingWindow, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("TolW") };
  static constexpr MessageT kToolMessageBase = 1000;

  explicit CToolWindow(LStream* stream) : KLFloatingWindow(stream) {}

  // Listens to the seven tool buttons.
  void SetupTools();
  SInt32 GetTool() const { return mTool; }

  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  // A click on the window's background does nothing.
  void ClickSelf(const SMouseDownEvent&) override {}

 private:
  SInt32 mTool = kKLToolArrow;
};
