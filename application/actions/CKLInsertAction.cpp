#include "application/actions/CKLInsertAction.h"

#include <algorithm>
#include <memory>
#include <new>

#include "application/app/KLPreferences.h"
#include "application/app/QvHandleError.h"
#include "application/dialogs/QvKLLogScrSizeDialog.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LView.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/progress/QvProgress.h"

namespace {

u32 PrefValue(const char (&key)[5], i32 minimum, i32 maximum, i32 fallback) {
  return u32(KLPreferences::GetPrefLong(FourCC(key), minimum, maximum, fallback));
}

// Runs a part of the insertion and reports what escapes it: a library error, a framework code (a
// cancel quietly) or a failed allocation, after beforeReport. False when something escaped.
template <class Part, class BeforeReport>
bool RunReporting(Part&& part, BeforeReport&& beforeReport) {
  try {
    part();
    return true;
  } catch (const QvErrorCode& error) {
    beforeReport();
    QvHandleError(error);
  } catch (ExceptionCode code) {
    beforeReport();
    if (ExceptionValue(code) != userCanceledErr) QvHandlePPError(ExceptionValue(code));
  } catch (const std::bad_alloc&) {
    beforeReport();
    QvHandleError(QvErrorCode(kQvErrMemory, __FILE__, __LINE__));
  }
  return false;
}

void Nothing() {}

}  // namespace

CKLInsertAction::CKLInsertAction(short strId, short strIndex, CGIFDoc* doc) : CQvKLAction(strId, strIndex, 1, doc) {
  SetUpdateFlags(UpdateFlags{
      .docWindow = true, .framesWindow = true, .palette = true, .frameCount = true, .thumbnails = Thumbnails::kAll});
}

CKLInsertAction::~CKLInsertAction() { DeleteInsertList(); }

void CKLInsertAction::DeleteInsertList() {
  while (QvElement* head = mInsertList.GetHead()) {
    delete static_cast<QvImage*>(head->GetItem());
    mInsertList.Delete(head);
  }
}

void CKLInsertAction::AppendToInsertList(QvImage* image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  try {
    mInsertList.Append(image);
  } catch (...) {
    delete image;
    throw;
  }
}

void CKLInsertAction::ReplaceItem(QvElement* element, QvImage* replacement) {
  QV_THROW_IF_NULL(replacement, kQvErrMemory);
  delete static_cast<QvImage*>(element->GetItem());
  element->SetItem(replacement);
}

void CKLInsertAction::Step(u32 value) {
  if (QvProgress::Update(u16(std::min<u32>(value, 0xFFFF)))) QV_THROW(kQvErrNone);
}

u16 CKLInsertAction::ProgressTotal(u32 total) { return u16(std::min<u32>(total, 0xFFFF)); }

// ---- the insertion

void CKLInsertAction::InsertFrames() {
  QvProgress progress;
  UDesktop::Deactivate();
  LView::OutOfFocus(nullptr);
  mPosted = 0;
  RunReporting(
      [this] {
        if (GetFramesToInsert() && PrepareForInsert()) {
          RefuseEmptyFrames();
          mInsertIndex = std::min(GetInsertIndex(), GetAnimPtr()->GetCount());
          InsertPreppedFrames(mInsertIndex, mInsertedCount);
          GetDocument()->JustifyBackgroundColor();
          SelectInsertedFrames();
          // Nothing went in (a file whose layers all lie outside the document, say): no change to
          // undo, and the document stays as it was.
          mPosted = mInsertedCount > 0 ? 1 : 0;
        }
      },
      &QvProgress::Finish);
  if (mPosted != 0) {
    GetDocument()->SetModified(true);
  } else {
    RunReporting([this] { RestoreDocState(); }, &Nothing);
  }
  QvProgress::Finish();
  UDesktop::Activate();
  // The document is settled either way and the frames, when in, stay in with their undo step: a
  // window that cannot follow is reported, not passed on to a caller that would then lose the action.
  RunReporting([this] { HandleUpdate(); }, &Nothing);
}

bool CKLInsertAction::PrepareForInsert() {
  return BeginPrepare() && HandlePalettes() && HandleLogSize() && FinishPrepare();
}

bool CKLInsertAction::BeginPrepare() {
  for (QvElement* e = mInsertList.GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    // An empty image (an empty picture, say) can be no frame.
    if (image->GetWidth() == 0 || image->GetHeight() == 0) QV_THROW(kQvErrData);
    if (auto* grey = dynamic_cast<QvGrayscaleImage*>(image)) {
      ReplaceItem(e, grey->ToIndexed());
    } else if (auto* bitmap = dynamic_cast<QvBitmapImage*>(image)) {
      // 1-bit images come from some readers; as two-entry indexed images they go the usual way.
      ReplaceItem(e, bitmap->ToIndexed());
    } else if (dynamic_cast<QvRGBImage*>(image) == nullptr && dynamic_cast<QvIndexedImage*>(image) == nullptr &&
               dynamic_cast<QvGIFFrame*>(image) == nullptr) {
      // Nothing else can become a frame; it must never reach the animation.
      QV_THROW(kQvErrNotSupported);
    }
  }
  return true;
}

void CKLInsertAction::RefuseEmptyFrames() const {
  // Some sources make their pictures only in the palette step (a movie scaled to nothing gives
  // pictures without pixels), so the frames are looked at as they are about to go in. A frame
  // without pixels would be written as an image no reader accepts.
  for (const QvElement* e = mInsertList.GetHead(); e != nullptr; e = e->Next()) {
    const auto* image = static_cast<const QvImage*>(e->GetItem());
    if (image->GetWidth() == 0 || image->GetHeight() == 0) QV_THROW(kQvErrData);
  }
}

bool CKLInsertAction::FinishPrepare() {
  IndexedToFrames();
  JustifyFormatInfo();
  return true;
}

void CKLInsertAction::IndexedToFrames() {
  for (QvElement* e = mInsertList.GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    if (typeid(*image) == typeid(QvIndexedImage)) {
      ReplaceItem(e, new QvGIFFrame(static_cast<QvIndexedImage*>(image)));
    } else if (dynamic_cast<QvGIFFrame*>(image) == nullptr) {
      // An image the palette step left without a palette cannot be a frame.
      QV_THROW(kQvErrNotSupported);
    }
  }
}

void CKLInsertAction::JustifyFormatInfo() {
  for (QvElement* e = mInsertList.GetHead(); e != nullptr; e = e->Next()) {
    QvGIFFrame& frame = *static_cast<QvGIFFrame*>(e->GetItem());
    QvGIFFrameInfo& record = GetGIFRecord(frame);
    if (mWhichColorTable == kKLLocalColorTables) {
      record.mLocalCTFlag = 1;
      record.mLocalCT = *frame.GetImagePtr()->GetColorTablePtr();
    } else {
      record.mLocalCTFlag = 0;
      record.mLocalCT.SetTableSize(0);
    }
  }
}

u32 CKLInsertAction::GetInsertIndex() { return GetAnimPtr()->GetInsertionPoint(); }

void CKLInsertAction::InsertPreppedFrames(u32 index, u32& count) {
  QvAnimation* animation = GetAnimPtr();
  count = 0;
  while (QvElement* head = mInsertList.GetHead()) {
    animation->InsertAtIndex(index, static_cast<QvImage*>(head->GetItem()), 0);
    ++index;
    ++count;
    mInsertList.Delete(head);
  }
}

void CKLInsertAction::SelectInsertedFrames() {
  QvAnimation* animation = GetAnimPtr();
  animation->DeselectAll();
  if (mInsertedCount > 0) animation->SelectRangeOfFrames(mInsertIndex, mInsertIndex + mInsertedCount - 1);
}

void CKLInsertAction::KillInsertedFrames(u32 index, u32 count) {
  QvAnimation* animation = GetAnimPtr();
  for (u32 i = 0; i < count && index < animation->GetCount(); ++i) animation->Delete(index);
}

void CKLInsertAction::TakeBackInsertedFrames(u32 index, u32 count) {
  QvAnimation* animation = GetAnimPtr();
  // Every place in the list is made before a frame moves, so running out of memory leaves the
  // animation whole and the palette and size steps with it. The places go to the front, ahead of
  // what was never inserted, and take the frames in their order.
  u32 made = 0;
  try {
    for (; made < count; ++made) mInsertList.InsertAtIndex(0, nullptr);
  } catch (...) {
    for (; made > 0; --made) mInsertList.Delete(mInsertList.GetHead());
    throw;
  }
  u32 taken = 0;
  try {
    for (QvElement* e = mInsertList.GetHead(); taken < count; e = e->Next(), ++taken) e->SetItem(animation->Cut(index));
  } catch (...) {
    // The empty places go, and what had moved goes back to its place; a frame that cannot stays in
    // the list, the action's.
    QvElement* first = mInsertList.GetHead();
    for (u32 k = 0; k < taken; ++k) first = first->Next();
    for (u32 k = taken; k < count; ++k) {
      QvElement* next = first->Next();
      mInsertList.Delete(first);
      first = next;
    }
    for (u32 k = 0; k < taken; ++k) {
      QvElement* head = mInsertList.GetHead();
      animation->InsertAtIndex(index + k, static_cast<QvImage*>(head->GetItem()), 0);
      mInsertList.Delete(head);
    }
    throw;
  }
}

void CKLInsertAction::RecutInsertedFrames() {
  QvAnimation* animation = GetAnimPtr();
  if (mInsertIndex + mInsertedCount > animation->GetCount()) QV_THROW(kQvErrInternal);
  TakeBackInsertedFrames(mInsertIndex, mInsertedCount);
}

void CKLInsertAction::UndoPreparation() {
  if (mLogSizeChanged != 0) {
    RestoreGlobalSize();
    RestoreFrameInfo();
  }
  if (mGlobalFramesSaved != 0) RestoreGlobalFrames();
}

void CKLInsertAction::RestoreDocState() {
  KillInsertedFrames(mInsertIndex, mInsertedCount);
  mInsertedCount = 0;
  UndoPreparation();
}

void CKLInsertAction::UndoSelf() {
  RecutInsertedFrames();
  UndoPreparation();
}

void CKLInsertAction::RedoSelf() {
  if (mGlobalFramesSaved != 0) RestoreGlobalFrames();
  if (mLogSizeChanged != 0) {
    RestoreGlobalSize();
    RestoreFrameInfo();
  }
  u32 count = 0;
  try {
    InsertPreppedFrames(mInsertIndex, count);
  } catch (const QvErrorCode&) {
    // The frames stay the action's, so a later redo finds them all again.
    TakeBackInsertedFrames(mInsertIndex, count);
    UndoPreparation();
    throw;
  }
  SelectInsertedFrames();
}

// ---- the logical screen

bool CKLInsertAction::HandleLogSize() {
  QvProgress::Finish();
  u8 need = 0;
  u32 width = 1, height = 1;
  if (!NeedChangeLogSize(need, width, height)) return false;
  if (need == 0) return true;
  QvKLFrameAlign align = QvKLFrameAlign(0);
  u32 newWidth = 0, newHeight = 0;
  if (!GetLogSizeOptions(width, height, align, newWidth, newHeight)) return false;
  GetUpdateFlags().globalSize = true;
  SaveGlobalSize();
  SaveAllFrameInfo();
  mLogSizeChanged = 1;
  return ChangeLogSize(align, newWidth, newHeight);
}

bool CKLInsertAction::NeedChangeLogSize(u8& need, u32& width, u32& height) {
  width = 1;
  height = 1;
  for (QvElement* e = mInsertList.GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    u32 left = 0, top = 0;
    auto* frame = dynamic_cast<QvGIFFrame*>(image);
    const QvImgFmtFrameInfo* info = frame != nullptr ? frame->GetFormatInfo() : image->GetFormatInfo();
    if (const auto* record = dynamic_cast<const QvGIFFrameInfo*>(info)) {
      left = record->mLeft;
      top = record->mTop;
    }
    width = std::max(width, left + image->GetWidth());
    height = std::max(height, top + image->GetHeight());
  }
  QvAnimation* animation = GetAnimPtr();
  need = width > animation->GetGlobalWidth() || height > animation->GetGlobalHeight() ? 1 : 0;
  return true;
}

bool CKLInsertAction::GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) {
  return LogSizeOptionsFromPreferences(true, width, height, align, newWidth, newHeight);
}

bool CKLInsertAction::LogSizeOptionsFromPreferences(bool mayAsk, u32& width, u32& height, QvKLFrameAlign& align,
                                                    u32& newWidth, u32& newHeight) {
  QvAnimation* animation = GetAnimPtr();
  align = QvKLFrameAlign(PrefValue("algn", 0, 8, 0));
  // A screen that holds frames never shrinks; the size of one that holds none (a new document's
  // 150 x 150) stands for nothing, so the new frames' own size is proposed.
  const bool holdsFrames = animation->GetCount() > 0;
  newWidth = holdsFrames ? std::max(animation->GetGlobalWidth(), width) : width;
  newHeight = holdsFrames ? std::max(animation->GetGlobalHeight(), height) : height;
  if (mayAsk && PrefValue("sldi", INT32_MIN, INT32_MAX, 1) != 0) {
    return QvKLLogScrSizeDialog(GetDocument(), newWidth, newHeight, align, width, height);
  }
  return true;
}

bool CKLInsertAction::ChangeLogSize(QvKLFrameAlign align, u32 width, u32 height) {
  GetDocument()->ChangeLogicalSize(align, width, height, 1);
  return true;
}
