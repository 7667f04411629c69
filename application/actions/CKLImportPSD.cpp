#include "application/actions/CKLImportPSD.h"

#include <algorithm>

#include "application/actions/KLPSDLayerFrames.h"
#include "application/app/KLFileAlert.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// A frame record holds 16-bit places; the logical screen cannot reach further either.
u16 Place(u32 value) { return u16(std::min<u32>(value, 0xFFFF)); }

}  // namespace

CKLImportPSD::CKLImportPSD(QvFileLocation file, QvPSDBlendMode mode, const QvRGBColor& background, short strId,
                           short strIndex, CGIFDoc* doc)
    : CKLInsertAction(strId, strIndex, doc), mFile(file), mMode(mode), mBackground(background) {}

bool CKLImportPSD::GetFramesToInsert() {
  KLPSDLayerFrames layers(mMode, mBackground);
  // A file refused is named in its alert, which says what of a document whose layers cannot be taken
  // stands in the way.
  std::vector<KLPSDLayerFrame> frames = KLReportingFileErrors(
      KLDisplayName(mFile), "imported", [&] { return layers.Read(mFile); },
      [&](const QvErrorCode& error) {
        const u32 code = error.GetErrorCode();
        return code == kQvErrLayerDepth || code == kQvErrNotSupported
                   ? KLPSDLayersRefusal(layers.GetMode(), layers.GetDepth())
                   : std::string();
      });
  mPositions.clear();
  for (KLPSDLayerFrame& frame : frames) {
    // Cut to the document, a frame never lies left of or above it.
    mPositions.push_back({u32(std::max(frame.left, 0)), u32(std::max(frame.top, 0))});
    AppendToInsertList(frame.image.release());
  }
  return true;
}

bool CKLImportPSD::NeedChangeLogSize(u8& need, u32& width, u32& height) {
  width = height = 1;
  size_t i = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr && i < mPositions.size(); e = e->Next(), ++i) {
    const auto* image = static_cast<QvImage*>(e->GetItem());
    width = std::max(width, Place(mPositions[i].h) + image->GetWidth());
    height = std::max(height, Place(mPositions[i].v) + image->GetHeight());
  }
  QvAnimation* animation = GetAnimPtr();
  need = width > animation->GetGlobalWidth() || height > animation->GetGlobalHeight() ? 1 : 0;
  return true;
}

bool CKLImportPSD::FinishPrepare() {
  if (!CKLInsertAction::FinishPrepare()) return false;
  size_t i = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr && i < mPositions.size(); e = e->Next(), ++i) {
    auto* frame = dynamic_cast<QvGIFFrame*>(static_cast<QvImage*>(e->GetItem()));
    QV_THROW_IF_NULL(frame, kQvErrInternal);
    auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
    QV_THROW_IF_NULL(record, kQvErrInternal);
    record->mLeft = Place(mPositions[i].h);
    record->mTop = Place(mPositions[i].v);
  }
  return true;
}
