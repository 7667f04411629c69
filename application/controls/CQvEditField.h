#pragma once
// An edit field that tells its listeners after every change the user makes: its message with the
// text (Str255) or with the number it holds (SInt32), as its text flag says. Message 0 sends
// nothing.

#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LEditField.h"
#include "qvcode2/base/QvTypes.h"

class CQvEditField : public LEditField, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("QvEF") };

  CQvEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars, Boolean hasBox,
               Boolean wordWrap, TEKeyFilterFunc keyFilter, MessageT message, u8 textFlag, LCommander* super);
  explicit CQvEditField(LStream* stream);

  MessageT GetMessage() const { return mMessage; }
  u8 GetTextFlag() const { return mTextFlag; }

  void UserChangedText() override;

 private:
  MessageT mMessage = msg_Nothing;
  u8 mTextFlag = 0;
};
