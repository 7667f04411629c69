#pragma once
// Inserts QuickDraw pictures as frames: those on the scrap when the user pastes, and those dropped on
// a document. Each picture is drawn into an offscreen of its frame's size and becomes an RGB image;
// the rest is the base insertion's.

#include "application/actions/CKLInsertAction.h"

class LArray;

class CKLImportPICT : public CKLInsertAction {
 public:
  // pictures holds PicHandle items; the action owns the array, and with disposePictures the handles
  // too, from here on, whether it runs, fails or never runs. A document without an animation raises
  // 27 (the pictures are released then as well).
  CKLImportPICT(u8 allowColourDialog, u8 allowLogSizeDialog, u32 insertIndex, LArray* pictures, u8 disposePictures,
                short strId, short strIndex, CGIFDoc* doc);
  ~CKLImportPICT() override;

  static constexpr short kPasteItem = 20;
  static constexpr short kDropItem = 40;

 protected:
  bool GetFramesToInsert() override;
  // Without the colour dialog allowed the options come from the preferences alone, whatever 'sqdi'
  // says.
  bool GetPaletteOptions(KLPaletteOptions& options) override;
  bool GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight) override;
  u32 GetInsertIndex() override { return mInsertAt; }

  // Disposes of the handles still held (when the action disposes of them) and deletes the array.
  void FreeImages();

 private:
  static void ReleasePictures(LArray* pictures, u8 dispose);

  u8 mAllowColourDialog;
  u8 mAllowLogSizeDialog;
  u32 mInsertAt;
  LArray* mPictures;
  u8 mDisposePictures;
};
