/*
 * Sends a brush command when a click lands on the current frame. The mouse is mapped from
 * canvas-local to logical-screen coordinates and checked against the current frame's rectangle.
 * The command then goes to the current document with that rectangle as its parameter.
 */
#include "application/controls/CKLBrushAttachment.h"

#include "application/actions/CKLCanvasInput.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CCropAttachment.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"

// Made with msg_Click and with the host running; TurnOn or TurnOff then sets the message that on
// asks for.
CKLBrushAttachment::CKLBrushAttachment(u8 on, long command) : LAttachment(msg_Click, true), mCommand(command) {
  if (on != 0) {
    TurnOn();
  } else {
    TurnOff();
  }
}

void CKLBrushAttachment::TurnOn() { SetMessage(msg_Click); }

void CKLBrushAttachment::TurnOff() { SetMessage(msg_Nothing); }

void CKLBrushAttachment::ExecuteSelf(MessageT, void*) {
  auto* canvas = dynamic_cast<CQvFrameView*>(LPane::GetLastPaneClicked());
  if (canvas == nullptr) return;
  QvIntRect32 frame;
  if (!KLCurrentFrameRect(*canvas, frame)) return;

  const Point mouse = CKLCanvasInput::Get().GetMouse(*canvas);
  long x = 0, y = 0;
  if (!canvas->LocalToLogScr(mouse.h, mouse.v, x, y)) return;
  // A false answer from BindPtToRect ends the click here without sending a command.
  if (!BindPtToRect(frame, x, y)) return;

  CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
  if (doc == nullptr) return;
  doc->ObeyCommand(CommandT(mCommand), &frame);
}
