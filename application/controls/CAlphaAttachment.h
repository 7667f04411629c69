#pragma once
// The alpha brush tool's attachment (see CKLBrushAttachment).

#include "application/controls/CKLBrushAttachment.h"

class CAlphaAttachment : public CKLBrushAttachment {
 public:
  CAlphaAttachment(u8 on, long command) : CKLBrushAttachment(on, command) {}
};
