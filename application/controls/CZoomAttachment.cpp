/*
 * Sends a zoom command to the target commander on clicks. It is turned on and off by switching the
 * message it answers between a click and nothing.
 */
#include "application/controls/CZoomAttachment.h"

#include "platform/framework/LCommander.h"
#include "platform/framework/LPane.h"
#include "qvcode2/base/QvGeometry.h"

CZoomAttachment::CZoomAttachment(long zoomIn, long zoomOut, u8 on)
    : LAttachment(msg_Nothing, false), mZoomIn(zoomIn), mZoomOut(zoomOut) {
  if (on != 0) {
    TurnOnZoom();
  } else {
    TurnOffZoom();
  }
}

void CZoomAttachment::TurnOnZoom() { SetMessage(msg_Click); }

void CZoomAttachment::TurnOffZoom() { SetMessage(msg_Nothing); }

void CZoomAttachment::ExecuteSelf(MessageT, void* ioParam) {
  if (ioParam == nullptr) throw err_NilPointer;
  const EventRecord& event = static_cast<const SMouseDownEvent*>(ioParam)->macEvent;
  QvIntPoint32 point{event.where.h, event.where.v};
  LCommander* target = LCommander::GetTarget();
  if (target == nullptr) return;
  // With Option held the zoom-out command goes out, else zoom-in. The point is the event's own
  // location, unconverted.
  target->ProcessCommand(CommandT((event.modifiers & optionKey) != 0 ? mZoomOut : mZoomIn), &point);
}
