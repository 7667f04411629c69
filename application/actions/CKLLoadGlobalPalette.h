#pragma once
// Replaces the global palette by one the user takes from a LUTT file or from a GIF file's colour
// tables. The frames and their images are not touched. SelectPalette asks for the palette before the
// action is posted.

#include "application/actions/CQvKLAction.h"
#include "qvcode2/files/QvFileLocation.h"
#include "qvcode2/image/QvColorTable.h"

class CKLLoadGlobalPalette : public CQvKLAction {
 public:
  static constexpr short kItem = 41;

  CKLLoadGlobalPalette(short stringListID, short item, CGIFDoc* doc);

  // Asks for a file and takes its palette: true when one was chosen and copied into the action.
  // Cancelling the chooser or the picker answers false; a chooser failure is reported here and
  // answers false; the errors of reading the file go to the caller.
  bool SelectPalette();
  // The same for a file already chosen.
  bool SelectPaletteFrom(const QvFileLocation& location);

  bool HasChosen() const { return mChosen != 0; }
  const QvColorTable& GetChosenPalette() const { return mPalette; }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  u8 mChosen = 0;
  QvColorTable mPalette;
};
