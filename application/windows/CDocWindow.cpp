#include "application/windows/CDocWindow.h"

void CDocWindow::ActivateSelf() {
  LWindow::ActivateSelf();
  BroadcastMessage(msg_KLDocWindowActivated, this);
}
