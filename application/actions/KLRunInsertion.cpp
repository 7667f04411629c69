/*
 * Runs one insertion and then gives up the action: the document takes it if it posts, otherwise it
 * is deleted.
 */
#include "application/actions/KLRunInsertion.h"

#include "application/actions/CKLInsertAction.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"

void KLRunInsertion(CGIFDoc& doc, CKLInsertAction* action) {
  QV_THROW_IF_NULL(action, kQvErrMemory);
  action->InsertFrames();
  if (action->ShouldPost() != 0) {
    doc.PostAction(action);
  } else {
    delete action;
  }
}
