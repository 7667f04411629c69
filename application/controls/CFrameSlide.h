#pragma once
// The document window's frame slider: a framework control whose range is the document's frames.

#include "platform/framework/LControl.h"

class CFrameSlide : public LControl {
 public:
  enum : ClassIDT { class_ID = FourCC("CFrS") };

  explicit CFrameSlide(LStream* stream) : LControl(stream) {}
};
