/*
 * SelectPalette or SelectPaletteFrom must run before the action is done, since they fill mPalette
 * and set mChosen. The first RedoSelf saves the global record, then writes the palette, its size
 * and the flag into it. If any write throws, it puts the record back. Later redos and every undo
 * go through RestoreGlobalInfo.
 */
#include "application/actions/CKLLoadGlobalPalette.h"

#include <memory>

#include "application/actions/CKLPaletteModify.h"
#include "application/dialogs/KLChoosePaletteFile.h"
#include "application/dialogs/QvPickGIFPalette.h"
#include "platform/framework/LCommander.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvLUTTUtil.h"

CKLLoadGlobalPalette::CKLLoadGlobalPalette(short stringListID, short item, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, 0, doc) {
  SetUpdateFlags(UpdateFlags{});
}

bool CKLLoadGlobalPalette::SelectPalette() {
  QvFileLocation location;
  mChosen = 0;
  if (!KLChoosePaletteFile(location)) return false;
  return SelectPaletteFrom(location);
}

bool CKLLoadGlobalPalette::SelectPaletteFrom(const QvFileLocation& location) {
  // Reset first, so a cancelled picker or a failed load leaves HasChosen false even after an
  // earlier choice.
  mChosen = 0;
  if (KLIsGIFFile(location)) {
    QvPickGIFPalette picker(QvPickGIFPalette::kViewID, LCommander::GetTopCommander(), location);
    picker.RunDialog();
    if (picker.TheyHitOk() == 0 || picker.GetSelectedTable() == nullptr) return false;
    mPalette = *picker.GetSelectedTable();
  } else {
    std::unique_ptr<QvColorTable> table(QvLUTTUtil::LoadFile(location));
    QV_THROW_IF_NULL(table, kQvErrMemory);
    mPalette = *table;
  }
  mChosen = 1;
  return true;
}

void CKLLoadGlobalPalette::RedoSelf() {
  if (!IsVirgin()) {
    RestoreGlobalInfo();
    return;
  }
  // Reaching a first run without a chosen palette is treated as an internal error, before anything
  // is saved.
  if (mChosen == 0) QV_THROW(kQvErrInternal);
  SaveGlobalInfo();
  try {
    QvGIFGlobalInfo& global = CKLPaletteModify::GlobalRecord(*GetAnimPtr());
    global.mGlobalCT = mPalette;
    // The record's size field is u16, so the table size is narrowed here.
    global.mGlobalCTSizeRead = u16(mPalette.GetTableSize());
    global.mGlobalCTFlag = 1;
  } catch (const QvErrorCode& error) {
    RestoreGlobalInfo();
    throw QvErrorCode(error);
  }
}

void CKLLoadGlobalPalette::UndoSelf() { RestoreGlobalInfo(); }
