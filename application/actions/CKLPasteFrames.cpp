#include "application/actions/CKLPasteFrames.h"

#include "application/actions/CKLPaletteModify.h"
#include "application/app/CKinoloopApp.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvImage.h"

void CKLPasteFrames::DeleteFrames(QvList* frames) {
  if (frames == nullptr) return;
  while (QvElement* head = frames->GetHead()) {
    delete static_cast<QvImage*>(head->GetItem());
    frames->Delete(head);
  }
  delete frames;
}

CKLPasteFrames::CKLPasteFrames(u32 insertIndex, u8 allowColourDialog, u8 allowLogSizeDialog, QvList* frames,
                               short strId, short strIndex, CGIFDoc* doc) try
    : CKLImportFrames(strId, strIndex, doc),
      mInsertAt(insertIndex),
      mAllowColourDialog(allowColourDialog),
      mAllowLogSizeDialog(allowLogSizeDialog) {
  if (frames == nullptr) return;
  try {
    while (QvElement* head = frames->GetHead()) {
      AppendToInsertList(static_cast<QvImage*>(head->GetItem()));
      frames->Delete(head);
    }
  } catch (const QvErrorCode&) {
    // The frame being moved went with the failed append; the rest of the list and what was moved go
    // now.
    if (QvElement* head = frames->GetHead()) head->SetItem(nullptr);
    DeleteInsertList();
  }
  DeleteFrames(frames);
} catch (...) {
  DeleteFrames(frames);
}

bool CKLPasteFrames::GetPaletteOptions(u16& colours, u8& dither, short& amount, QvKLWhichColorTable& which,
                                       QvKLGlobalMethod& method, u8&, QvKLColorTableOrigin& origin,
                                       QvColorTable** table) {
  QvAnimation* animation = GetAnimPtr();
  colours = 256;
  dither = 1;
  amount = -2;
  origin = kKLCustomColorTable;
  *table = nullptr;
  which = CKinoloopApp::GetPrefLong(FourCC("pal1"), INT32_MIN, INT32_MAX, 0) == 0 ? kKLGlobalColorTable
                                                                                  : kKLLocalColorTables;
  method = CKinoloopApp::GetPrefLong(FourCC("pal4"), INT32_MIN, INT32_MAX, 0) != 0 &&
                   CKLPaletteModify::HasGlobalPalette(*animation)
               ? kKLForceGlobal
               : kKLAdjustGlobal;
  if (mAllowColourDialog != 0 && CKinoloopApp::GetPrefLong(FourCC("sqdi"), INT32_MIN, INT32_MAX, 1) != 0) {
    return ResolveGlobalDialog(which, method, animation);
  }
  return true;
}

bool CKLPasteFrames::GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) {
  return LogSizeOptionsFromPreferences(mAllowLogSizeDialog != 0, width, height, align, newWidth, newHeight);
}
