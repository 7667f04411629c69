#pragma once
// What the floating windows (frames, palette, background colour) share: their close box hides them
// instead of closing them, and the deactivation that comes while the application starts up, before
// anything was shown active, is let pass.

#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvTypes.h"

class KLFloatingWindow : public LWindow {
 public:
  explicit KLFloatingWindow(LStream* stream) : LWindow(stream) {}

  void Deactivate() override;

 protected:
  // Hides the window when the close box is released in; the menus' show/hide items then name the
  // window's new state.
  void ClickInGoAway(const EventRecord& event) override;

 private:
  u8 mDeactivateSeen = 0;
};
