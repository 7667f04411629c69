#pragma once
// One colour-table entry changed from the palette window. Every slider movement is posted as an
// action of its own carrying the window's run number, and the run's first action takes the later
// ones in (MergeWith, ChangeColor), so a drag, or several drags of the entry, is one undo step.
//
// The action remembers the frame it was made for: run, undo and redo write that frame's table, its
// local table when it has one, else the global table and the table of every frame that has no local
// table of its own. The action refreshes the windows itself; its update flags are all clear.

#include "application/actions/CQvKLAction.h"

class QvColorTable;

class CPaletteAction : public CQvKLAction {
 public:
  static constexpr short kItem = 8;

  // An edit of entry `entry` of frame `frame`'s table, the frame the palette window shows (which
  // need not be the document's current frame, after a paused playback for one). The old colour is
  // the entry's colour in that table now. An entry outside that table raises 21; a frame outside
  // the document 27. Run 0 is an edit of its own that never takes another in.
  CPaletteAction(CGIFDoc* doc, u32 frame, u32 entry, const QvRGBColor& colour, u32 run = 0);

  // The new colour becomes `colour` and is written at once.
  void ChangeColor(const QvRGBColor& colour);
  void Finalize() override;
  // Takes in an edit of the same run, document, frame and entry while the run is open: next's
  // colour is written (ChangeColor), and undo still brings back the colour from before the run.
  bool MergeWith(LAction& next) override;

  u32 GetEntry() const { return mEntry; }
  u32 GetFrameIndex() const { return mFrame; }
  QvRGBColor GetOldColor() const { return mOldColor; }
  QvRGBColor GetNewColor() const { return mNewColor; }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  // Writes c into the tables (see above), then refreshes the palette grid, thumbnails and canvas.
  void Apply(const QvRGBColor& c);
  // Ends the run: the next slider movement is a step of its own.
  void Release() noexcept;

  u32 mEntry;
  u32 mFrame;
  QvRGBColor mOldColor{};
  QvRGBColor mNewColor;
  u32 mRun;
  bool mOpen = true;
};
