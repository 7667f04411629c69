#pragma once
// The drag of frames out of the program's views, and the one place that decides which drags the
// frame views take and turns a drop into frames of a document.
//
// A drag from the frame list carries every selected frame, one from a canvas its current frame.
// Each frame is one item (numbered from 0 in frame order) with two flavours: 'KlDr', a
// KLDragRecord that names the frame inside this run of the program, and a 'PICT' picture of the
// frame for other programs. The views take drags whose items are all of one kind: frames of an
// open document, pictures, or GIF files. A drop of frames, pictures or files becomes one undoable
// insertion in the target document.

#include <vector>

#include "platform/framework/LDragTask.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class QvImage;

// The 'KlDr' flavour's data, exactly 8 bytes. The document is named by its serial number, never by
// its address, so a record that outlives its document names nothing.
struct KLDragRecord {
  u32 docSerial;
  u32 frameIndex;
};
static_assert(sizeof(KLDragRecord) == 8, "the frame flavour is 8 bytes");

class CKLDragTask : public LDragTask {
 public:
  static constexpr FlavorType kFrameFlavor = FourCC("KlDr");
  static constexpr FlavorType kPictureFlavor = FourCC("PICT");
  static constexpr FlavorType kFileFlavor = FourCC("hfs ");

  // allSelected: every selected frame of doc (the frame list), else its current frame (a canvas).
  CKLDragTask(const EventRecord& event, u8 allSelected, CGIFDoc* doc);

  // Adds the picture of frame as the item's 'PICT' flavour. A frame too large for a picture gets
  // none: the drag still carries it inside the program.
  void AddPICTFlavorToItem(DragRef drag, DragItemRef item, QvImage* frame);

  // --- The receiving side.
  // Whether the item may drop, and what it is: 'KlDr' for a frame of an open document, 'PICT' for a
  // picture, 'hfs ' for a GIF file (file type 'GIFf', or a name of a letter or more before a
  // lower-case ".gif").
  static bool ItemIsAcceptable(DragRef drag, DragItemRef item, OSType& kind);
  // Every item acceptable and of the first item's kind; a drag without items is.
  static bool DragIsAcceptable(DragRef drag);
  // The first item's kind; 0 when it is not acceptable or the drag has no items.
  static OSType GetDragPrefFlavor(DragRef drag);
  // Inserts what the drag carries into target at insertIndex as one undoable step. Frame and file
  // drops report their own errors; other errors are dropped here.
  static void DoDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag);

  // The item's frame record, when it is exactly 8 bytes and names a frame of an open document.
  static bool ReadFrameRecord(DragRef drag, DragItemRef item, KLDragRecord& record);
  // The document whose frames the drag carries, with their indices in ascending order; null when
  // the drag is not wholly frames of one open document.
  static CGIFDoc* GetDraggedFrames(DragRef drag, std::vector<u32>& indices);
  // Whether the Option key was down when the drag started or when it was let go.
  static bool WantsCopy(DragRef drag);

 protected:
  void AddFlavors(DragRef drag) override;
  void MakeDragRegion(DragRef drag, RgnHandle region) override;

  static void DoNativeDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag);
  static void DoPICTDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag);
  static void DoHFSDragReceive(CGIFDoc* target, u32 insertIndex, DragRef drag);

 private:
  void AddFrameItem(DragRef drag, DragItemRef item, u32 frameIndex);
  void GetSelectedDragRegion();
  void GetFrameViewDragRegion();

  u8 mAllSelected;
  CGIFDoc* mDocument;
};
