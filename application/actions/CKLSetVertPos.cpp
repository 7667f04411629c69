/*
 * Sets the top coordinate in a selected frame's record to a stored value, and checks a top against
 * the logical screen height.
 */
#include "application/actions/CKLSetVertPos.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLSetVertPos::CKLSetVertPos(u16 y, short stringListID, short item, CGIFDoc* doc)
    : CKLFramePosAction(stringListID, item, doc), mY(y) {}

void CKLSetVertPos::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mTop = mY; }

bool CKLSetVertPos::InBounds(CGIFDoc* document, u16 y) { return FitsAlong(document, y, false); }
