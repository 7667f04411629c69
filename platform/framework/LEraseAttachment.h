#pragma once
// Erases its pane's frame with the port's background colour as the pane is about to draw
// (msg_DrawOrPrint), so text drawn over it never piles up on what was there.

#include "platform/framework/LAttachment.h"

class LEraseAttachment : public LAttachment {
 public:
  enum : ClassIDT { class_ID = FourCC("eras") };

  explicit LEraseAttachment(Boolean executeHost = true);
  // The stream's message is ignored: the attachment acts on the draw message only.
  explicit LEraseAttachment(LStream* stream);

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
