#pragma once
// The canvas attachment that composites frames by their disposal method while a document plays.
// It is made off (trigger message 0) and is turned on only for a playback run.

#include "platform/framework/LAttachment.h"

class CGIFDisposalAttachment : public LAttachment {
 public:
  CGIFDisposalAttachment() : LAttachment(msg_Nothing, true) {}
};
