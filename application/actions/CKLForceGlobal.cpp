/*
 * Requantizes the selected frames that have a local palette onto the global colour table. The
 * constructor checks the colour count and refuses documents without a global palette. The first
 * redo builds a new image for each qualifying frame inside RunFirstPass, with a progress step per
 * frame, and appends it to the save list under its index. RestoreImages then swaps the new images
 * in, and later redos and undos repeat that swap.
 */
#include "application/actions/CKLForceGlobal.h"

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvQuant.h"

CKLForceGlobal::CKLForceGlobal(u8 reduce, u16 colours, short stringListID, short item, CGIFDoc* doc)
    : CKLPaletteModify(stringListID, item, doc), mReduce(reduce), mColors(colours) {
  // The count is checked only when reducing; without reduce the whole table is used and colours is
  // ignored.
  if (reduce != 0 && (colours < 1 || colours > 256)) QV_THROW(kQvErrParam);
  if (!IsPossible(doc)) QV_THROW(kQvErrNotSupported);
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

bool CKLForceGlobal::IsPossible(CGIFDoc* doc) {
  return doc != nullptr && doc->GetAnimPtr() != nullptr && HasGlobalPalette(*doc->GetAnimPtr());
}

void CKLForceGlobal::RedoSelf() {
  if (!IsVirgin()) {
    RestoreImages();
    return;
  }
  QvAnimation& animation = *GetAnimPtr();
  // The global palette may have gone since the action was made.
  if (!HasGlobalPalette(animation)) QV_THROW(kQvErrNotSupported);
  QvColorTable* global = &GlobalRecord(animation).mGlobalCT;
  RunFirstPass(
      true,
      [&] {
        // A step is counted for every frame, so the whole animation is the run's length.
        QvProgress::Start(u16(animation.GetCount()), "Quantizing to global palette...");
        for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
          QvGIFFrame* frame = GetGIFFrame(i);
          // Frames without a local table or not selected are skipped, but they still count as a
          // progress step.
          if (FrameRecord(*frame).mLocalCTFlag != 0 && animation.FrameIsSelected(i)) {
            QvIndexedImage* old = frame->GetImagePtr();
            QvIndexedImage* made =
                mReduce != 0 ? QvQuant::FixedQuant(old, global, mColors, 0) : QvQuant::FixedQuant(old, global);
            AppendListItem(i, Adopt(made, *old, 0));
          }
          Step(i + 1);
        }
      },
      [] {});
  RestoreImages();
}

void CKLForceGlobal::UndoSelf() { RestoreImages(); }
