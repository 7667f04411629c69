/*
 * Makes the modal-filter procedure pointer on construction and disposes of it on destruction.
 */
#include "mccode2/McModalFilterUPP.h"

#include "qvcode2/base/QvErrorCode.h"

McModalFilterUPP::McModalFilterUPP(ModalFilterProcPtr proc) : mUPP(NewModalFilterUPP(proc)) {
  QV_THROW_IF_NULL(mUPP, kQvErrMemory);
}

McModalFilterUPP::~McModalFilterUPP() {
  DisposeModalFilterUPP(mUPP);
  mUPP = nullptr;
}
