#pragma once
// The base of every undoable edit of a document. The first run of an action saves what it is about
// to change and then changes the document; from then on undo and redo exchange the saved state with
// the live state, so one set of swap routines serves both directions and nothing is copied again.
//
// What the action saved is a list of records {frame index, object}. The object is one of a few
// typed owners (a whole frame, a frame's indexed image, its mask or its format record), so it
// belongs to the action and goes with the record whatever its kind; a record holds nothing while the
// animation holds its frame, or when only the index matters. The global record the action saved is
// owned the same way.
//
// After every run, undo and redo the document is marked modified and the update flags, fixed per
// class, say what changed; the document tells its observers (HandleUpdate, KLDocObserver.h), and
// the action knows nothing of the windows that show it.
//
// Failures are QvErrorCode: 27 for a missing document, animation, frame, record or saved object, 2
// when a copy cannot be made. A first run that fails leaves the document as it was and the action
// holding nothing, so running it again starts afresh.

#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "application/app/KLMessages.h"
#include "platform/framework/LAction.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"
// The kinds a save record owns are complete wherever a record is made or freed.
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/image/QvImgFmtFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

class CGIFDoc;
class QvAnimation;
class QvGIFFrame;
class QvGIFFrameInfo;
class QvImgFmtGlobalInfo;

class CQvKLAction : public LAction {
 public:
  // The undo texts of every action: item n of this list while it can be redone, of the next while
  // it can be undone.
  static constexpr ResIDT kActionStringsID = 5000;
  // The sender tag of the current-frame message sent to the palette window.
  static constexpr u32 kSenderTag = 0x4B4C4163;  // 'KLAc'

  // What a save record holds: nothing, a whole frame (as the animation holds its frames), a frame's
  // indexed image, its mask or its format record.
  using SavedObject = std::variant<std::monostate, std::unique_ptr<QvImage>, std::unique_ptr<QvIndexedImage>,
                                   std::unique_ptr<QvBitmapImage>, std::unique_ptr<QvImgFmtFrameInfo>>;

  // Which thumbnails of the frames window are rendered again.
  enum class Thumbnails : u8 {
    kNone,
    kAll,
    kSaved,  // those of the frames named in the save list
  };

  // What changed with each run, undo and redo, as the document's observers are told.
  struct UpdateFlags {
    bool docWindow = false;     // redraw the document window
    bool framesWindow = false;  // refresh the frames window, redraw it at the end
    bool background = false;    // send the background colour to its window
    bool palette = false;       // send the current frame to the palette window and redraw it
    bool frameCount = false;    // the number of frames changed: the frame rows are rebuilt
    bool globalSize = false;    // the logical screen size changed: the header band is redrawn
    Thumbnails thumbnails = Thumbnails::kNone;
  };

  // done = (alreadyDone != 0); the first run is still to come unless alreadyDone is 1. A null
  // document raises 27.
  CQvKLAction(short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);
  ~CQvKLAction() override;

  void Redo() override;
  void Undo() override;

  bool IsVirgin() const { return mFirstRun != 0; }
  CGIFDoc* GetDocument() const { return mDocument; }
  // The document's animation; 27 when missing.
  virtual QvAnimation* GetAnimPtr();
  const UpdateFlags& GetUpdateFlags() const { return mUpdate; }
  UpdateFlags& GetUpdateFlags() { return mUpdate; }

  // Tells the document's observers what the update flags say changed, in the order
  // KLDocObserver.h gives.
  void HandleUpdate();

  // --- Saving. Each single save appends {i, copy}; each selection save walks the selected frames in
  // rising order and frees the whole save list when one copy fails. A missing frame or part raises
  // 27, a copy that cannot be made 2 (27 for a format record).
  void SaveFrameAtIndex(u32 i);
  void SaveImageAtIndex(u32 i);
  void SaveMaskAtIndex(u32 i);
  void SaveFrameInfoAtIndex(u32 i);
  void SaveSelectedFrames();
  void SaveSelectedImages();
  void SaveSelectedMasks();
  void SaveSelectedFrameInfo();
  void SaveAllFrameInfo();
  // Takes the selected frames themselves out of the animation into the save list. A failure puts
  // every frame back where it was, selected, and leaves the list empty.
  void CutSelectedFrames();

  // --- Swapping, first record to last; a record that holds nothing or another kind raises 27. A swap
  // that fails part-way swaps back what it had swapped.
  void RestoreFrames();
  void RestoreImages();
  void RestoreMasks();
  void RestoreFrameInfo();
  // Puts the records' frames back at their indices, unselected; the records keep only the indices.
  void RestoreCutFrames();
  // Cuts the frames at the records' indices again, last first; 27 for an empty list.
  void RecutFrames();

  // --- Global state.
  // 27 when the animation has no global record.
  void SaveGlobalInfo();
  // 27 when nothing was saved.
  void RestoreGlobalInfo();
  void FreeGlobalInfo();
  void SaveBackgroundColor();
  void RestoreBackgroundColor();
  void SaveGlobalSize();
  void RestoreGlobalSize();

  // --- The save list. Positions are 0-based; a missing record raises 27.
  // Appends {index, object}; the record owns the object, which is freed when appending fails (2).
  void AppendListItem(u32 index, SavedObject object = {});
  // The T the record holds, null when it holds nothing or another kind.
  template <class T>
  T* GetSaved(u32 position) const {
    const auto* owner = std::get_if<std::unique_ptr<T>>(&Record(position).object);
    return owner != nullptr ? owner->get() : nullptr;
  }
  u32 GetListItemDocIndex(u32 position) const { return Record(position).index; }
  u32 GetSaveCount() const { return u32(mSaveList.size()); }
  // Frees the records and the objects they hold.
  void FreeSaveList();

 protected:
  void SetUpdateFlags(const UpdateFlags& flags) { mUpdate = flags; }
  void SetListItemDocIndex(u32 position, u32 index) { Record(position).index = index; }
  // Calls visit with the index of every selected frame, in rising order.
  void ForEachSelectedFrame(const std::function<void(u32)>& visit);
  // Calls save with the index of every selected frame, in rising order; when one fails the whole
  // save list is freed.
  void SaveSelected(const std::function<void(u32)>& save);
  // The frame at index as a GIF frame; 27 when missing or of another class.
  QvGIFFrame* GetGIFFrame(u32 index);
  // The frame's GIF record; 27 when it has none.
  static QvGIFFrameInfo& GetGIFRecord(QvGIFFrame& frame);
  // RedoSelf of an action that changes the GIF record of every selected frame in place: the first
  // run saves the records and changes them, all or none (a failure swaps the saved ones back); later
  // runs swap. UndoSelf is RestoreFrameInfo.
  void ChangeSelectedFrameInfo(const std::function<void(QvGIFFrameInfo&)>& change);
  // The same for a change that depends on the frame as well, such as its size.
  void ChangeSelectedFrameRecords(const std::function<void(QvImage*, QvGIFFrameInfo&)>& change);
  // Gives owner's object to swap, which takes it and answers what it held before, or throws having
  // taken nothing; owner then holds what came back.
  template <class T, class Swap>
  static void SwapOwned(std::unique_ptr<T>& owner, Swap swap) {
    T* previous = swap(owner.get());
    (void)owner.release();
    owner.reset(previous);
  }

 private:
  struct SaveRecord {
    u32 index;
    SavedObject object;
  };

  const SaveRecord& Record(u32 position) const;
  SaveRecord& Record(u32 position);
  // Swaps the T of every record, first to last, through exchange(frame index, object) -> previous
  // object (as SwapOwned's swap); on failure swaps back what it had swapped.
  template <class T, class Exchange>
  void SwapRecords(Exchange exchange);
  void DiscardFirstRun();

  u8 mFirstRun;
  // Until a class sets its own, everything is refreshed.
  UpdateFlags mUpdate{.docWindow = true,
                      .framesWindow = true,
                      .background = true,
                      .palette = true,
                      .frameCount = true,
                      .globalSize = true,
                      .thumbnails = Thumbnails::kAll};
  std::unique_ptr<QvImgFmtGlobalInfo> mSavedGlobalInfo;
  QvRGBColor mSavedBackground{};
  u32 mSavedWidth = 0;
  u32 mSavedHeight = 0;
  std::vector<SaveRecord> mSaveList;
  CGIFDoc* mDocument;
};
