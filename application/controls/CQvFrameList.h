#pragma once
// The frame list inside the frames window: one row per frame of the shown document. It hears
// every message the frames window hears.

#include "platform/framework/LListener.h"
#include "platform/framework/LView.h"

class CQvFrameList : public LView, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("FrLs") };

  explicit CQvFrameList(LStream* stream) : LView(stream) {}

  // Marks the thumbnail of a frame for regeneration.
  virtual void RegenIcon(UInt32 /*frameIndex*/) {}

  void ListenToMessage(MessageT, void*) override {}
};
