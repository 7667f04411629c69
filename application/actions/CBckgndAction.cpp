#include "application/actions/CBckgndAction.h"

#include <new>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"

CBckgndAction::CBckgndAction(CGIFDoc* doc, const QvRGBColor& colour, u32 run)
    : CQvKLAction(kActionStringsID, kItem, 0, doc), mColour(colour), mRun(run) {
  // The first run saves the colour before the window changes it, so it must not send the window that
  // colour; undo and redo do, so that the window shows the colour they bring back.
  SetUpdateFlags(UpdateFlags{.docWindow = true, .framesWindow = true, .thumbnails = Thumbnails::kAll});
}

void CBckgndAction::ColorChanged(CGIFDoc* doc, const QvRGBColor& colour, u32 run) {
  QV_THROW_IF_NULL(doc, kQvErrInternal);
  auto* action = new (std::nothrow) CBckgndAction(doc, colour, run);
  QV_THROW_IF_NULL(action, kQvErrMemory);
  doc->PostAction(action);
}

void CBckgndAction::Redo() {
  const bool first = IsVirgin() && CanRedo();
  CQvKLAction::Redo();
  // The colour from before the change is saved: now the document takes the new one.
  if (first) TakeColor(mColour);
}

bool CBckgndAction::MergeWith(LAction& next) {
  auto* change = dynamic_cast<CBckgndAction*>(&next);
  if (change == nullptr || mRun == 0 || !mOpen || !IsDone() || change->mRun != mRun ||
      change->GetDocument() != GetDocument()) {
    return false;
  }
  TakeColor(change->mColour);
  return true;
}

void CBckgndAction::TakeColor(const QvRGBColor& colour) {
  // The thumbnails are drawn with the frames' colour, so the document takes it first.
  GetDocument()->SetBackgroundColor(colour);
  ChangeColor();
}

void CBckgndAction::ChangeColor() {
  KLFramesChange change;
  change.thumbnails = KLThumbnails::kAll;
  GetDocument()->NotifyFramesChanged(change);
}

void CBckgndAction::RedoSelf() {
  if (IsVirgin()) {
    SaveBackgroundColor();
  } else {
    RestoreBackgroundColor();
  }
  GetUpdateFlags().background = !IsVirgin();
}

void CBckgndAction::UndoSelf() {
  RestoreBackgroundColor();
  GetUpdateFlags().background = true;
  Release();
}

void CBckgndAction::Finalize() {
  Release();
  CQvKLAction::Finalize();
}

void CBckgndAction::Release() noexcept { mOpen = false; }
