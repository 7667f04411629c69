#include "application/document/KLPasteInsertion.h"

#include <new>

#include "application/actions/CQvKLAction.h"
#include "application/actions/KLInsertSavedFrames.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

constexpr short kPasteItem = 20;

// Puts a list of frames in at one index. The frames move into the save list at the first run, and
// from then on undo and redo take them out and put them back without copying.
class PastedFramesAction : public CQvKLAction {
 public:
  PastedFramesAction(u32 at, KLFrameList frames, CGIFDoc* doc)
      : CQvKLAction(kActionStringsID, kPasteItem, 0, doc), mAt(at), mFrames(std::move(frames)) {
    SetUpdateFlags(1, 1, 0, 1, 1, 0, kThumbnailsAll);
  }

 protected:
  void RedoSelf() override {
    const bool firstRun = IsVirgin();
    if (firstRun) {
      // The frames go to the save list once; a first run that failed has lost them with its list.
      if (mTaken) QV_THROW(kQvErrInternal);
      if (mAt > GetAnimPtr()->GetCount()) QV_THROW(kQvErrParam);
      mTaken = true;
      SetSavedKind(kSavedFrame);
      u32 k = 0;
      for (QvElement* e = mFrames->GetHead(); e != nullptr; e = e->Next(), ++k) {
        AppendListItem(mAt + k, e->GetItem());
        e->SetItem(nullptr);  // the save list's now
      }
    }
    KLInsertSavedFrames(*this, mAt, firstRun);
  }
  void UndoSelf() override {
    if (GetSaveCount() > 0) RecutFrames();
  }

 private:
  u32 mAt;
  // What the first run has not taken yet; empty afterwards.
  KLFrameList mFrames;
  bool mTaken = false;
};

}  // namespace

void KLInsertPastedFrames(CGIFDoc& doc, u32 at, KLFrameList frames) {
  QV_THROW_IF_NULL(frames, kQvErrInternal);
  if (frames->GetCount() == 0) return;
  auto* action = new (std::nothrow) PastedFramesAction(at, std::move(frames), &doc);
  QV_THROW_IF_NULL(action, kQvErrMemory);
  doc.PostAction(action);
}

void KLInsertPastedPicture(CGIFDoc&, u32, KLHandle picture) {
  picture.reset();
  QV_THROW(kQvErrNotSupported);
}
