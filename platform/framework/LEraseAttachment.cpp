/*
 * Hooks the draw message and erases the Rect passed as ioParam; a null parameter erases nothing.
 */
#include "platform/framework/LEraseAttachment.h"

#include "platform/toolbox/Quickdraw.h"

LEraseAttachment::LEraseAttachment(Boolean executeHost) : LAttachment(msg_DrawOrPrint, executeHost) {}

LEraseAttachment::LEraseAttachment(LStream* stream) : LAttachment(stream) { SetMessage(msg_DrawOrPrint); }

void LEraseAttachment::ExecuteSelf(MessageT, void* ioParam) {
  if (const Rect* frame = static_cast<const Rect*>(ioParam)) EraseRect(frame);
}
