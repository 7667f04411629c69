// The clipboard and the selection.

#include <memory>
#include <new>

#include "application/actions/CKLImportPICT.h"
#include "application/actions/CKLPasteFrames.h"
#include "application/actions/CQvKLDelete.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/CKLClipboard.h"
#include "application/app/KLCommands.h"
#include "application/app/QvHandleError.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LArray.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

using klcmd::kStrings;
using klcmd::Made;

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

void Copy(CGIFDoc& doc) {
  QvAnimation* animation = doc.GetAnimPtr();
  KLFrameList copies = KLNewFrameList();
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation->GetFirstSelectedFrame(index, &frame); found;
       found = animation->GetNextSelectedFrame(index, index, &frame)) {
    KLAppendDuplicate(*copies, frame);
  }
  Clipboard().PutFrames(std::move(copies));
}


void Paste(CGIFDoc& doc) {
  try {
    CKLClipboard& clipboard = Clipboard();
    const u32 at = doc.GetAnimPtr()->GetInsertionPoint();
    if (KLFrameList frames = clipboard.CopyFrames()) {
      if (frames->GetCount() == 0) return;
      // Allocation comes first: when it fails the frames stay the list's and go with it.
      auto* action = new (std::nothrow)
          CKLPasteFrames(at, 1, 1, frames.release(), CQvKLAction::kActionStringsID, CKLPasteFrames::kPasteItem, &doc);
      KLRunInsertion(doc, action);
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
    PastePicture(doc, at, picture);
  } catch (ExceptionCode code) {
    QV_THROW(QvPPExceptionToErrorCode(static_cast<i32>(code)));
  }
}

bool CanPaste() {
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

void WithSelection(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->AnyFramesSelected()); }
// Cut and Copy take the selected frames; on or off either way.
void SelectionOnly(CGIFDoc& doc, KLCommandState& state) { state.SetEnabled(doc.GetAnimPtr()->AnyFramesSelected()); }
void PasteState(CGIFDoc&, KLCommandState& state) { state.SetEnabled(CanPaste()); }
void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }

// Copies of the selected frames, in order, become the clipboard's contents; the clipboard keeps
// what it had when a copy fails.
void Copy(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { Copy(doc); }
// Copy, then the selected frames leave as one undoable step.
void Cut(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  Copy(doc);
  action = Made(new (std::nothrow) CQvKLDelete(kStrings, CQvKLDelete::kCutItem, 0, &doc));
}
// Inserts the clipboard's frames, or else its picture, at the insertion point as one undoable
// step; a clipboard with neither does nothing.
void Paste(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { Paste(doc); }
void Clear(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CQvKLDelete(kStrings, CQvKLDelete::kClearItem, 0, &doc));
}
void SelectAll(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.GetAnimPtr()->SelectAll();
  doc.NotifySelectionChanged();
}
void DeselectAll(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.GetAnimPtr()->DeselectAll();
  doc.NotifySelectionChanged();
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_Cut, SelectionOnly, Cut},
    {cmd_Copy, SelectionOnly, Copy},
    {cmd_Paste, PasteState, Paste},
    {cmd_Clear, WithSelection, Clear},
    {cmd_SelectAll, Always, SelectAll},
    {cmd_KLDeselectAll, Always, DeselectAll},
};
// clang-format on

}  // namespace

std::span<const KLDocCommand> KLEditCommands() { return kRows; }
