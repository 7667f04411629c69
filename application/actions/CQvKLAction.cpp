#include "application/actions/CQvKLAction.h"

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvImgFmtFrameInfo.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

CQvKLAction::CQvKLAction(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : LAction(stringListID, item, alreadyDone != 0), mFirstRun(alreadyDone != 1 ? 1 : 0), mDocument(doc) {
  QV_THROW_IF_NULL(doc, kQvErrInternal);
}

// The save list and the saved global record free what they own.
CQvKLAction::~CQvKLAction() = default;

// ---- running

void CQvKLAction::Redo() {
  if (CanRedo()) {
    const bool firstRun = IsVirgin();
    try {
      LAction::Redo();
    } catch (...) {
      // The undoer may keep the action and run it again; a second first run must not find the
      // leftovers of this one.
      if (firstRun) DiscardFirstRun();
      throw;
    }
    mFirstRun = 0;
    mDocument->SetModified(true);
    HandleUpdate();
  }
  mIsDone = true;
}

void CQvKLAction::Undo() {
  if (CanUndo()) {
    LAction::Undo();
    mDocument->SetModified(true);
    HandleUpdate();
  }
  mIsDone = false;
}

void CQvKLAction::DiscardFirstRun() {
  FreeSaveList();
  FreeGlobalInfo();
}

QvAnimation* CQvKLAction::GetAnimPtr() { return mDocument->GetAnimPtr(); }

void CQvKLAction::ForEachSelectedFrame(const std::function<void(u32)>& visit) {
  QvAnimation* animation = GetAnimPtr();
  u32 index = 0;
  QvImage* image = nullptr;
  for (bool more = animation->GetFirstSelectedFrame(index, &image); more;
       more = animation->GetNextSelectedFrame(index, index, &image)) {
    visit(index);
  }
}

QvGIFFrame* CQvKLAction::GetGIFFrame(u32 index) {
  auto* frame = dynamic_cast<QvGIFFrame*>(GetAnimPtr()->GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  return frame;
}

QvGIFFrameInfo& CQvKLAction::GetGIFRecord(QvGIFFrame& frame) {
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame.GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return *record;
}

// ---- telling the document's observers

void CQvKLAction::HandleUpdate() {
  GetAnimPtr();  // 27 for a document without its animation, before anyone hears of a change
  KLDocChange change;
  change.logicalSize = mUpdate.globalSize;
  change.frameCount = mUpdate.frameCount;
  change.background = mUpdate.background;
  change.palette = mUpdate.palette;
  KLFramesChange& frames = change.framesChange;
  frames.window = mUpdate.docWindow;
  frames.list = mUpdate.framesWindow;
  // The rows are new or the screen changed: every thumbnail is drawn again.
  frames.allRows = mUpdate.globalSize || mUpdate.frameCount;
  if (mUpdate.thumbnails == Thumbnails::kAll) {
    frames.thumbnails = KLThumbnails::kAll;
  } else if (mUpdate.thumbnails == Thumbnails::kSaved) {
    frames.thumbnails = KLThumbnails::kListed;
    for (const SaveRecord& record : mSaveList) frames.frames.push_back(record.index);
  }
  change.frames = frames.window || frames.list || frames.allRows || frames.thumbnails != KLThumbnails::kNone;
  mDocument->NotifyChanged(change);
}

// ---- the save list

const CQvKLAction::SaveRecord& CQvKLAction::Record(u32 position) const {
  if (position >= mSaveList.size()) QV_THROW(kQvErrInternal);
  return mSaveList[position];
}

CQvKLAction::SaveRecord& CQvKLAction::Record(u32 position) {
  return const_cast<SaveRecord&>(std::as_const(*this).Record(position));
}

void CQvKLAction::AppendListItem(u32 index, SavedObject object) {
  try {
    mSaveList.push_back({index, std::move(object)});
  } catch (const std::bad_alloc&) {
    // Reported as the failed copies are, wherever the action runs.
    QV_THROW(kQvErrMemory);
  }
}

void CQvKLAction::FreeSaveList() { mSaveList.clear(); }

namespace {

// The record's T; 27 when it holds nothing or another kind.
template <class T>
std::unique_ptr<T>& Owner(CQvKLAction::SavedObject& object) {
  auto* owner = std::get_if<std::unique_ptr<T>>(&object);
  QV_THROW_IF_NULL(owner, kQvErrInternal);
  QV_THROW_IF_NULL(*owner, kQvErrInternal);
  return *owner;
}

// A copy of part, of part's own class: 27 for a missing part, failure when no copy is made.
template <class T>
std::unique_ptr<T> CopyOf(T* part, u32 failure) {
  QV_THROW_IF_NULL(part, kQvErrInternal);
  auto* made = part->Duplicate();
  std::unique_ptr<std::remove_pointer_t<decltype(made)>> copy(made);
  QV_THROW_IF_NULL(copy, failure);
  std::unique_ptr<T> typed(dynamic_cast<T*>(copy.get()));
  QV_THROW_IF_NULL(typed, kQvErrInternal);
  (void)copy.release();
  return typed;
}

}  // namespace

// ---- saving

void CQvKLAction::SaveFrameAtIndex(u32 i) { AppendListItem(i, CopyOf(GetAnimPtr()->GetFrame(i), kQvErrMemory)); }
void CQvKLAction::SaveImageAtIndex(u32 i) { AppendListItem(i, CopyOf(GetGIFFrame(i)->GetImagePtr(), kQvErrMemory)); }
void CQvKLAction::SaveMaskAtIndex(u32 i) { AppendListItem(i, CopyOf(GetGIFFrame(i)->GetMaskPtr(), kQvErrMemory)); }
void CQvKLAction::SaveFrameInfoAtIndex(u32 i) {
  AppendListItem(i, CopyOf(GetAnimPtr()->GetFrame(i)->GetFormatInfo(), kQvErrInternal));
}

void CQvKLAction::SaveSelected(const std::function<void(u32)>& save) {
  GetAnimPtr();  // 27 for a missing animation leaves the list alone
  try {
    ForEachSelectedFrame(save);
  } catch (...) {
    FreeSaveList();
    throw;
  }
}

void CQvKLAction::SaveSelectedFrames() {
  SaveSelected([this](u32 i) { SaveFrameAtIndex(i); });
}
void CQvKLAction::SaveSelectedImages() {
  SaveSelected([this](u32 i) { SaveImageAtIndex(i); });
}
void CQvKLAction::SaveSelectedMasks() {
  SaveSelected([this](u32 i) { SaveMaskAtIndex(i); });
}
void CQvKLAction::SaveSelectedFrameInfo() {
  SaveSelected([this](u32 i) { SaveFrameInfoAtIndex(i); });
}

void CQvKLAction::SaveAllFrameInfo() {
  QvAnimation* animation = GetAnimPtr();
  try {
    for (u32 i = 0, n = animation->GetCount(); i < n; ++i) SaveFrameInfoAtIndex(i);
  } catch (...) {
    FreeSaveList();
    throw;
  }
}

void CQvKLAction::ChangeSelectedFrameInfo(const std::function<void(QvGIFFrameInfo&)>& change) {
  ChangeSelectedFrameRecords([&](QvImage*, QvGIFFrameInfo& record) { change(record); });
}

void CQvKLAction::ChangeSelectedFrameRecords(const std::function<void(QvImage*, QvGIFFrameInfo&)>& change) {
  if (!IsVirgin()) {
    RestoreFrameInfo();
    return;
  }
  SaveSelectedFrameInfo();
  QvAnimation* animation = GetAnimPtr();
  try {
    for (u32 k = 0, n = GetSaveCount(); k < n; ++k) {
      QvImage* frame = animation->GetFrame(GetListItemDocIndex(k));
      QV_THROW_IF_NULL(frame, kQvErrInternal);
      auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
      QV_THROW_IF_NULL(record, kQvErrInternal);
      change(frame, *record);
    }
  } catch (...) {
    RestoreFrameInfo();
    throw;
  }
}

void CQvKLAction::CutSelectedFrames() {
  QvAnimation* animation = GetAnimPtr();
  try {
    ForEachSelectedFrame([&](u32 index) { AppendListItem(index); });
  } catch (...) {
    FreeSaveList();
    throw;
  }
  // The k-th cut takes the k-th record's frame, since the first selected frame goes first.
  u32 cut = 0;
  try {
    u32 index = 0;
    QvImage* image = nullptr;
    while (animation->GetFirstSelectedFrame(index, &image)) {
      SaveRecord& record = Record(cut);
      record.object = std::unique_ptr<QvImage>(animation->Cut(index));
      ++cut;
    }
  } catch (...) {
    for (u32 k = 0; k < cut; ++k) {
      auto& frame = std::get<std::unique_ptr<QvImage>>(mSaveList[k].object);
      try {
        animation->InsertAtIndex(mSaveList[k].index, frame.get(), 1);
        (void)frame.release();
      } catch (...) {
        // The record keeps it, and frees it with the list.
      }
    }
    FreeSaveList();
    throw;
  }
}

// ---- swapping

template <class T, class Exchange>
void CQvKLAction::SwapRecords(Exchange exchange) {
  auto swap = [&](SaveRecord& record) {
    std::unique_ptr<T>& owner = Owner<T>(record.object);
    SwapOwned(owner, [&](T* object) { return exchange(record.index, object); });
    // Nothing came back: the record holds nothing, and its next swap fails.
    QV_THROW_IF_NULL(owner, kQvErrInternal);
  };
  const u32 n = GetSaveCount();
  u32 done = 0;
  try {
    for (; done < n; ++done) swap(mSaveList[done]);
  } catch (...) {
    // A swap is its own inverse: swapping again puts back what was there.
    while (done > 0) {
      try {
        swap(mSaveList[--done]);
      } catch (...) {
      }
    }
    throw;
  }
}

void CQvKLAction::RestoreFrames() {
  QvAnimation* animation = GetAnimPtr();
  SwapRecords<QvImage>([&](u32 index, QvImage* frame) { return animation->Swap(index, frame); });
}

void CQvKLAction::RestoreImages() {
  SwapRecords<QvIndexedImage>(
      [&](u32 index, QvIndexedImage* image) { return GetGIFFrame(index)->SwapImagePtr(image); });
}

void CQvKLAction::RestoreMasks() {
  SwapRecords<QvBitmapImage>([&](u32 index, QvBitmapImage* mask) { return GetGIFFrame(index)->SwapMaskPtr(mask); });
}

void CQvKLAction::RestoreFrameInfo() {
  QvAnimation* animation = GetAnimPtr();
  SwapRecords<QvImgFmtFrameInfo>(
      [&](u32 index, QvImgFmtFrameInfo* record) { return animation->GetFrame(index)->SwapFormatInfo(record); });
}

void CQvKLAction::RestoreCutFrames() {
  QvAnimation* animation = GetAnimPtr();
  const u32 n = GetSaveCount();
  // 27 for a record without its frame, before anything moves.
  for (SaveRecord& record : mSaveList) Owner<QvImage>(record.object);
  // Rising indices: each one is valid once the frames before it are back.
  u32 inserted = 0;
  try {
    for (; inserted < n; ++inserted) {
      SaveRecord& record = mSaveList[inserted];
      animation->InsertAtIndex(record.index, Owner<QvImage>(record.object).get(), 0);
    }
  } catch (...) {
    while (inserted > 0) {
      SaveRecord& record = mSaveList[--inserted];
      try {
        animation->Cut(record.index);
      } catch (...) {
        // The frame stays in the animation, which owns it from now on.
        (void)Owner<QvImage>(record.object).release();
      }
    }
    throw;
  }
  // The animation owns them now.
  for (SaveRecord& record : mSaveList) (void)Owner<QvImage>(record.object).release();
}

void CQvKLAction::RecutFrames() {
  QvAnimation* animation = GetAnimPtr();
  const u32 n = GetSaveCount();
  if (n == 0) QV_THROW(kQvErrInternal);
  // Kept so that a failure can put the frames back as they were, selection included.
  std::vector<u8> selected(n, 0);
  u32 k = n;
  try {
    while (k > 0) {
      SaveRecord& record = mSaveList[k - 1];
      selected[k - 1] = animation->FrameIsSelected(record.index) ? 1 : 0;
      std::unique_ptr<QvImage> frame(animation->Cut(record.index));
      QV_THROW_IF_NULL(frame, kQvErrInternal);
      record.object = std::move(frame);
      --k;
    }
  } catch (...) {
    // Back in rising order, so that each index is valid again.
    for (u32 j = k; j < n; ++j) {
      SaveRecord& record = mSaveList[j];
      auto& frame = std::get<std::unique_ptr<QvImage>>(record.object);
      try {
        animation->InsertAtIndex(record.index, frame.get(), selected[j]);
        (void)frame.release();
      } catch (...) {
      }
    }
    throw;
  }
}

// ---- global state

void CQvKLAction::SaveGlobalInfo() {
  QvImgFmtGlobalInfo* global = GetAnimPtr()->GetFormatInfoPtr();
  QV_THROW_IF_NULL(global, kQvErrInternal);
  std::unique_ptr<QvImgFmtGlobalInfo> copy(global->Duplicate());
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  mSavedGlobalInfo = std::move(copy);
}

void CQvKLAction::RestoreGlobalInfo() {
  QV_THROW_IF_NULL(mSavedGlobalInfo, kQvErrInternal);
  QvAnimation* animation = GetAnimPtr();
  SwapOwned(mSavedGlobalInfo, [&](QvImgFmtGlobalInfo* info) { return animation->SwapFormatInfoPtr(info); });
}

void CQvKLAction::FreeGlobalInfo() { mSavedGlobalInfo.reset(); }

void CQvKLAction::SaveBackgroundColor() { mSavedBackground = *mDocument->GetBackgroundColor(); }

void CQvKLAction::RestoreBackgroundColor() {
  const QvRGBColor current = *mDocument->GetBackgroundColor();
  mDocument->SetBackgroundColor(mSavedBackground);
  mSavedBackground = current;
}

void CQvKLAction::SaveGlobalSize() {
  QvAnimation* animation = GetAnimPtr();
  mSavedWidth = animation->GetGlobalWidth();
  mSavedHeight = animation->GetGlobalHeight();
}

void CQvKLAction::RestoreGlobalSize() {
  QvAnimation* animation = GetAnimPtr();
  const u32 width = animation->GetGlobalWidth(), height = animation->GetGlobalHeight();
  animation->SetGlobalSize(mSavedWidth, mSavedHeight);
  mSavedWidth = width;
  mSavedHeight = height;
}
