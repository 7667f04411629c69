/*
 * Supplies the shared helpers of the palette actions. Record lookups throw kQvErrInternal when a
 * frame or the animation has no GIF record, and the selective saves filter frames by their
 * local-table flag. RunFirstPass pairs a QvProgress run with optional desktop deactivation. The
 * work calls Step, which turns a cancel into kQvErrNone. On a failure, RunFirstPass closes the
 * progress, reactivates, runs restore and rethrows.
 */
#include "application/actions/CKLPaletteModify.h"

#include <memory>

#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/progress/QvProgress.h"

CKLPaletteModify::CKLPaletteModify(short stringListID, short item, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, 0, doc) {}

QvGIFFrameInfo& CKLPaletteModify::FrameRecord(QvGIFFrame& frame) {
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame.GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return *record;
}

QvGIFGlobalInfo& CKLPaletteModify::GlobalRecord(QvAnimation& animation) {
  auto* record = dynamic_cast<QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return *record;
}

bool CKLPaletteModify::HasGlobalPalette(QvAnimation& animation) {
  auto* record = dynamic_cast<QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
  // Unlike GlobalRecord this never throws: a missing record, a cleared flag or an empty table all
  // answer false.
  return record != nullptr && record->mGlobalCTFlag != 0 && record->mGlobalCT.GetTableSize() != 0;
}

void CKLPaletteModify::SaveSelFrameInfoWithCTFlag(u8 flag) {
  SaveSelected([&](u32 index) {
    // FrameRecord throws for a frame without a GIF record, whereas the image variant below skips
    // such a frame.
    if (FrameRecord(*GetGIFFrame(index)).mLocalCTFlag == flag) SaveFrameInfoAtIndex(index);
  });
}

void CKLPaletteModify::SaveSelImagesWithCTFlag(u8 flag) {
  SaveSelected([&](u32 index) {
    const auto* record = dynamic_cast<const QvGIFFrameInfo*>(GetGIFFrame(index)->GetFormatInfo());
    if (record != nullptr && record->mLocalCTFlag == flag) SaveImageAtIndex(index);
  });
}

void CKLPaletteModify::RethrowFirstRunError(const QvErrorCode& error) {
  // kQvErrNone is what Step raises on a cancel, so it leaves as userCanceledErr rather than as a
  // no-error QvErrorCode.
  if (error.GetErrorCode() == kQvErrNone) throw ExceptionCode(userCanceledErr);
  throw QvErrorCode(error);
}

void CKLPaletteModify::RunFirstPass(bool deactivate, const std::function<void()>& work,
                                    const std::function<void()>& restore) {
  QvProgress progress;
  if (deactivate) UDesktop::Deactivate();
  try {
    work();
  } catch (const QvErrorCode& error) {
    // Progress is finished and the desktop reactivated before restore runs, on both failure paths
    // alike.
    QvProgress::Finish();
    if (deactivate) UDesktop::Activate();
    restore();
    RethrowFirstRunError(error);
  } catch (...) {
    QvProgress::Finish();
    if (deactivate) UDesktop::Activate();
    restore();
    // Exceptions other than QvErrorCode get the same cleanup but pass on unchanged.
    throw;
  }
  QvProgress::Finish();
  if (deactivate) UDesktop::Activate();
}

void CKLPaletteModify::Step(u32 value) {
  // The progress value is u16, so larger counts are clamped: step 70000 reports 65535.
  if (QvProgress::Update(u16(value > 0xFFFF ? 0xFFFF : value))) QV_THROW(kQvErrNone);
}

std::unique_ptr<QvIndexedImage> CKLPaletteModify::Adopt(QvIndexedImage* made, const QvIndexedImage& old, u8 localFlag) {
  // Owning the image at once frees it if any check below throws.
  std::unique_ptr<QvIndexedImage> image(made);
  QV_THROW_IF_NULL(image, kQvErrMemory);
  image->CopyFormatInfo(&old);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(image->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  record->mLocalCTFlag = localFlag;
  // The flag is set and, for a local table, the record's table is replaced by the new image's own,
  // so the record and the image agree.
  if (localFlag != 0) record->mLocalCT = *image->GetColorTablePtr();
  return image;
}
