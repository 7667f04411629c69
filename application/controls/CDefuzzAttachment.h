#pragma once
// The defuzz brush tool's attachment (see CKLBrushAttachment).

#include "application/controls/CKLBrushAttachment.h"

class CDefuzzAttachment : public CKLBrushAttachment {
 public:
  CDefuzzAttachment(u8 on, long command) : CKLBrushAttachment(on, command) {}
};
