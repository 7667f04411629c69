/*
 * Aligns left by setting the record's left offset to zero.
 */
#include "application/actions/CKLAlignLeft.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

void CKLAlignLeft::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mLeft = 0; }
