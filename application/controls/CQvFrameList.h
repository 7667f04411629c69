#pragma once
// The frame list inside the frames window: one row per frame of the shown document (frame i's row
// is its pane i, 211 x 40 at 39 * i, so neighbouring rows share a line), each with a thumbnail and
// a current-frame button. It hears every message the frames window hears: 1030 rebuilds the rows,
// 1022 and 1032 go on to the rows and thumbnails, and a row's 1033 makes its frame current.
//
// Selected rows drag out of the list; frames dropped on it are moved (copied with Option) to the
// boundary between rows that a blinking line marks, and frames of another document, pictures and
// GIF files are inserted there.

#include <vector>

#include "application/controls/CQvImageIconGenerator.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LDragAndDrop.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class CGIFFrameInfo;

class CQvFrameList : public LView, public LListener, public LBroadcaster, public LDragAndDrop {
 public:
  enum : ClassIDT { class_ID = FourCC("FrLs") };
  static constexpr SInt16 kRowWidth = 211;
  static constexpr SInt16 kRowHeight = 40;
  static constexpr SInt32 kRowStep = 39;
  static constexpr SInt32 kImageWidth = 210;
  static constexpr u32 kSenderTag = 0x46724C73;  // 'FrLs'

  explicit CQvFrameList(LStream* stream);
  ~CQvFrameList() override;

  static PaneIDT GetImageIconID(u32 i) { return PaneIDT(i << 8 | 1); }
  static PaneIDT GetImageCurrentPicID(u32 i) { return PaneIDT(i << 8 | 2); }

  // Shows the document's frames (none for null); the current frame is read from the document.
  void SetCurrentDoc(CGIFDoc* doc);
  CGIFDoc* GetCurrentDoc() const { return mDocument; }
  // Deletes every row and makes the rows of the document's frames, then draws the list.
  void UpdateFrameInfolist();
  void AddFramesToList(u32 count);

  void ListenToMessage(MessageT message, void* ioParam) override;

  // Asks for frame i's thumbnail to be rendered again; an index the rows or the animation do not
  // have is ignored.
  virtual void RegenIcon(UInt32 frameIndex);
  CQvImageIconGenerator* GetIconGenerator() { return &mGenerator; }

  // Rows, in frame order; row i's frame index is i.
  u32 CountSubPanes() const { return u32(GetSubPanes().size()); }
  CGIFFrameInfo* GetRow(u32 i) const;

  // The boundary between rows nearest the mouse (0 … frame count) and its place in the image; with
  // a drag, nearest the drag's mouse.
  u32 GetDropInsertPoint(DragRef drag = nullptr);
  SInt32 GetDropInsertVert() const { return kRowStep * SInt32(mDropIndex); }
  // The boundary nearest an image position.
  u32 DropIndexAt(SInt32 imageV) const;

  void Click(SMouseDownEvent& event) override;

  // --- Drops
  Boolean DragIsAcceptable(DragRef drag) override;
  void EnterDropArea(DragRef drag, Boolean dragHasLeftSender) override;
  void LeaveDropArea(DragRef drag) override;
  void InsideDropArea(DragRef drag) override;
  void DoDragReceive(DragRef drag) override;
  // Blinks the drop line: drawn again (which toggles it) once 20 ticks have passed since the last.
  virtual void SpendTime();
  // Draws the drop line at the drop index in XOR, so a second call erases it.
  void DrawDropInsertPoint();
  bool DropLineShown() const { return mLineShown != 0; }
  u32 GetDropIndex() const { return mDropIndex; }

 protected:
  void DrawSelf() override;
  void DrawGrayBackground();

 private:
  // The row of a frame, or null when the list has none for it.
  CGIFFrameInfo* RowOf(u32 frameIndex) const;
  u32 FrameCount() const;
  // Moves (or copies) the dragged frames of the list's own document to the drop index.
  void ReceiveOwnFrames(DragRef drag, const std::vector<u32>& frames);

  u32 mDropIndex = 0;
  u8 mLineShown = 0;
  u32 mLastBlink = 0;
  CGIFDoc* mDocument = nullptr;
  u32 mCurrentFrame = 0;
  CQvImageIconGenerator mGenerator;
};
