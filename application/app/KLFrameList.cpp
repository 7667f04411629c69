/*
 * KLFrameList's deleter frees each QvImage and then the list, so a list built here owns every
 * frame in it.
 */
#include "application/app/KLFrameList.h"

#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"

void KLFrameListDeleter::operator()(QvList* list) const {
  if (list == nullptr) return;
  for (QvElement* e = list->GetHead(); e != nullptr; e = e->Next()) delete static_cast<QvImage*>(e->GetItem());
  delete list;
}

KLFrameList KLNewFrameList() {
  KLFrameList list(new (std::nothrow) QvList);
  QV_THROW_IF_NULL(list, kQvErrMemory);
  return list;
}

void KLAppendDuplicate(QvList& list, QvImage* frame) {
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  std::unique_ptr<QvImage> copy(frame->Duplicate());
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  // If Append throws, the unique_ptr still frees the copy; release comes only after the list holds
  // it.
  list.Append(copy.get());
  copy.release();
}

KLFrameList KLDuplicateFrames(const QvList& source) {
  // A copy that fails throws out of the loop, and the deleter of copies frees those already made.
  KLFrameList copies = KLNewFrameList();
  for (QvElement* e = source.GetHead(); e != nullptr; e = e->Next())
    KLAppendDuplicate(*copies, static_cast<QvImage*>(e->GetItem()));
  return copies;
}
