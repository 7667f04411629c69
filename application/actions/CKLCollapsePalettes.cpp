/*
 * If the global palette flag is set, sums the histograms of the frames using the global palette,
 * collapses the global table to the entries they use, and remaps those frames. If none of them
 * uses any entry, the global palette is removed instead. Without a global palette, each frame with
 * a local palette collapses its own table. The first run saves the global info and every image
 * before changing anything; on error it swaps them back and rethrows. Later runs swap the saved
 * state in, exactly as undo does.
 */
#include "application/actions/CKLCollapsePalettes.h"

#include <memory>

#include "application/actions/CKLPaletteModify.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

CKLCollapsePalettes::CKLCollapsePalettes(short stringListID, short item, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, 0, doc) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .palette = true});
}

void CKLCollapsePalettes::CollapseLocalPalettes() {
  QvAnimation& animation = *GetAnimPtr();
  for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    QvGIFFrameInfo& record = CKLPaletteModify::FrameRecord(*frame);
    // Frames on the global palette have no local table to collapse here.
    if (record.mLocalCTFlag == 0) continue;
    QvIndexedImage* image = frame->GetImagePtr();
    image->CollapseTable();
    // The record's table is kept equal to the image's collapsed table.
    record.mLocalCT = *image->GetColorTablePtr();
  }
}

void CKLCollapsePalettes::CollapseGlobalPalette() {
  QvAnimation& animation = *GetAnimPtr();
  QvGIFGlobalInfo& global = CKLPaletteModify::GlobalRecord(animation);
  // The sum starts at zero and counts only frames that use the global palette.
  u32 sum[kQvIndexCount] = {};
  for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    if (CKLPaletteModify::FrameRecord(*frame).mLocalCTFlag != 0) continue;
    u32 histogram[kQvIndexCount];
    frame->GetImagePtr()->CalcHistogram(histogram);
    for (u32 k = 0; k < kQvIndexCount; ++k) sum[k] += histogram[k];
  }
  // With no pixel on the global palette, its size, recorded size and flag are all cleared.
  if (QvIndexedImage::CountHistogramUsed(sum, kQvIndexCount) == 0) {
    // No frame uses the global palette.
    global.mGlobalCT.SetTableSize(0);
    global.mGlobalCTSizeRead = 0;
    global.mGlobalCTFlag = 0;
    return;
  }
  u8 map[kQvIndexCount];
  // The map gives each old index its index in the collapsed table; the frames are remapped with
  // it.
  std::unique_ptr<QvColorTable> collapsed(QvIndexedImage::CollapseTable(&global.mGlobalCT, sum, map));
  QV_THROW_IF_NULL(collapsed, kQvErrMemory);
  global.mGlobalCT = *collapsed;
  // Later work reads the table by the recorded size: it must not run past the smaller table.
  global.mGlobalCTSizeRead = u16(collapsed->GetTableSize());
  for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    if (CKLPaletteModify::FrameRecord(*frame).mLocalCTFlag != 0) continue;
    QvIndexedImage* image = frame->GetImagePtr();
    *image->GetColorTablePtr() = *collapsed;
    image->RemapByTable(map);
  }
}

void CKLCollapsePalettes::RedoSelf() {
  if (!IsVirgin()) {
    // A later run swaps the saved copies, the same exchange undo makes.
    UndoSelf();
    return;
  }
  SaveGlobalInfo();
  try {
    // Every frame's image is saved, including frames the collapse leaves unchanged.
    for (u32 i = 0, n = GetAnimPtr()->GetCount(); i < n; ++i) SaveImageAtIndex(i);
    if (CKLPaletteModify::GlobalRecord(*GetAnimPtr()).mGlobalCTFlag == 0) {
      CollapseLocalPalettes();
    } else {
      CollapseGlobalPalette();
    }
  } catch (const QvErrorCode& error) {
    // Swapping puts the saved copies back in; the changed ones go with the list.
    RestoreGlobalInfo();
    RestoreImages();
    // The error goes on through CKLPaletteModify once the document has been put back.
    CKLPaletteModify::RethrowFirstRunError(error);
  }
}

void CKLCollapsePalettes::UndoSelf() {
  RestoreGlobalInfo();
  RestoreImages();
}
