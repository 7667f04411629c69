#include "application/actions/CKLPasteFrames.h"

#include "application/app/KLFrameList.h"
#include "application/app/KLPreferences.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvImage.h"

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
  } catch (const QvErrorCode& error) {
    // The frame being moved went with the failed append; the rest of the list and what was moved go
    // now. Half the frames must not pass for the whole paste, so the failure waits for InsertFrames.
    if (QvElement* head = frames->GetHead()) head->SetItem(nullptr);
    DeleteInsertList();
    mSetupError = error;
  }
  KLFrameListDeleter()(frames);
} catch (...) {
  KLFrameListDeleter()(frames);
}

bool CKLPasteFrames::GetFramesToInsert() {
  if (mSetupError) throw *mSetupError;
  return true;
}

bool CKLPasteFrames::GetPaletteOptions(KLPaletteOptions& options) {
  QvAnimation* animation = GetAnimPtr();
  // requantiseIndexed stays as it came: no handler of a paste reads it.
  options.colours = 256;
  options.dither = 1;
  options.amount = -2;
  options.origin = kKLCustomColorTable;
  options.table = nullptr;
  PaletteChoiceFromPreferences(options);
  if (mAllowColourDialog != 0 && KLPreferences::GetPrefLong(FourCC("sqdi"), INT32_MIN, INT32_MAX, 1) != 0) {
    return ResolveGlobalDialog(options.which, options.method, animation);
  }
  return true;
}

bool CKLPasteFrames::GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) {
  return LogSizeOptionsFromPreferences(mAllowLogSizeDialog != 0, width, height, align, newWidth, newHeight);
}
