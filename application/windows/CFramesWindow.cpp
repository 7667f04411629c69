#include "application/windows/CFramesWindow.h"

#include "platform/framework/UDrawingState.h"

void CFramesWindow::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_KLSetDocument) {
    mDocument = static_cast<CGIFDoc*>(ioParam);
    Refresh();
  }
  BroadcastMessage(message, ioParam);
}

void CFramesWindow::InvalGlobalInfo() {
  LPane* scroller = FindPaneByID(5);
  LPane* list = scroller ? scroller->FindPaneByID(2) : nullptr;
  if (list == nullptr) throw err_NilPointer;
  Rect listFrame, frame;
  list->CalcPortFrameRect(listFrame);
  CalcPortFrameRect(frame);
  // The band runs above the list, clear of the scroll bar's column.
  const Rect band{0, 0, listFrame.top, SInt16(frame.right - frame.left - 16)};
  StRegion region(band);
  Draw(region);
}
