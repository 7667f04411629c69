/*
 * Runs one change to the current frame's transparent indices as an undo step. The first run saves
 * that frame's mask and its graphic control flag, then lets the subclass's ChangeFrame call Apply.
 * Each later run and each undo calls Swap, which is its own inverse, so mask and flag go back and
 * forth together.
 */
#include "application/actions/CKLTransparencyAction.h"

#include <utility>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

CKLTransparencyAction::CKLTransparencyAction(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .background = true, .thumbnails = Thumbnails::kSaved});
}

void CKLTransparencyAction::RedoSelf() {
  if (GetAnimPtr()->GetCount() == 0) return;
  if (!IsVirgin()) {
    Swap();
    return;
  }
  const u32 index = GetDocument()->GetCurrentFrame();
  QvGIFFrameInfo& record = GetGIFRecord(*GetGIFFrame(index));
  SaveMaskAtIndex(index);
  // Taken before the change, since Apply may set the flag.
  mSavedHasGC = record.mHasGraphicControl;
  try {
    ChangeFrame(index);
  } catch (...) {
    RestoreMasks();
    throw;
  }
}

void CKLTransparencyAction::UndoSelf() {
  if (GetAnimPtr()->GetCount() == 0) return;
  Swap();
}

void CKLTransparencyAction::Swap() {
  // A first run that returned early saved nothing, so there is nothing to exchange.
  if (GetSaveCount() == 0) return;
  // The record is fetched before RestoreMasks, so a missing frame or record throws before any mask
  // moves.
  QvGIFFrameInfo& record = GetGIFRecord(*GetGIFFrame(GetListItemDocIndex(0)));
  RestoreMasks();
  std::swap(record.mHasGraphicControl, mSavedHasGC);
}

void CKLTransparencyAction::Apply(u32 index, QvTransAction op, u32 colour) {
  QvGIFFrame* frame = GetGIFFrame(index);
  QvIndexedImage* image = frame->GetImagePtr();
  QV_THROW_IF_NULL(image, kQvErrInternal);
  // This check also keeps the u8 cast below exact for a table of at most 256 entries. For example,
  // colour 20 against a 16-entry table raises 21.
  if (colour >= image->GetColorTablePtr()->GetTableSize()) QV_THROW(kQvErrParam);
  switch (op) {
    case kQvTransRemoveIndex: frame->RemoveIndexFromTransparency(u8(colour)); break;
    case kQvTransAddIndex: frame->AddIndexToTransparency(u8(colour)); break;
    default: frame->SetTransparencyToIndex(u8(colour)); break;
  }
  // Only a set transparency forces the flag; a frame left without transparency keeps the flag it
  // had.
  if (frame->GetTransparencyFlag() != 0) GetGIFRecord(*frame).mHasGraphicControl = 1;
}
