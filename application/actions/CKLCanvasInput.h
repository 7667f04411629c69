#pragma once
// What the move, dropper and brush actions read while they follow the mouse on a document's canvas:
// the mouse, its button and the modifier keys. Each is one call the actions make through Get(), so
// that a test can replace the mouse with a script (Install) and run an interactive action headless.
// Points are the canvas view's local coordinates.

#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class LView;

class CKLCanvasInput {
 public:
  virtual ~CKLCanvasInput() = default;

  // The one in use: the installed one, else the live mouse.
  static CKLCanvasInput& Get();
  // Not owned; null goes back to the live mouse.
  static void Install(CKLCanvasInput* input);

  // True while the button of the current click is held.
  virtual bool StillDown();
  // Focuses the pane and answers the mouse in its local coordinates.
  virtual Point GetMouse(LView& pane);
  // The modifier bits of KLModifiers.h, read live.
  virtual u16 GetModifiers();

  // Converts a distance in canvas pixels at magnification step `mag` (4 is 1:1) to image pixels:
  // steps below 1:1 multiply, steps above divide, truncating toward zero.
  static void ScalePointFromMag(u8 mag, long& x, long& y);
};
