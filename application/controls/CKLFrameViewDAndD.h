#pragma once
// The drag and drop of frames and files on a document's canvas: one attachment shared by every
// canvas, which owns nothing.

#include "platform/framework/LAttachment.h"

class CKLFrameViewDAndD : public LAttachment {
 public:
  CKLFrameViewDAndD() : LAttachment(msg_AnyMessage, true) {}
};
