// The document's Cut, Copy and Paste.

#include "application/actions/CQvKLDelete.h"
#include "application/app/CKLClipboard.h"
#include "application/app/QvHandleError.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLPasteInsertion.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

CKLClipboard& Clipboard() {
  CKLClipboard* clipboard = CKLClipboard::GetKLClipboard();
  QV_THROW_IF_NULL(clipboard, kQvErrInternal);
  return *clipboard;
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
      KLInsertPastedFrames(*this, at, std::move(frames));
      return;
    }
    KLHandle picture(NewHandle(0));
    QV_THROW_IF_NULL(picture, kQvErrMemory);
    const SInt32 size = clipboard.GetData(kScrapFlavorTypePicture, picture.get());
    if (size < 0) throw MakeExceptionCode(size);
    // Neither frames nor a picture: the clipboard changed since the menu was drawn.
    if (size == 0) return;
    KLInsertPastedPicture(*this, at, std::move(picture));
  } catch (ExceptionCode code) {
    QV_THROW(QvPPExceptionToErrorCode(static_cast<i32>(code)));
  }
}

bool CGIFDoc::ObeyClipboardCommand(CommandT command) {
  if (command != cmd_Cut && command != cmd_Copy && command != cmd_Paste) return false;
  QvRunReportingErrors([this, command] {
    if (command == cmd_Cut) {
      Cut();
    } else if (command == cmd_Copy) {
      Copy();
    } else {
      Paste();
    }
  });
  return true;
}

bool CGIFDoc::FindClipboardCommandStatus(CommandT command, Boolean& outEnabled) {
  if (command == cmd_Cut || command == cmd_Copy) {
    outEnabled = mAnimation != nullptr && mAnimation->AnyFramesSelected();
    return true;
  }
  if (command != cmd_Paste) return false;
  outEnabled = false;
  CKLClipboard* clipboard = CKLClipboard::GetKLClipboard();
  if (clipboard == nullptr) return true;
  try {
    outEnabled = clipboard->GetData(CKLClipboard::kPrivateType, nullptr) > 0 ||
                 clipboard->GetData(kScrapFlavorTypePicture, nullptr) > 0;
  } catch (...) {
    // A scrap that cannot be read offers nothing to paste.
  }
  return true;
}
