#pragma once
// The floating tools window: holds the current tool.

#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

// Tool ids, also the tool buttons' pane ids in the tools window.
enum : SInt32 {
  kKLToolArrow = 11,
  kKLToolCrop = 12,
  kKLToolDropper = 13,
  kKLToolDefuzz = 14,
  kKLToolHand = 15,
  kKLToolZoom = 16,
  kKLToolAlpha = 17,
};

class CToolWindow : public LWindow, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("TolW") };

  explicit CToolWindow(LStream* stream) : LWindow(stream) {}

  // Listens to the seven tool buttons.
  void SetupTools() {}
  SInt32 GetTool() const { return mTool; }

  void ListenToMessage(MessageT, void*) override {}

 private:
  SInt32 mTool = kKLToolArrow;
};
