#pragma once
// Inserts a ready list of GIF frames at a given index: frames pasted from the program's clipboard,
// imported from a GIF file, or dragged from another document.

#include <optional>

#include "application/actions/CKLImportFrames.h"
#include "qvcode2/base/QvErrorCode.h"

class CKLPasteFrames : public CKLImportFrames {
 public:
  // The frames (each a QvGIFFrame) move into the action, which owns them from here on, and the list
  // is deleted. When the move fails every frame is deleted and the failure is kept: InsertFrames
  // reports it and inserts nothing. Only a null document raises (27), and the frames are deleted
  // then too.
  CKLPasteFrames(u32 insertIndex, u8 allowColourDialog, u8 allowLogSizeDialog, QvList* frames, short strId,
                 short strIndex, CGIFDoc* doc);

  // The undo texts of the creators: the document's paste, its GIF import and a drop of frames.
  static constexpr short kPasteItem = 20;
  static constexpr short kGIFImportItem = 16;
  static constexpr short kDropItem = 40;

 protected:
  // The frames are in the list already; a failed move raises its error here.
  bool GetFramesToInsert() override;
  // A global palette unless 'pal1' asks for local ones; force when 'pal4' asks and the document has a
  // global palette. With the colour dialog allowed and 'sqdi' set, dialog 11 decides.
  bool GetPaletteOptions(KLPaletteOptions& options) override;
  bool GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) override;
  u32 GetInsertIndex() override { return mInsertAt; }

 private:
  // Why the frames could not be taken over, when they could not.
  std::optional<QvErrorCode> mSetupError;
  u32 mInsertAt;
  u8 mAllowColourDialog;
  u8 mAllowLogSizeDialog;
};
