#pragma once
// The program's clipboard: copied frames stay inside the program, announced on the scrap by a
// private marker flavour.

#include "platform/framework/LClipboard.h"

class CKLClipboard : public LClipboard {
 public:
  CKLClipboard() = default;
};
