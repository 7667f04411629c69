#pragma once
// A picture button with a title drawn centred over its picture (one pixel lower and further right
// while pushed), in text traits 130.

#include "platform/framework/LButton.h"

class CQvTitledPictButton : public LButton {
 public:
  enum : ClassIDT { class_ID = FourCC("QvPb") };

  CQvTitledPictButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResIDT normalID, ResIDT pushedID,
                      ConstStr255Param title);
  explicit CQvTitledPictButton(LStream* stream);

  void GetDescriptor(Str255 outDescriptor) const override;
  // Takes the title and redraws at once.
  void SetDescriptor(ConstStr255Param descriptor) override;

 protected:
  void DrawGraphic(ResIDT graphicID) override;

 private:
  Str255 mTitle = {0};
};
