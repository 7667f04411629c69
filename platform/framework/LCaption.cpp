#include "platform/framework/LCaption.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/MacTextUtils.h"

SInt32 LeadingNumberOf(const unsigned char* text, std::size_t length) {
  std::size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  const bool negative = i < length && text[i] == '-';
  if (negative) ++i;
  SInt64 value = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min<SInt64>(value * 10 + (text[i] - '0'), SInt64(INT32_MAX) + 1);
  }
  value = negative ? -value : value;
  return SInt32(std::clamp<SInt64>(value, INT32_MIN, INT32_MAX));
}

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
  Refresh();
  Draw(nullptr);
}

SInt32 LCaption::GetValue() const {
  return LeadingNumberOf(reinterpret_cast<const unsigned char*>(mText.data()), mText.size());
}

void LCaption::SetValue(SInt32 value) {
  Str255 text;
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
  StTextState savedText;
  StColorState savedColours;
  const SInt16 justification = UTextTraits::SetPortTextTraits(mTextTraitsID);
  TETextBox(mText.data(), SInt32(mText.size()), &frame, justification);
}
