#pragma once
// Makes a change of the document's background colour undoable, however many steps of the colour
// window's sliders it took: every change is posted as an action carrying the colour and the colour
// window's run number, and the run's first action takes the later ones in (MergeWith), so one undo
// brings back the colour from before the first change. The background shows through every
// transparent pixel, so every thumbnail is drawn again.

#include "application/actions/CQvKLAction.h"

class CBckgndAction : public CQvKLAction {
 public:
  static constexpr short kItem = 18;

  // A change to `colour`, not done; the first run saves the colour before the change, then hands
  // the document the new one. Run 0 is a change of its own that never takes another in.
  CBckgndAction(CGIFDoc* doc, const QvRGBColor& colour, u32 run = 0);

  // The colour window's change to `colour` on the document, in the window's run `run`: extends that
  // run while it is open on this document, else starts a new undo step.
  static void ColorChanged(CGIFDoc* doc, const QvRGBColor& colour, u32 run);

  // Redraws the frame list and its thumbnails for the document's colour.
  void ChangeColor();
  void Redo() override;
  void Finalize() override;
  // Takes in a change of the same run on the same document while the run is open: the document
  // takes next's colour, and undo still brings back the colour from before the run.
  bool MergeWith(LAction& next) override;

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  // Ends the run: the next change is a step of its own.
  void Release() noexcept;
  // Hands the document the colour and redraws the thumbnails.
  void TakeColor(const QvRGBColor& colour);

  QvRGBColor mColour;
  u32 mRun;
  bool mOpen = true;
};
