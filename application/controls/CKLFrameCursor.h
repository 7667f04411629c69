#pragma once
// The canvas attachment that sets the cursor of the current tool (adjust-cursor message); owns nothing.

#include "platform/framework/LAttachment.h"

class CKLFrameCursor : public LAttachment {
 public:
  CKLFrameCursor() : LAttachment(msg_AdjustCursor, true) {}
};
