#pragma once
// Requantises the selected frames to at most a number of colours. A frame that uses the global
// palette keeps the whole table with its pixels restricted to the chosen entries; a frame with a
// local palette gets a table of only the chosen entries. A global-palette frame that uses no more
// entries than asked is left alone.

#include "application/actions/CKLPaletteModify.h"

class CKLReduceBitDepth : public CKLPaletteModify {
 public:
  static constexpr short kItem = 34;

  // colours: 1 to 256 (21 otherwise).
  CKLReduceBitDepth(u16 colours, short stringListID, short item, CGIFDoc* doc);

  // Saves a copy of the image of every selected frame that the reduction will requantise.
  void SaveGreaterDepthImages();

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

 private:
  bool Requantises(QvGIFFrame& frame) const;

  u16 mColors;
};
