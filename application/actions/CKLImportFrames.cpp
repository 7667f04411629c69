/*
 * Inserts frames that already carry GIF records and makes palette decisions only for frames
 * without a local table. NeedToModifyPalettes looks for such a frame whose table differs from the
 * global one. The dialog resolver records whether to adjust the global palette, force frames onto
 * it, or keep local tables. The adjust and force handlers both end in GlobalToFixed, which
 * requantizes the table-less frames of the insert list onto a given table.
 */
#include "application/actions/CKLImportFrames.h"

#include "application/actions/CKLPaletteModify.h"
#include "application/dialogs/KLOptionDialog.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvQuant.h"

CKLImportFrames::CKLImportFrames(short strId, short strIndex, CGIFDoc* doc) : CKLInsertAction(strId, strIndex, doc) {
  mWhichColorTable = kKLGlobalColorTable;
}

bool CKLImportFrames::NeedToModifyPalettes(u8& need) {
  need = 0;
  QvAnimation& animation = *GetAnimPtr();
  const bool hasGlobal = CKLPaletteModify::HasGlobalPalette(animation);
  // The loop stops at the first frame that needs a change; the function itself always returns
  // true, so the answer travels in need.
  for (QvElement* e = InsertList().GetHead(); e != nullptr && need == 0; e = e->Next()) {
    auto* frame = dynamic_cast<QvGIFFrame*>(static_cast<QvImage*>(e->GetItem()));
    QV_THROW_IF_NULL(frame, kQvErrInternal);
    // A frame with its own table never needs a change.
    if (GetGIFRecord(*frame).mLocalCTFlag != 0) continue;
    if (!hasGlobal ||
        *frame->GetImagePtr()->GetColorTablePtr() != CKLPaletteModify::GlobalRecord(animation).mGlobalCT) {
      need = 1;
    }
  }
  return true;
}

void CKLImportFrames::HandleAdjustGlobalQuant(const KLPaletteOptions& options) {
  // GlobalToFixed is handed over as the final step, so the frames are mapped onto the global
  // palette once it is recomputed.
  AdjustGlobalPalette(options.dither, options.amount, false, "Requantizing...",
                      [this](QvColorTable* table) { GlobalToFixed(table); });
}

void CKLImportFrames::HandleForceGlobalQuant(const KLPaletteOptions&) {
  QvAnimation& animation = *GetAnimPtr();
  // Force is offered only when a global palette exists, so finding none here is an internal error.
  if (!CKLPaletteModify::HasGlobalPalette(animation)) QV_THROW(kQvErrInternal);
  GlobalToFixed(&CKLPaletteModify::GlobalRecord(animation).mGlobalCT);
}

void CKLImportFrames::GlobalToFixed(QvColorTable* table) {
  QV_THROW_IF_NULL(table, kQvErrInternal);
  QvProgress::Start(ProgressTotal(InsertList().GetCount()), "Quantizing...");
  u32 step = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr; e = e->Next()) {
    auto* frame = dynamic_cast<QvGIFFrame*>(static_cast<QvImage*>(e->GetItem()));
    QV_THROW_IF_NULL(frame, kQvErrInternal);
    // Only table-less frames depend on the global palette, but the step counter advances for every
    // frame so progress reaches its total.
    if (GetGIFRecord(*frame).mLocalCTFlag == 0) {
      ReplaceFrameImage(*frame, QvQuant::FixedQuant(frame->GetImagePtr(), table));
    }
    Step(++step);
  }
}

void CKLImportFrames::JustifyFormatInfo() {
  // With local tables the base's record adjustment still runs.
  if (mWhichColorTable != kKLGlobalColorTable) CKLInsertAction::JustifyFormatInfo();
}

bool CKLImportFrames::ResolveGlobalDialog(QvKLWhichColorTable& which, QvKLGlobalMethod& method,
                                          QvAnimation* animation) {
  using namespace resolveglobal;
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  const bool hasGlobal = CKLPaletteModify::HasGlobalPalette(*animation);
  KLOptionDialog dialog(kViewID);
  // Without a global palette a stored force choice is shown as adjust, because the force radio is
  // disabled.
  QvKLGlobalMethod shown = hasGlobal ? method : kKLAdjustGlobal;
  PaneIDT initial = kAdjustRadio;
  if (which == kKLLocalColorTables) {
    initial = kLocalRadio;
  } else if (shown == kKLForceGlobal) {
    initial = kForceRadio;
  }
  dialog.SetOn(initial, true);
  dialog.SetEnabled(kForceRadio, hasGlobal);
  dialog.Show();
  // which and method are assigned only inside Run's callback, from the radios' states at that
  // point.
  return dialog.Run([&] {
    if (dialog.IsOn(kLocalRadio)) {
      which = kKLLocalColorTables;
    } else {
      which = kKLGlobalColorTable;
      // Adjust is chosen whenever there is no global palette, even if the force radio reads as on.
      method = dialog.IsOn(kAdjustRadio) || !hasGlobal ? kKLAdjustGlobal : kKLForceGlobal;
    }
    return true;
  });
}
