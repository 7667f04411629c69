/*
 * Switching on or off only changes the message the attachment answers to: the trigger when on,
 * msg_Nothing when off. ExecuteSelf passes a matching message to the current target, if there is
 * one, as the stored command.
 */
#include "application/controls/CCommandAttach.h"

#include "platform/framework/LCommander.h"

CCommandAttach::CCommandAttach(u8 on, u8 executeHost, long trigger, long command)
    : LAttachment(msg_Nothing, executeHost), mTrigger(trigger), mCommand(command) {
  if (on != 0) {
    TurnOn();
  } else {
    TurnOff();
  }
}

void CCommandAttach::TurnOn() { SetMessage(MessageT(mTrigger)); }

void CCommandAttach::TurnOff() { SetMessage(msg_Nothing); }

void CCommandAttach::ExecuteSelf(MessageT message, void* ioParam) {
  if (message != MessageT(mTrigger)) return;
  if (LCommander* target = LCommander::GetTarget()) target->ProcessCommand(CommandT(mCommand), ioParam);
}
