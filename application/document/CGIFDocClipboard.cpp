// The document's Cut, Copy and Paste.

#include <memory>
#include <new>

#include "application/actions/CKLImportPICT.h"
#include "application/actions/CKLPasteFrames.h"
#include "application/actions/CQvKLDelete.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/CKLClipboard.h"
#include "application/app/QvHandleError.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LArray.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

CKLClipboard& Clipboard() {
  CKLClipboard* clipboard = CKLClipboard::GetKLClipboard();
  QV_THROW_IF_NULL(clipboard, kQvErrInternal);
  return *clipboard;
}

// The picture becomes the array's once it is in it, and the array the action's once the action
// exists; whatever fails on the way, the picture is disposed of exactly once.
void PastePicture(CGIFDoc& doc, u32 at, Handle picture) {
  auto* pictureHandle = reinterpret_cast<PicHandle>(picture);
  std::unique_ptr<LArray> pictures;
  try {
    pictures.reset(new LArray(sizeof(PicHandle)));
    pictures->AddItem(&pictureHandle);
  } catch (...) {
    KillPicture(pictureHandle);
    throw;
  }
  LArray* owned = pictures.release();
  auto* action = new (std::nothrow)
      CKLImportPICT(1, 1, at, owned, 1, CQvKLAction::kActionStringsID, CKLImportPICT::kPasteItem, &doc);
  if (action == nullptr) {
    KillPicture(pictureHandle);
    delete owned;
    QV_THROW(kQvErrMemory);
  }
  KLRunInsertion(doc, action);
}

}  // namespace

void CGIFDoc::Copy() {
  QvAnimation* animation = GetAnimPtr();
  KLFrameList copies = KLNewFrameList();
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation->GetFirstSelectedFrame(index, &frame); found;
       found = animation->GetNextSelectedFrame(index, index, &frame)) {
    KLAppendDuplicate(*copies, frame);
  }
  Clipboard().PutFrames(std::move(copies));
}

void CGIFDoc::Cut() {
  Copy();
  auto* action = new (std::nothrow) CQvKLDelete(CQvKLAction::kActionStringsID, CQvKLDelete::kCutItem, 0, this);
  QV_THROW_IF_NULL(action, kQvErrMemory);
  PostAction(action);
}

void CGIFDoc::Paste() {
  try {
    CKLClipboard& clipboard = Clipboard();
    const u32 at = GetAnimPtr()->GetInsertionPoint();
    if (KLFrameList frames = clipboard.CopyFrames()) {
      if (frames->GetCount() == 0) return;
      // Allocation comes first: when it fails the frames stay the list's and go with it.
      auto* action = new (std::nothrow)
          CKLPasteFrames(at, 1, 1, frames.release(), CQvKLAction::kActionStringsID, CKLPasteFrames::kPasteItem, this);
      KLRunInsertion(*this, action);
      return;
    }
    Handle picture = NewHandle(0);
    QV_THROW_IF_NULL(picture, kQvErrMemory);
    SInt32 size = 0;
    try {
      size = clipboard.GetData(kScrapFlavorTypePicture, picture);
    } catch (...) {
      DisposeHandle(picture);
      throw;
    }
    // Neither frames nor a picture: the clipboard changed since the menu was drawn.
    if (size <= 0) {
      DisposeHandle(picture);
      if (size < 0) throw MakeExceptionCode(size);
      return;
    }
    PastePicture(*this, at, picture);
  } catch (ExceptionCode code) {
    QV_THROW(QvPPExceptionToErrorCode(static_cast<i32>(code)));
  }
}

bool CGIFDoc::CanPaste() {
  CKLClipboard* clipboard = CKLClipboard::GetKLClipboard();
  if (clipboard == nullptr) return false;
  try {
    return clipboard->GetData(CKLClipboard::kPrivateType, nullptr) > 0 ||
           clipboard->GetData(kScrapFlavorTypePicture, nullptr) > 0;
  } catch (...) {
    // A scrap that cannot be read offers nothing to paste.
    return false;
  }
}
