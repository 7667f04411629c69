/*
 * Serves both ends of dragging frames. As the source, each dragged frame becomes one item carrying
 * a sender-only record (document serial, frame index) and, where possible, a picture; the outline
 * is made from the selected rows of the frame list or from the whole canvas. As the receiver, a
 * drag is taken only when every item has the same kind: a frame record naming an open frame, a
 * picture, or a GIF file. The first item's kind picks the receive path. Each path builds frames
 * and inserts them as one undoable action at an index clamped to the frame count.
 */
#include "application/controls/CKLDragTask.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "application/actions/CKLImportPICT.h"
#include "application/actions/CKLPasteFrames.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLFrameList.h"
#include "application/app/QvHandleError.h"
#include "application/app/StDesktopDeactivated.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLReadGIFFrame.h"
#include "application/windows/CFramesWindow.h"
#include "lattice_lib/VMakePicFromImage.h"
#include "platform/framework/FrameworkTypes.h"
#include "platform/framework/LArray.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/progress/QvProgress.h"

namespace {

constexpr OSType kGIFFileType = FourCC("GIFf");
constexpr OSType kAnyType = FourCC("????");

// The QvErrorCode carries the mapped code together with the OS error itself.
void ThrowIfDragError(OSErr err) {
  if (err != noErr) QV_THROW_OS(QvPPExceptionToErrorCode(err), err);
}

// Item references of the drag, in order.
std::vector<DragItemRef> DragItems(DragRef drag) {
  UInt16 count = 0;
  ThrowIfDragError(CountDragItems(drag, &count));
  std::vector<DragItemRef> items;
  items.reserve(count);
  // Drag Manager item indices run from 1 to count; the flavour calls take the reference numbers
  // collected here.
  for (UInt16 i = 1; i <= count; ++i) {
    DragItemRef item = 0;
    ThrowIfDragError(GetDragItemReferenceNumber(drag, i, &item));
    items.push_back(item);
  }
  return items;
}

// Only checks that the flavour is present by reading its flags; the data is not fetched.
bool HasFlavor(DragRef drag, DragItemRef item, FlavorType type) {
  FlavorFlags flags = 0;
  return GetFlavorFlags(drag, item, type, &flags) == noErr;
}

// The item's file record, when its flavour holds exactly one whole record: a shorter one would
// leave the name and folder of the file partly unset.
bool ReadFileRecord(DragRef drag, DragItemRef item, HFSFlavor& record) {
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kDragFlavorTypeHFS, &size) != noErr || size != Size(sizeof record)) return false;
  record = HFSFlavor{};
  return GetFlavorData(drag, item, kDragFlavorTypeHFS, &record, &size, 0) == noErr && size == Size(sizeof record);
}

// The name is a Pascal string: a length byte, then the characters. The length is held to the
// buffer's capacity, so a bad length byte cannot reach past it. "a.gif" (length 5) passes, while
// ".gif" alone (length 4) does not.
bool IsGIFFile(const HFSFlavor& record) {
  if (record.fileType == kGIFFileType) return true;
  const unsigned char* name = record.fileSpec.name;
  const size_t length = std::min<size_t>(name[0], sizeof record.fileSpec.name - 1);
  // Case matters: "X.GIF" is not taken unless its type says GIF.
  return length >= 5 && std::string(reinterpret_cast<const char*>(name + 1) + length - 4, 4) == ".gif";
}

// The drop's frames go in as one undoable step, without the palette and screen size questions.
void InsertDroppedFrames(CGIFDoc* target, u32 insertIndex, KLFrameList frames) {
  // Allocation comes first: when it fails the frames stay the list's and go with it.
  auto* action = new (std::nothrow) CKLPasteFrames(insertIndex, 0, 0, frames.release(), CQvKLAction::kActionStringsID,
                                                   CKLPasteFrames::kDropItem, target);
  KLRunInsertion(*target, action);
}

// Pictures whose handles the array holds; disposes of them and the array unless an action took
// them over.
class DroppedPictures {
 public:
  // Allocation uses nothrow new, so a failure comes out as kQvErrMemory rather than as a
  // bad_alloc.
  DroppedPictures() : mPictures(new (std::nothrow) LArray(sizeof(PicHandle))) {
    QV_THROW_IF_NULL(mPictures, kQvErrMemory);
  }
  ~DroppedPictures() {
    if (mPictures == nullptr) return;
    PicHandle picture = nullptr;
    // LArray indices start at 1; FetchItemAt fails past the last item, which ends the loop.
    for (ArrayIndexT i = 1; mPictures->FetchItemAt(i, &picture); ++i) KillPicture(picture);
  }
  DroppedPictures(const DroppedPictures&) = delete;
  DroppedPictures& operator=(const DroppedPictures&) = delete;

  // The array holds the picture from here on; when it cannot, the picture is disposed of.
  void Add(PicHandle picture) {
    try {
      mPictures->AddItem(&picture);
    } catch (...) {
      KillPicture(picture);
      throw;
    }
  }
  LArray* Get() const { return mPictures.get(); }
  // After Release the destructor finds null and disposes of nothing; the caller then owns the
  // array and every picture in it.
  LArray* Release() { return mPictures.release(); }

 private:
  std::unique_ptr<LArray> mPictures;
};

// Frames the GIF file holds, appended to frames; the progress shows "Reading file <n> of <count>".
void ReadGIFFileFrames(const HFSFlavor& record, u32 n, u32 count, QvList& frames) {
  QvFileLocator locator;
  locator.Set(record.fileSpec, kAnyType, kAnyType, 0);
  QvGIFFile file;
  file.SetLocation(locator.GetLocation());
  QvGIFFrame* frame = nullptr;
  try {
    file.Open(QvFile::kRead, 1, 0);
    const std::string text = "Reading file " + std::to_string(n) + " of " + std::to_string(count);
    const u32 frameCount = file.GetNumberOfFrames();
    // The progress scale holds at most 65535: a file of 70000 frames shows 65535 as its end, and
    // every update past that frame stays at 65535.
    QvProgress::Restart(u16(std::min<u32>(frameCount, 0xFFFF)), text.c_str());
    for (u32 i = 0; i < frameCount; ++i) {
      frame = KLReadGIFFrame(file);
      frames.Append(frame);
      // Nulled once the list holds the frame, so the handler deletes only a frame that was read
      // but never appended.
      frame = nullptr;
      // Reading files cannot be cancelled: the answer is not asked.
      QvProgress::Update(u16(std::min<u32>(i + 1, 0xFFFF)));
    }
    file.Close();
  } catch (const QvErrorCode& error) {
    delete frame;
    QvCloseQuietly(file);
    // The file is closed first and the original error is raised again, so no error from closing
    // replaces it.
    throw QvErrorCode(error);
  }
}

}  // namespace

// A nonzero allSelected drags the animation's selection; zero drags the current frame alone.
CKLDragTask::CKLDragTask(const EventRecord& event, u8 allSelected, CGIFDoc* doc)
    : LDragTask(event), mAllSelected(allSelected), mDocument(doc) {}

// ---- the drag source

void CKLDragTask::AddFlavors(DragRef drag) {
  QV_THROW_IF_NULL(mDocument, kQvErrInternal);
  QvAnimation* animation = mDocument->GetAnimPtr();
  if (mAllSelected == 0) {
    // A single item, numbered 0, carries the current frame.
    AddFrameItem(drag, 0, mDocument->GetCurrentFrame());
    return;
  }
  DragItemRef item = 0;
  u32 index = 0;
  QvImage* frame = nullptr;
  // The previous index goes in and the next one comes out in the same variable; items are numbered
  // 0, 1, 2… in selection order.
  for (bool found = animation->GetFirstSelectedFrame(index, &frame); found;
       found = animation->GetNextSelectedFrame(index, index, &frame)) {
    AddFrameItem(drag, item++, index);
  }
}

void CKLDragTask::AddFrameItem(DragRef drag, DragItemRef item, u32 frameIndex) {
  QvAnimation* animation = mDocument->GetAnimPtr();
  if (frameIndex >= animation->GetCount()) QV_THROW(kQvErrParam);
  // Only the document's serial and the index travel in the record; the receiver looks the document
  // up by its serial. Sender-only keeps the record from other applications.
  const KLDragRecord record{mDocument->GetSerial(), frameIndex};
  const OSErr err =
      AddDragItemFlavor(drag, item, kFrameFlavor, &record, sizeof record, flavorSenderOnly | flavorNotSaved);
  ThrowIfDragError(err);
  AddPICTFlavorToItem(drag, item, animation->GetFrame(frameIndex));
}

void CKLDragTask::AddPICTFlavorToItem(DragRef drag, DragItemRef item, QvImage* frame) {
  PicHandle picture = nullptr;
  try {
    // The picture's bytes are copied into the drag, so the picture is disposed of before the error
    // check and never leaks. The handle stays locked while *bytes is read.
    picture = VMakePicFromImage(frame);
  } catch (const QvErrorCode& error) {
    // Only the picture's own limits leave the frame without one.
    if (error.GetErrorCode() != kQvErrParam) throw QvErrorCode(error);
    return;
  }
  const Handle bytes = reinterpret_cast<Handle>(picture);
  HLock(bytes);
  const OSErr err = AddDragItemFlavor(drag, item, kPictureFlavor, *bytes, GetHandleSize(bytes), 0);
  HUnlock(bytes);
  KillPicture(picture);
  ThrowIfDragError(err);
}

void CKLDragTask::MakeDragRegion(DragRef, RgnHandle) {
  if (mAllSelected != 0) {
    GetSelectedDragRegion();
  } else {
    GetFrameViewDragRegion();
  }
}

namespace {

// A rectangle of a view's image (32-bit) in global coordinates, kept within 16 bits.
Rect ImageRectToGlobal(LView& view, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
  // Adding the image location turns image coordinates into port coordinates. The clamp keeps a row
  // far down a long list from wrapping in 16 bits.
  SPoint32 location;
  view.GetImageLocation(location);
  const auto clamp = [](SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32767, 32767)); };
  Point topLeft{clamp(SInt64(location.v) + top), clamp(SInt64(location.h) + left)};
  Point botRight{clamp(SInt64(location.v) + bottom), clamp(SInt64(location.h) + right)};
  view.PortToGlobalPoint(topLeft);
  view.PortToGlobalPoint(botRight);
  return Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
}

}  // namespace

void CKLDragTask::GetSelectedDragRegion() {
  CFramesWindow* window = CKinoloopApp::GetFramesWindow();
  CQvFrameList* list = window != nullptr ? window->GetFrameList() : nullptr;
  if (list == nullptr) throw err_NilPointer;
  list->FocusDraw();
  QvAnimation* animation = mDocument->GetAnimPtr();
  DragItemRef item = 0;
  u32 index = 0;
  QvImage* frame = nullptr;
  for (bool found = animation->GetFirstSelectedFrame(index, &frame); found;
       found = animation->GetNextSelectedFrame(index, index, &frame)) {
    // A row's top is its index times kRowStep. The items are numbered in selection order, just as
    // AddFlavors numbers them, so each outline matches its item.
    const SInt32 top = CQvFrameList::kRowStep * SInt32(index);
    AddRectDragItem(item++, ImageRectToGlobal(*list, 0, top, CQvFrameList::kRowWidth, top + CQvFrameList::kRowHeight));
  }
}

void CKLDragTask::GetFrameViewDragRegion() {
  CQvFrameView* canvas = mDocument->GetFrameViewPtr();
  canvas->FocusDraw();
  Rect frame;
  canvas->CalcPortFrameRect(frame);
  Point topLeft{frame.top, frame.left}, botRight{frame.bottom, frame.right};
  canvas->PortToGlobalPoint(topLeft);
  canvas->PortToGlobalPoint(botRight);
  // The whole canvas frame becomes the outline of item 0, the single item that AddFlavors makes
  // for the current frame.
  AddRectDragItem(0, Rect{topLeft.v, topLeft.h, botRight.v, botRight.h});
}

// ---- the receiving side

bool CKLDragTask::ReadFrameRecord(DragRef drag, DragItemRef item, KLDragRecord& record) {
  // The record must be exactly its own size, its document must still be open, and its index must
  // lie inside that document's frames; an error while fetching the animation counts as a refusal.
  Size size = 0;
  if (GetFlavorDataSize(drag, item, kFrameFlavor, &size) != noErr || size != Size(sizeof record)) return false;
  if (GetFlavorData(drag, item, kFrameFlavor, &record, &size, 0) != noErr || size != Size(sizeof record)) return false;
  CGIFDoc* doc = CGIFDoc::FindBySerial(record.docSerial);
  if (doc == nullptr) return false;
  try {
    return record.frameIndex < doc->GetAnimPtr()->GetCount();
  } catch (const QvErrorCode&) {
    return false;
  }
}

// Kinds are tried in the order frame record, picture, GIF file, so an item carrying several
// flavours takes the first one it has.
bool CKLDragTask::ItemIsAcceptable(DragRef drag, DragItemRef item, OSType& kind) {
  kind = 0;
  if (HasFlavor(drag, item, kFrameFlavor)) {
    // A frame record that names no open frame is refused rather than read as another flavour.
    KLDragRecord record{};
    if (!ReadFrameRecord(drag, item, record)) return false;
    kind = kFrameFlavor;
    return true;
  }
  if (HasFlavor(drag, item, kPictureFlavor)) {
    kind = kPictureFlavor;
    return true;
  }
  HFSFlavor file{};
  if (ReadFileRecord(drag, item, file) && IsGIFFile(file)) {
    kind = kFileFlavor;
    return true;
  }
  return false;
}

// A mixed drag, such as a picture together with a GIF file, is refused, as is any error while
// reading. A drag with no items is accepted.
bool CKLDragTask::DragIsAcceptable(DragRef drag) {
  try {
    OSType first = 0;
    bool firstItem = true;
    for (DragItemRef item : DragItems(drag)) {
      OSType kind = 0;
      if (!ItemIsAcceptable(drag, item, kind)) return false;
      if (firstItem) first = kind;
      firstItem = false;
      if (kind != first) return false;
    }
    return true;
  } catch (const QvErrorCode&) {
    return false;
  }
}

// Only the first item is examined; DragIsAcceptable has already required every item to share its
// kind. The result is 0 when there is no first item or when it is refused.
OSType CKLDragTask::GetDragPrefFlavor(DragRef drag) {
  DragItemRef item = 0;
  if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return 0;
  OSType kind = 0;
  return ItemIsAcceptable(drag, item, kind) ? kind : 0;
}

// Every item must be a frame record from one and the same document; otherwise the result is null.
// Indices come back sorted and without duplicates: items naming 5, 2 and 5 give {2, 5}. A drag
// with no items gives null and an empty list.
CGIFDoc* CKLDragTask::GetDraggedFrames(DragRef drag, std::vector<u32>& indices) {
  indices.clear();
  CGIFDoc* doc = nullptr;
  try {
    for (DragItemRef item : DragItems(drag)) {
      KLDragRecord record{};
      if (!ReadFrameRecord(drag, item, record)) return nullptr;
      CGIFDoc* named = CGIFDoc::FindBySerial(record.docSerial);
      if (doc != nullptr && named != doc) return nullptr;
      doc = named;
      indices.push_back(record.frameIndex);
    }
  } catch (const QvErrorCode&) {
    return nullptr;
  }
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return doc;
}

bool CKLDragTask::WantsCopy(DragRef drag) {
  SInt16 now = 0, down = 0, up = 0;
  if (GetDragModifiers(drag, &now, &down, &up) != noErr) return false;
  // Option held down or released during the drag asks for a copy.
  return ((down | up) & optionKey) != 0;
}

void CKLDragTask::DoDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag) {
  if (target == nullptr) return;
  try {
    // An index past the end becomes an append.
    insertIndex = std::min(insertIndex, target->GetAnimPtr()->GetCount());
    switch (GetDragPrefFlavor(drag)) {
      case kFrameFlavor: DoNativeDragReceive(target, insertIndex, drag); break;
      case kPictureFlavor: DoPICTDragReceive(target, insertIndex, drag); break;
      case kFileFlavor: DoHFSDragReceive(target, insertIndex, drag); break;
      default: break;
    }
  } catch (const QvErrorCode&) {
    // A picture drop's failure ends it without a message; the others have reported theirs.
  }
}

void CKLDragTask::DoNativeDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag) {
  const StDesktopDeactivated inactive;
  try {
    KLFrameList frames = KLNewFrameList();
    for (DragItemRef item : DragItems(drag)) {
      KLDragRecord record{};
      // The frames may have gone since the drag was accepted.
      if (!ReadFrameRecord(drag, item, record)) QV_THROW(kQvErrParam);
      CGIFDoc* source = CGIFDoc::FindBySerial(record.docSerial);
      // The source document keeps its frames; the drop inserts a duplicate of each one.
      KLAppendDuplicate(*frames, source->GetAnimPtr()->GetFrame(record.frameIndex));
    }
    InsertDroppedFrames(target, insertIndex, std::move(frames));
  } catch (const QvErrorCode& error) {
    // Both kinds of error are reported here, so none reaches DoDragReceive from this path.
    QvHandleError(error);
  } catch (ExceptionCode code) {
    QvHandlePPError(static_cast<i32>(code));
  }
}

void CKLDragTask::DoPICTDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag) {
  try {
    DroppedPictures pictures;
    for (DragItemRef item : DragItems(drag)) {
      Size size = 0;
      ThrowIfDragError(GetFlavorDataSize(drag, item, kPictureFlavor, &size));
      // The handle goes to pictures before it is filled, so a failure in GetFlavorData disposes of
      // it as well.
      Handle picture = NewHandle(size);
      QV_THROW_IF_NULL(picture, kQvErrMemory);
      pictures.Add(reinterpret_cast<PicHandle>(picture));
      HLock(picture);
      const OSErr err = GetFlavorData(drag, item, kPictureFlavor, *picture, &size, 0);
      HUnlock(picture);
      ThrowIfDragError(err);
    }
    if (pictures.Get()->GetCount() == 0) return;
    // Allocation comes first: the action takes the array and the pictures only once it exists.
    auto* action = new (std::nothrow) CKLImportPICT(0, 0, insertIndex, pictures.Release(), 1,
                                                    CQvKLAction::kActionStringsID, CKLImportPICT::kDropItem, target);
    KLRunInsertion(*target, action);
  } catch (ExceptionCode code) {
    // A framework exception code becomes a QvErrorCode, which DoDragReceive catches without a
    // message.
    QV_THROW(QvPPExceptionToErrorCode(static_cast<i32>(code)));
  }
}

void CKLDragTask::DoHFSDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag) {
  const StDesktopDeactivated inactive;
  // One progress object spans every file, and Finish is called on the success path and on each
  // failure path.
  QvProgress progress;
  try {
    KLFrameList frames = KLNewFrameList();
    const std::vector<DragItemRef> items = DragItems(drag);
    for (size_t i = 0; i < items.size(); ++i) {
      HFSFlavor record{};
      if (!ReadFileRecord(drag, items[i], record)) QV_THROW(kQvErrParam);
      // Files are numbered from 1 for the progress text: the third of five shows "Reading file 3
      // of 5".
      ReadGIFFileFrames(record, u32(i + 1), u32(items.size()), *frames);
    }
    InsertDroppedFrames(target, insertIndex, std::move(frames));
    QvProgress::Finish();
  } catch (ExceptionCode code) {
    QvProgress::Finish();
    QvHandlePPError(static_cast<i32>(code));
  } catch (const QvErrorCode& error) {
    QvProgress::Finish();
    QvHandleError(error);
  }
}
