/*
 * Holds a caption's text as a std::string, converts it to and from Pascal strings, and draws it
 * boxed in the frame with the text traits of its resource.
 */
#include "platform/framework/LCaption.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/MacTextUtils.h"

LCaption::LCaption(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID)
    : LPane(paneInfo), mText(PStringToString(text)), mTextTraitsID(textTraitsID) {}

LCaption::LCaption(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  Str255 text;
  f.Text("text", text);
  mText = PStringToString(text);
  mTextTraitsID = ResIDT(f.Int("textTraits"));
}

void LCaption::GetDescriptor(Str255 outDescriptor) const { StringToPString(mText, outDescriptor); }

void LCaption::SetDescriptor(ConstStr255Param descriptor) {
  mText = PStringToString(descriptor);
  // Calls Refresh, then an immediate Draw, so the change shows at once.
  Refresh();
  Draw(nullptr);
}

SInt32 LCaption::GetValue() const {
  return LeadingNumberOf(reinterpret_cast<const unsigned char*>(mText.data()), mText.size());
}

void LCaption::SetValue(SInt32 value) {
  Str255 text;
  // Goes through SetDescriptor, so setting a new value redraws the caption as well.
  NumToString(value, text);
  SetDescriptor(text);
}

void LCaption::SetTextTraitsID(ResIDT textTraitsID) {
  mTextTraitsID = textTraitsID;
  Refresh();
  Draw(nullptr);
}

void LCaption::DrawSelf() {
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  // Both savers restore the port's text and colour state when DrawSelf returns.
  StTextState savedText;
  StColorState savedColours;
  // The traits are set into the port, and their justification is handed to TETextBox.
  const SInt16 justification = UTextTraits::SetPortTextTraits(mTextTraitsID);
  TETextBox(mText.data(), SInt32(mText.size()), &frame, justification);
}
