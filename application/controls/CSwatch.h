#pragma once
// A colour shown as a filled rectangle inside a black frame (blank inside while disabled), drawn
// into an offscreen of the frame's size and copied to the window in one piece.

#include <memory>

#include "application/controls/CColorSlider.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LPane.h"

class CSwatch : public LPane, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("Cswt") };

  // No offscreen: a swatch made so draws nothing.
  CSwatch();
  CSwatch(const SPaneInfo& paneInfo, const QvRGBColor& color);
  explicit CSwatch(LStream* stream);
  ~CSwatch() override;

  // Takes the colour and redraws at once.
  void SetColor(const QvRGBColor* color);
  void GetColor(QvRGBColor* outColor) const { *outColor = mColor; }

  // 6000 … 6002 with a colour: takes the red, green or blue component; then, for any message,
  // redraws.
  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  void DrawSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

 private:
  std::unique_ptr<LGWorld> mGWorld;
  QvRGBColor mColor = {0, 0, 0};
};
