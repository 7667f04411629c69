/*
 * Drops the first deactivation and makes the close box hide the window.
 */
#include "application/windows/KLFloatingWindow.h"

#include "platform/framework/LCommander.h"
#include "platform/toolbox/MacWindows.h"

void KLFloatingWindow::Deactivate() {
  // The flag is only ever set here, so only the first call is dropped.
  if (mDeactivateSeen == 0) {
    mDeactivateSeen = 1;
    return;
  }
  LWindow::Deactivate();
}

void KLFloatingWindow::ClickInGoAway(const EventRecord& event) {
  if (!TrackGoAway(GetMacWindow(), event.where)) return;
  Hide();
  LCommander::SetUpdateCommandStatus(true);
}
