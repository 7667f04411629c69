/*
 * Reads the live mouse, button and modifiers through toolbox calls, unless another instance has
 * been installed in sInstalled.
 */
#include "application/actions/CKLCanvasInput.h"

#include "application/actions/KLModifiers.h"
#include "application/document/KLCanvas.h"
#include "platform/framework/LView.h"
#include "platform/toolbox/MacEvents.h"

namespace {

CKLCanvasInput* sInstalled = nullptr;

}  // namespace

CKLCanvasInput& CKLCanvasInput::Get() {
  static CKLCanvasInput live;
  // The installed instance wins; Install(nullptr) falls back to the static live one.
  return sInstalled != nullptr ? *sInstalled : live;
}

void CKLCanvasInput::Install(CKLCanvasInput* input) { sInstalled = input; }

bool CKLCanvasInput::StillDown() { return ::StillDown(); }

Point CKLCanvasInput::GetMouse(LView& pane) {
  // FocusDraw comes first, so GetMouse answers in this pane's local coordinates.
  pane.FocusDraw();
  Point mouse{0, 0};
  ::GetMouse(&mouse);
  return mouse;
}

u16 CKLCanvasInput::GetModifiers() { return ::GetModifiers(); }

// Two steps below kNormalMag give factor 1 << 2 = 4, so 3 becomes 12. Two steps above give divisor
// 4, so -7 becomes -1 because division truncates toward zero.
void CKLCanvasInput::ScalePointFromMag(u8 mag, long& x, long& y) {
  const int normal = KLCanvas::kNormalMag;
  if (mag < normal) {
    const long factor = 1L << (normal - mag);
    x = long(i32(x * factor));
    y = long(i32(y * factor));
  } else {
    const long divisor = 1L << (mag - normal);
    x = long(i32(x / divisor));
    y = long(i32(y / divisor));
  }
}
