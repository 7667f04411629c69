#include "application/windows/CFramesWindow.h"

void CFramesWindow::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_KLSetDocument) {
    mDocument = static_cast<CGIFDoc*>(ioParam);
    Refresh();
  }
  BroadcastMessage(message, ioParam);
}
