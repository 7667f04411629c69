#include "application/actions/CQvKLAction.h"

#include <memory>
#include <new>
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

CQvKLAction::~CQvKLAction() {
  FreeSaveList();
  FreeGlobalInfo();
}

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
    for (u32 i = 0, n = GetSaveCount(); i < n; ++i) frames.frames.push_back(GetListItemDocIndex(i));
  }
  change.frames = frames.window || frames.list || frames.allRows || frames.thumbnails != KLThumbnails::kNone;
  mDocument->NotifyChanged(change);
}

// ---- the save list

CQvKLAction::SaveRecord* CQvKLAction::Record(u32 position) const {
  auto* record = static_cast<SaveRecord*>(mSaveList.GetItem(position));
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return record;
}

void CQvKLAction::AppendListItem(u32 index, void* object) {
  auto* record = new (std::nothrow) SaveRecord{index, mSavedKind, object};
  QV_THROW_IF_NULL(record, kQvErrMemory);
  try {
    mSaveList.Append(record);
  } catch (...) {
    delete record;
    throw;
  }
}

void* CQvKLAction::GetListItem(u32 position, u32& index) const {
  const SaveRecord* record = Record(position);
  index = record->index;
  QV_THROW_IF_NULL(record->object, kQvErrInternal);
  return record->object;
}

u32 CQvKLAction::GetListItemDocIndex(u32 position) const { return Record(position)->index; }

CQvKLAction::SavedKind CQvKLAction::GetListItemKind(u32 position) const { return Record(position)->kind; }

void CQvKLAction::SetListItemDocIndex(u32 position, u32 index) { Record(position)->index = index; }

void* CQvKLAction::ReplaceListItem(u32 position, void* object) {
  QV_THROW_IF_NULL(object, kQvErrInternal);
  SaveRecord* record = Record(position);
  QV_THROW_IF_NULL(record->object, kQvErrInternal);
  void* old = record->object;
  record->object = object;
  return old;
}

void CQvKLAction::DeleteObject(SavedKind kind, void* object) {
  if (object == nullptr) return;
  if (kind == kSavedFrameInfo) {
    delete static_cast<QvImgFmtFrameInfo*>(object);
  } else {
    delete static_cast<QvImage*>(object);
  }
}

void CQvKLAction::FreeSaveList() {
  while (QvElement* head = mSaveList.GetHead()) {
    auto* record = static_cast<SaveRecord*>(head->GetItem());
    mSaveList.Delete(head);
    if (record != nullptr) DeleteObject(record->kind, record->object);
    delete record;
  }
}

void CQvKLAction::FreeUndoStructsOnly() {
  while (QvElement* head = mSaveList.GetHead()) {
    delete static_cast<SaveRecord*>(head->GetItem());
    mSaveList.Delete(head);
  }
}

// ---- saving

// Objects of kinds 1 to 3 are kept as QvImage pointers, so that one delete serves them all.
void* CQvKLAction::CopyPart(SavedKind kind, u32 i) {
  QvImage* frame = GetAnimPtr()->GetFrame(i);
  switch (kind) {
    case kSavedFrame: {
      QvImage* copy = frame->Duplicate();
      QV_THROW_IF_NULL(copy, kQvErrMemory);
      return copy;
    }
    case kSavedImage:
    case kSavedMask: {
      QvGIFFrame* gif = GetGIFFrame(i);
      QvImage* part = kind == kSavedImage ? static_cast<QvImage*>(gif->GetImagePtr()) : gif->GetMaskPtr();
      QV_THROW_IF_NULL(part, kQvErrInternal);
      QvImage* copy = part->Duplicate();
      QV_THROW_IF_NULL(copy, kQvErrMemory);
      return copy;
    }
    case kSavedFrameInfo: {
      QvImgFmtFrameInfo* info = frame->GetFormatInfo();
      QV_THROW_IF_NULL(info, kQvErrInternal);
      QvImgFmtFrameInfo* copy = info->Duplicate();
      QV_THROW_IF_NULL(copy, kQvErrInternal);
      return copy;
    }
    default: QV_THROW(kQvErrInternal);
  }
}

void CQvKLAction::SaveAtIndex(SavedKind kind, u32 i) {
  mSavedKind = kind;
  void* copy = CopyPart(kind, i);
  try {
    AppendListItem(i, copy);
  } catch (...) {
    DeleteObject(kind, copy);
    throw;
  }
}

void CQvKLAction::SaveFrames(SavedKind kind, bool selectedOnly) {
  mSavedKind = kind;
  QvAnimation* animation = GetAnimPtr();
  try {
    if (selectedOnly) {
      ForEachSelectedFrame([&](u32 index) { SaveAtIndex(kind, index); });
    } else {
      for (u32 i = 0, n = animation->GetCount(); i < n; ++i) SaveAtIndex(kind, i);
    }
  } catch (...) {
    FreeSaveList();
    throw;
  }
}

void CQvKLAction::SaveFrameAtIndex(u32 i) { SaveAtIndex(kSavedFrame, i); }
void CQvKLAction::SaveImageAtIndex(u32 i) { SaveAtIndex(kSavedImage, i); }
void CQvKLAction::SaveMaskAtIndex(u32 i) { SaveAtIndex(kSavedMask, i); }
void CQvKLAction::SaveFrameInfoAtIndex(u32 i) { SaveAtIndex(kSavedFrameInfo, i); }
void CQvKLAction::SaveSelectedFrames() { SaveFrames(kSavedFrame, true); }
void CQvKLAction::SaveSelectedImages() { SaveFrames(kSavedImage, true); }
void CQvKLAction::SaveSelectedMasks() { SaveFrames(kSavedMask, true); }
void CQvKLAction::SaveSelectedFrameInfo() { SaveFrames(kSavedFrameInfo, true); }
void CQvKLAction::SaveAllFrameInfo() { SaveFrames(kSavedFrameInfo, false); }

void CQvKLAction::AppendReplacementFrame(u32 index, QvGIFFrame* frame) {
  mSavedKind = kSavedFrame;
  try {
    AppendListItem(index, static_cast<QvImage*>(frame));
  } catch (...) {
    delete frame;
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
  mSavedKind = kSavedFrame;
  QvAnimation* animation = GetAnimPtr();
  try {
    ForEachSelectedFrame([&](u32 index) { AppendListItem(index, animation->GetFrame(index)); });
  } catch (...) {
    // The frames are all still the animation's.
    FreeUndoStructsOnly();
    throw;
  }
  // The k-th cut takes the k-th record's frame, since the first selected frame goes first.
  u32 cut = 0;
  try {
    u32 index = 0;
    QvImage* image = nullptr;
    while (animation->GetFirstSelectedFrame(index, &image)) {
      animation->Cut(index);
      ++cut;
    }
  } catch (...) {
    for (u32 k = 0; k < cut; ++k) {
      SaveRecord* record = Record(k);
      try {
        animation->InsertAtIndex(record->index, static_cast<QvImage*>(record->object), 1);
      } catch (...) {
        // Nobody would own it otherwise.
        DeleteObject(record->kind, record->object);
      }
    }
    FreeUndoStructsOnly();
    throw;
  }
}

// ---- swapping

template <class Swap>
void CQvKLAction::SwapRecords(Swap swap) {
  const u32 n = GetSaveCount();
  u32 done = 0;
  try {
    for (; done < n; ++done) {
      SaveRecord* record = Record(done);
      QV_THROW_IF_NULL(record->object, kQvErrInternal);
      record->object = swap(record->index, record->object);
    }
  } catch (...) {
    // A swap is its own inverse: swapping again puts back what was there.
    while (done > 0) {
      SaveRecord* record = Record(--done);
      try {
        record->object = swap(record->index, record->object);
      } catch (...) {
      }
    }
    throw;
  }
}

void CQvKLAction::RestoreFrames() {
  QvAnimation* animation = GetAnimPtr();
  SwapRecords([&](u32 index, void* object) -> void* {
    QvImage* old = animation->Swap(index, static_cast<QvImage*>(object));
    QV_THROW_IF_NULL(old, kQvErrInternal);
    return old;
  });
}

void CQvKLAction::RestoreImages() {
  SwapRecords([&](u32 index, void* object) -> void* {
    auto* image = dynamic_cast<QvIndexedImage*>(static_cast<QvImage*>(object));
    QV_THROW_IF_NULL(image, kQvErrInternal);
    return static_cast<QvImage*>(GetGIFFrame(index)->SwapImagePtr(image));
  });
}

void CQvKLAction::RestoreMasks() {
  SwapRecords([&](u32 index, void* object) -> void* {
    auto* mask = dynamic_cast<QvBitmapImage*>(static_cast<QvImage*>(object));
    QV_THROW_IF_NULL(mask, kQvErrInternal);
    return static_cast<QvImage*>(GetGIFFrame(index)->SwapMaskPtr(mask));
  });
}

void CQvKLAction::RestoreFrameInfo() {
  QvAnimation* animation = GetAnimPtr();
  SwapRecords([&](u32 index, void* object) -> void* {
    return animation->GetFrame(index)->SwapFormatInfo(static_cast<QvImgFmtFrameInfo*>(object));
  });
}

void CQvKLAction::RestoreCutFrames() {
  QvAnimation* animation = GetAnimPtr();
  const u32 n = GetSaveCount();
  for (u32 k = 0; k < n; ++k) QV_THROW_IF_NULL(Record(k)->object, kQvErrInternal);
  // Rising indices: each one is valid once the frames before it are back.
  u32 inserted = 0;
  try {
    for (; inserted < n; ++inserted) {
      SaveRecord* record = Record(inserted);
      animation->InsertAtIndex(record->index, static_cast<QvImage*>(record->object), 0);
    }
  } catch (...) {
    while (inserted > 0) {
      try {
        animation->Cut(Record(--inserted)->index);
      } catch (...) {
      }
    }
    throw;
  }
  for (u32 k = 0; k < n; ++k) Record(k)->object = nullptr;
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
      SaveRecord* record = Record(k - 1);
      selected[k - 1] = animation->FrameIsSelected(record->index) ? 1 : 0;
      QvImage* frame = animation->Cut(record->index);
      QV_THROW_IF_NULL(frame, kQvErrInternal);
      record->object = frame;
      --k;
    }
  } catch (...) {
    // Back in rising order, so that each index is valid again.
    for (u32 j = k; j < n; ++j) {
      SaveRecord* record = Record(j);
      try {
        animation->InsertAtIndex(record->index, static_cast<QvImage*>(record->object), selected[j]);
        record->object = nullptr;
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
  QvImgFmtGlobalInfo* copy = global->Duplicate();
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  FreeGlobalInfo();
  mSavedGlobalInfo = copy;
}

void CQvKLAction::RestoreGlobalInfo() {
  QV_THROW_IF_NULL(mSavedGlobalInfo, kQvErrInternal);
  mSavedGlobalInfo = GetAnimPtr()->SwapFormatInfoPtr(mSavedGlobalInfo);
}

void CQvKLAction::FreeGlobalInfo() {
  delete mSavedGlobalInfo;
  mSavedGlobalInfo = nullptr;
}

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
