#pragma once
// An edit field that can take only a decimal number 0 … 255 or only hexadecimal digits (typed
// letters upper-cased), shows a frame around itself while it is the target, and broadcasts its
// text after every change the user makes.

#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LEditField.h"
#include "qvcode2/base/QvTypes.h"

class CBrEditField : public LEditField, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("CBef") };
  enum : u8 { kNoFiltering = 0, kDecimalByte = 1, kHexDigits = 2 };

  CBrEditField(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID, SInt16 maxChars, Boolean hasBox,
               Boolean wordWrap, TEKeyFilterFunc keyFilter, LCommander* super);
  explicit CBrEditField(LStream* stream);

  void SetMessage(MessageT message) { mMessage = message; }
  MessageT GetMessage() const { return mMessage; }
  void SetOption(u8 option) { mOption = option; }
  u8 GetOption() const { return mOption; }

  // Typed input is checked against the option; a refused key beeps and is left unhandled.
  // Command-keys and editing keys are never filtered.
  Boolean HandleKeyPress(const EventRecord& keyEvent) override;
  // Broadcasts the message with the field's text (Str255).
  void UserChangedText() override;

 protected:
  void BeTarget() override;
  void DontBeTarget() override;

 private:
  // The frame just outside the field's own, in the given colour.
  void DrawTargetFrame(const RGBColor* colour);

  MessageT mMessage = msg_Nothing;
  u8 mOption = kNoFiltering;
};
