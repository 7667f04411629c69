/*
 * While on, the attachment answers only clicks. ExecuteSelf does not check the message it gets: it
 * passes the caller's parameter to the target as the stored command.
 */
#include "application/controls/CDropperAttachment.h"

#include "platform/framework/LCommander.h"

CDropperAttachment::CDropperAttachment(u8 on, long command) : LAttachment(msg_AnyMessage, true), mCommand(command) {
  if (on != 0) {
    TurnOnDropper();
  } else {
    TurnOffDropper();
  }
}

void CDropperAttachment::TurnOnDropper() { SetMessage(msg_Click); }

void CDropperAttachment::TurnOffDropper() { SetMessage(msg_Nothing); }

void CDropperAttachment::ExecuteSelf(MessageT, void* ioParam) {
  LCommander* target = LCommander::GetTarget();
  if (target == nullptr) throw err_NilPointer;
  target->ObeyCommand(CommandT(mCommand), ioParam);
}
