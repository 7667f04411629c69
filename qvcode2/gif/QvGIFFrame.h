#pragma once
// One frame of an animation. For now only its class-wide default frame record lives here.

#include "qvcode2/gif/QvGIFFrameInfo.h"

class QvGIFFrame {
 public:
  // The record that frames made from images without a GIF record copy; start-up sets it from the
  // preferences. Made on first use and destroyed at exit, so no other static's order matters.
  static QvGIFFrameInfo* GetDefaultFrameInfoPtr();
};
