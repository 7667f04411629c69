#include "application/windows/CPaletteWindow.h"

#include "application/windows/CFramesWindow.h"
#include "qvcode2/base/QvErrorCode.h"

void CPaletteWindow::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_KLSetFrame && ioParam == nullptr) QV_THROW(27);
}
