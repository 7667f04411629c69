/*
 * Switches the selected frames to local palettes in one pass with progress. Each selected frame
 * without a local table gets a copy of its image's table in its record. The first run saves the
 * selected records with their table flag; later runs and undo exchange them back.
 */
#include "application/actions/CKLUseLocalPalettes.h"

#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"

CKLUseLocalPalettes::CKLUseLocalPalettes(short stringListID, short item, CGIFDoc* doc)
    : CKLPaletteModify(stringListID, item, doc) {
  SetUpdateFlags(UpdateFlags{.framesWindow = true, .palette = true});
}

void CKLUseLocalPalettes::RedoSelf() {
  if (!IsVirgin()) {
    RestoreFrameInfo();
    return;
  }
  SaveSelFrameInfoWithCTFlag(0);
  RunFirstPass(
      false,
      [&] {
        QvProgress::Start(u16(GetAnimPtr()->CountSelectedFrames()), "Changing to local palettes...");
        u32 step = 0;
        ForEachSelectedFrame([&](u32 index) {
          QvGIFFrame* frame = GetGIFFrame(index);
          QvGIFFrameInfo& record = FrameRecord(*frame);
          // A frame with a local table already keeps it, but its progress step still counts.
          if (record.mLocalCTFlag == 0) {
            record.mLocalCT = *frame->GetImagePtr()->GetColorTablePtr();
            record.mLocalCTFlag = 1;
          }
          Step(++step);
        });
      },
      [&] { RestoreFrameInfo(); });
}

void CKLUseLocalPalettes::UndoSelf() { RestoreFrameInfo(); }
