/*
 * An edit field that broadcasts after each user edit. It takes its message and text flag from
 * constructor arguments or from the stream's 'message' and 'broadcastText' fields.
 */
#include "application/controls/CQvEditField.h"

#include "platform/framework/SViewFields.h"

CQvEditField::CQvEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars,
                           Boolean hasBox, Boolean wordWrap, TEKeyFilterFunc keyFilter, MessageT message, u8 textFlag,
                           LCommander* super)
    : LEditField(paneInfo, text, textTraitsID, maxChars, hasBox, wordWrap, keyFilter, super),
      mMessage(message),
      mTextFlag(textFlag) {}

CQvEditField::CQvEditField(LStream* stream) : LEditField(stream) {
  const SViewFields f(*stream, class_ID);
  mMessage = MessageT(f.Int("message"));
  // Any true broadcastText becomes flag 1.
  mTextFlag = f.Bool("broadcastText") ? 1 : 0;
}

void CQvEditField::UserChangedText() {
  if (mMessage == msg_Nothing) return;
  if (mTextFlag) {
    Str255 text;
    GetDescriptor(text);
    // Listeners get the descriptor text as a Str255 that lives only during the broadcast.
    BroadcastMessage(mMessage, text);
  } else {
    // The value is copied to a local so that its address can be broadcast.
    SInt32 value = GetValue();
    BroadcastMessage(mMessage, &value);
  }
}
