/*
 * Reduces the selected frames to at most mColors palette entries. SaveGreaterDepthImages uses
 * Requantises to pick the frames that use more entries than allowed or carry a larger local table,
 * and saves copies of their images. The first RedoSelf requantises just those frames under
 * RunFirstPass, with RestoreImages as its rollback. Later redos and every undo call RestoreImages.
 */
#include "application/actions/CKLReduceBitDepth.h"

#include <algorithm>
#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvQuant.h"

CKLReduceBitDepth::CKLReduceBitDepth(u16 colours, short stringListID, short item, CGIFDoc* doc)
    : CKLPaletteModify(stringListID, item, doc), mColors(colours) {
  // Checked before the update flags are set: 0 or more than 256 colours throws kQvErrParam.
  if (colours < 1 || colours > 256) QV_THROW(kQvErrParam);
  SetUpdateFlags(
      UpdateFlags{.docWindow = true, .framesWindow = true, .palette = true, .thumbnails = Thumbnails::kSaved});
}

namespace {

u32 UsedEntries(const QvIndexedImage& image) {
  u32 histogram[kQvIndexCount];
  image.CalcHistogram(histogram);
  return QvIndexedImage::CountHistogramUsed(histogram, kQvIndexCount);
}

}  // namespace

bool CKLReduceBitDepth::Requantises(QvGIFFrame& frame) const {
  const QvIndexedImage& image = *frame.GetImagePtr();
  // With mColors 16, an image using 20 entries is requantised. One using 12 entries is requantised
  // only if it has a local table larger than 16; under the global palette, table size is not
  // checked.
  if (mColors < UsedEntries(image)) return true;
  return FrameRecord(frame).mLocalCTFlag != 0 && image.GetColorTablePtr()->GetTableSize() > mColors;
}

void CKLReduceBitDepth::SaveGreaterDepthImages() {
  SaveSelected([&](u32 index) {
    if (Requantises(*GetGIFFrame(index))) SaveImageAtIndex(index);
  });
}

void CKLReduceBitDepth::RedoSelf() {
  if (!IsVirgin()) {
    RestoreImages();
    return;
  }
  SaveGreaterDepthImages();
  RunFirstPass(
      true,
      [&] {
        // The total is the number of selected frames, narrowed to u16.
        QvProgress::Start(u16(GetAnimPtr()->CountSelectedFrames()), "Changing to local palettes...");
        u32 step = 0;
        u32 position = 0;
        const u32 saved = GetSaveCount();
        ForEachSelectedFrame([&](u32 index) {
          // The save list holds exactly the frames to requantise, in the same rising order.
          if (position < saved && GetListItemDocIndex(position) == index) {
            ++position;
            QvGIFFrame* frame = GetGIFFrame(index);
            QvIndexedImage* old = frame->GetImagePtr();
            const u8 local = FrameRecord(*frame).mLocalCTFlag;
            // A frame already within the count keeps exactly the entries it uses.
            const u16 count = u16(std::clamp<u32>(UsedEntries(*old), 1, mColors));
            std::unique_ptr<QvIndexedImage> image =
                Adopt(QvQuant::FixedQuant(old, old->GetColorTablePtr(), count, local), *old, local);
            // The old image's copy is in the save list.
            std::unique_ptr<QvIndexedImage> previous(frame->SwapImagePtr(image.get()));
            (void)image.release();
          }
          // Step runs for every selected frame, requantised or not, so the count matches the total
          // given to Start.
          Step(++step);
        });
      },
      [&] { RestoreImages(); });
}

void CKLReduceBitDepth::UndoSelf() { RestoreImages(); }
