#pragma once
// Makes a change of the document's background colour undoable, however many steps of the colour
// window's sliders it took: the colour window keeps the action live from the first change on, and
// the later changes fold into it, so one undo brings back the colour from before the first change.
// The background shows through every transparent pixel, so every thumbnail is drawn again.

#include "application/actions/CQvKLAction.h"

class CBackgndWindow;

class CBckgndAction : public CQvKLAction {
 public:
  static constexpr short kItem = 18;

  // Not done; the first run saves the colour before the change.
  explicit CBckgndAction(CGIFDoc* doc);
  ~CBckgndAction() override;

  // The colour window's change to `colour` on the document: starts a new undo step unless the
  // window holds a live one for this document, then hands the colour to the document and redraws the
  // thumbnails.
  static void ColorChanged(CBackgndWindow* window, CGIFDoc* doc, const QvRGBColor& colour);

  // Redraws the frame list and its thumbnails for the document's colour.
  void ChangeColor();
  void Finalize() override;

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  // Ends the run as the colour window's live action.
  void Release() noexcept;
};
