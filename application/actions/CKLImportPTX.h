#pragma once
// Inserts still images read from files of any supported format, one frame per file in the order
// chosen; a GIF file gives its first frame with that frame's place, delay and disposal. Everything
// after reading is the base insertion's.

#include "application/actions/CKLInsertAction.h"

class LArray;

class CKLImportPTX : public CKLInsertAction {
 public:
  // files holds FSSpec records; the action owns it from here on, also when construction fails.
  CKLImportPTX(LArray* files, short strId, short strIndex, CGIFDoc* doc);
  ~CKLImportPTX() override;

  // The undo text of the document's multi-file import.
  static constexpr short kItem = 12;

 protected:
  // A file that cannot be read, or that no reader recognises, ends the import with a report that
  // names the file; the images read before it go with the action.
  bool GetFramesToInsert() override;
  bool GetPaletteOptions(KLPaletteOptions& options) override;
  bool GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) override;

 private:
  LArray* mFiles;
};
