#include "application/actions/KLRunInsertion.h"

#include <memory>

#include "application/actions/CKLInsertAction.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"

void KLRunInsertion(CGIFDoc& doc, CKLInsertAction* action) {
  QV_THROW_IF_NULL(action, kQvErrMemory);
  // Owned here until the document takes it, so nothing that escapes on the way can lose it.
  std::unique_ptr<CKLInsertAction> owned(action);
  owned->InsertFrames();
  if (owned->ShouldPost() != 0) doc.PostAction(owned.release());
}
