#pragma once
// Owns a modal-filter procedure pointer for as long as a dialog uses it.

#include "platform/toolbox/MacDialogs.h"

class McModalFilterUPP {
 public:
  // Raises 2 when the pointer cannot be made.
  explicit McModalFilterUPP(ModalFilterProcPtr proc);
  ~McModalFilterUPP();
  McModalFilterUPP(const McModalFilterUPP&) = delete;
  McModalFilterUPP& operator=(const McModalFilterUPP&) = delete;

  operator ModalFilterUPP() const { return mUPP; }

 private:
  ModalFilterUPP mUPP = nullptr;
};
