#pragma once
// Panes that show a text with its text traits: a caption, and a static text. Both wrap their text
// inside the frame with the traits' justification. Their value is the text read as a whole number;
// setting a value shows it in decimal. Changing the text or the traits redraws the pane at once.

#include <string>

#include "platform/framework/LPane.h"
#include "platform/framework/LString.h"

class LCaption : public LPane {
 public:
  enum : ClassIDT { class_ID = FourCC("capt") };

  LCaption(const SPaneInfo& paneInfo, ConstStr255Param text, ResIDT textTraitsID);
  explicit LCaption(LStream* stream);

  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param descriptor);
  // The leading whole number of the text (a minus sign may lead), 0 when there is none.
  virtual SInt32 GetValue() const;
  virtual void SetValue(SInt32 value);

  ResIDT GetTextTraitsID() const { return mTextTraitsID; }
  virtual void SetTextTraitsID(ResIDT textTraitsID);

 protected:
  void DrawSelf() override;

  std::string mText;
  ResIDT mTextTraitsID = 0;
};

class LStaticText : public LCaption {
 public:
  enum : ClassIDT { class_ID = FourCC("stxt") };

  using LCaption::LCaption;
  explicit LStaticText(LStream* stream) : LCaption(stream) {}
};
