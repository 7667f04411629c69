/*
 * Aligns top by setting the record's top offset to zero.
 */
#include "application/actions/CKLAlignTop.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

void CKLAlignTop::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mTop = 0; }
