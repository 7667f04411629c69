/*
 * The first run gathers the frames that use the global palette plus the selected frames. It feeds
 * their images to a 256-colour quantizer and builds a new global record holding the resulting
 * table. Each gathered frame is then remapped onto that table, and the new image is queued in the
 * list without touching the frame. After RunFirstPass returns, the images are swapped in and the
 * animation's format record is exchanged. Later runs and undo only swap the saved images and
 * global info back.
 */
#include "application/actions/CKLAdjustGlobal.h"

#include <memory>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvQuant.h"

CKLAdjustGlobal::CKLAdjustGlobal(short stringListID, short item, CGIFDoc* doc)
    : CKLPaletteModify(stringListID, item, doc) {
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

void CKLAdjustGlobal::RedoSelf() {
  if (!IsVirgin()) {
    // A later redo swaps the images and global info back in, just as undo does.
    RestoreImages();
    RestoreGlobalInfo();
    return;
  }
  QvAnimation& animation = *GetAnimPtr();
  QvQuant quant(kQvQuantSuper, 256, 0, 0);
  // The old global record is saved before any work, so undo can bring it back.
  SaveGlobalInfo();
  std::unique_ptr<QvGIFGlobalInfo> next;
  RunFirstPass(
      true,
      [&] {
        std::vector<u32> taking;
        for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
          if (FrameRecord(*GetGIFFrame(i)).mLocalCTFlag == 0 || animation.FrameIsSelected(i)) taking.push_back(i);
        }
        const u16 count = u16(taking.size());
        QvProgress::Start(count, "Adjust global palette...");
        u32 step = 0;
        for (u32 index : taking) {
          quant.AddImageToTree(GetGIFFrame(index)->GetImagePtr());
          Step(++step);
        }
        QvProgress::Restart(count, "Quantizing...");
        // The new record is complete before any frame is touched: a failure to copy the new table
        // ends the run like any other.
        std::unique_ptr<QvColorTable> table(quant.GetTableFromTree());
        QV_THROW_IF_NULL(table, kQvErrMemory);
        // The current global record is copied, so only the colour-table fields change.
        next = std::make_unique<QvGIFGlobalInfo>(GlobalRecord(animation));
        next->mGlobalCTFlag = 1;
        next->mGlobalCT = *table;
        next->mGlobalCTSizeRead = u16(table->GetTableSize());
        step = 0;
        for (u32 index : taking) {
          QvIndexedImage* old = GetGIFFrame(index)->GetImagePtr();
          // Each image is mapped onto the new table and queued; the frame itself keeps its old
          // image until RestoreImages.
          AppendListItem(index, Adopt(QvQuant::FixedQuant(old, &next->mGlobalCT), *old, 0));
          Step(++step);
        }
      },
      [] {});
  // Everything at once: the new images and record go in, the list and the saved slot keep the old.
  RestoreImages();
  // The record swapped out is deleted here; undo relies on what SaveGlobalInfo kept.
  delete animation.SwapFormatInfoPtr(next.release());
}

void CKLAdjustGlobal::UndoSelf() {
  RestoreImages();
  RestoreGlobalInfo();
}
