#include "platform/framework/LCaption.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacTextEdit.h"

namespace {

std::string TextOf(ConstStr255Param text) {
  return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

}  // namespace

LCaption::LCaption(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID)
    : LPane(paneInfo), mText(TextOf(text)), mTextTraitsID(textTraitsID) {}

LCaption::LCaption(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  Str255 text;
  f.Text("text", text);
  mText = TextOf(text);
  mTextTraitsID = ResIDT(f.Int("textTraits"));
}

void LCaption::GetDescriptor(Str255 outDescriptor) const {
  outDescriptor[0] = UInt8(std::min<std::size_t>(mText.size(), 255));
  std::memcpy(outDescriptor + 1, mText.data(), outDescriptor[0]);
}

void LCaption::SetDescriptor(ConstStr255Param descriptor) {
  mText = TextOf(descriptor);
  Refresh();
  Draw(nullptr);
}

SInt32 LCaption::GetValue() const {
  return LeadingNumberOf(reinterpret_cast<const unsigned char*>(mText.data()), mText.size());
}

void LCaption::SetValue(SInt32 value) {
  Str255 text;
  NumberToText(value, text);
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
  StTextState savedText;
  StColorState savedColours;
  const SInt16 justification = UTextTraits::SetPortTextTraits(mTextTraitsID);
  TETextBox(mText.data(), SInt32(mText.size()), &frame, justification);
}
