/*
 * Sets the left coordinate in a selected frame's record to a stored value, and checks a left
 * against the logical screen width.
 */
#include "application/actions/CKLSetHorizPos.h"

#include "qvcode2/gif/QvGIFFrameInfo.h"

CKLSetHorizPos::CKLSetHorizPos(u16 x, short stringListID, short item, CGIFDoc* doc)
    : CKLFramePosAction(stringListID, item, doc), mX(x) {}

void CKLSetHorizPos::ChangePosition(QvAnimation*, QvImage*, QvGIFFrameInfo* record) { record->mLeft = mX; }

bool CKLSetHorizPos::InBounds(CGIFDoc* document, u16 x) { return FitsAlong(document, x, true); }
