/*
 * Applies the stored operation and colour index to the frame at the index it is given, the same
 * values on every call.
 */
#include "application/actions/CTransAction.h"

CTransAction::CTransAction(QvTransAction op, u32 colourIndex, short stringListID, short item, u8 alreadyDone,
                           CGIFDoc* doc)
    : CKLTransparencyAction(stringListID, item, alreadyDone, doc), mOperation(op), mColourIndex(colourIndex) {}

void CTransAction::ChangeFrame(u32 index) { Apply(index, mOperation, mColourIndex); }
