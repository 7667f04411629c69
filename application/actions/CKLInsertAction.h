#pragma once
// The undoable insertion of new frames into a document. A subclass says where the images come from
// (GetFramesToInsert); the base turns them into GIF frames with palettes of at most 256 colours, a
// palette per frame or one shared global palette, grows the logical screen when the new frames do
// not fit, inserts them at the insertion point and selects them.
//
// Creators construct the action, call InsertFrames once and post the action only when ShouldPost
// answers true; otherwise they delete it. InsertFrames reports its own errors, and a cancelled or
// failed insertion leaves the document as it was, so no undo step remains.
//
// The palette step lives in CKLInsertActionPalettes.cpp.

#include <functional>
#include <memory>
#include <vector>

#include "application/actions/CQvKLAction.h"
#include "application/document/KLPaletteOptions.h"
#include "application/document/QvKLFrameAlign.h"
#include "qvcode2/base/QvList.h"
#include "qvcode2/base/QvTypes.h"

class QvColorTable;
class QvGIFFrame;
class QvImage;
class QvIndexedImage;

class CKLInsertAction : public CQvKLAction {
 public:
  // strId and strIndex name the undo text. The action counts as done when posted: the insertion
  // itself happens in InsertFrames. A null document raises 27.
  CKLInsertAction(short strId, short strIndex, CGIFDoc* doc);
  ~CKLInsertAction() override;

  // The whole insertion, inside the current event. Never throws a QvErrorCode or a framework code:
  // both are reported (a cancel quietly) and the document is put back.
  virtual void InsertFrames();
  // Whether the frames were fetched, prepared and inserted without cancel or error.
  u8 ShouldPost() const { return mPosted; }

  u32 GetInsertedIndex() const { return mInsertIndex; }
  u32 GetInsertedCount() const { return mInsertedCount; }

 protected:
  void RedoSelf() override;
  void UndoSelf() override;

  // Fills the insert list; false cancels. The list is empty when it is called.
  virtual bool GetFramesToInsert() = 0;
  // BeginPrepare, HandlePalettes, HandleLogSize and FinishPrepare, stopping at the first false.
  virtual bool PrepareForInsert();
  // Exactly the inserted frames are selected afterwards.
  virtual void SelectInsertedFrames();
  // Puts the document back after a cancel or failure of InsertFrames.
  virtual void RestoreDocState();
  // Greyscale and 1-bit images become indexed; an empty image raises 28, anything else that cannot
  // become a frame 37.
  virtual bool BeginPrepare();
  // Indexed images become GIF frames; then JustifyFormatInfo.
  virtual bool FinishPrepare();
  virtual bool HandlePalettes();
  virtual bool HandleLogSize();

  // --- The palette step.
  virtual bool NeedToModifyPalettes(u8& need);
  // From the preferences, or from the colour-reduction options dialog; false when cancelled, and
  // when the saved palette the preferences choose for palettes per frame is gone (an alert names
  // it). options.table receives a saved palette (the caller deletes it) or null.
  virtual bool GetPaletteOptions(KLPaletteOptions& options);
  // Each handler reads the options its reduction needs and leaves the others alone.
  virtual void ModifyPalettes(const KLPaletteOptions& options);
  virtual void HandleLocalQuant(const KLPaletteOptions& options);
  virtual void HandleCustomLocalQuant(const KLPaletteOptions& options);
  virtual void HandleFixedLocalQuant(const KLPaletteOptions& options);
  // The options with which HandleFixedLocalQuant maps every new image, those that already have a
  // palette too, onto a whole table (the global palette) with at most colours of its entries.
  static KLPaletteOptions OntoTable(const KLPaletteOptions& options, QvColorTable* table, u16 colours);
  virtual void HandleGlobalQuant(const KLPaletteOptions& options);
  virtual void HandleAdjustGlobalQuant(const KLPaletteOptions& options);
  virtual void HandleForceGlobalQuant(const KLPaletteOptions& options);

  // --- The logical screen.
  // width and height become the largest right and bottom edges of the new images (an image without
  // a GIF record sits at 0, 0); need is 1 when either lies beyond the logical screen.
  virtual bool NeedChangeLogSize(u8& need, u32& width, u32& height);
  virtual bool GetLogSizeOptions(u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth, u32& newHeight);
  virtual bool ChangeLogSize(QvKLFrameAlign align, u32 width, u32 height);

  // The animation's insertion point.
  virtual u32 GetInsertIndex();
  // Each new frame's record follows the palette choice: its own local table, or the global one.
  virtual void JustifyFormatInfo();

  void InsertPreppedFrames(u32 index, u32& count);
  // Copies of the existing frames on the global palette, taken before an adjustment changes them.
  void SaveGlobalFrames();
  // Swaps those copies with the frames in the animation, and the global record with its saved one;
  // calling it again swaps back.
  void RestoreGlobalFrames();
  void KillInsertedFrames(u32 index, u32 count);
  // The inserted frames go back into the insert list, in order.
  void RecutInsertedFrames();
  void IndexedToFrames();
  void DeleteInsertList();

  // The base's options, with the colour-reduction dialog only when mayAsk is true and 'sqdi' asks
  // for it; otherwise from the preferences alone.
  bool PaletteOptionsFromPreferences(bool mayAsk, KLPaletteOptions& options);
  // The which and method that 'pal1' and 'pal4' choose: a global palette unless local ones are asked
  // for, forced onto the document's global palette when that is asked for and there is one,
  // adjusted otherwise.
  void PaletteChoiceFromPreferences(KLPaletteOptions& options);
  // The base's logical-size options, with the size dialog only when mayAsk is true and 'sldi' asks
  // for it.
  bool LogSizeOptionsFromPreferences(bool mayAsk, u32& width, u32& height, QvKLFrameAlign& align, u32& newWidth,
                                     u32& newHeight);

  QvList& InsertList() { return mInsertList; }
  // Appends an image the action then owns; deleted when appending fails.
  void AppendToInsertList(QvImage* image);
  // The item in place of the old one, which is deleted.
  static void ReplaceItem(QvElement* element, QvImage* replacement);
  // The frame takes the new image (deleted when refused) with a copy of the old image's record; the
  // old image is deleted.
  static void ReplaceFrameImage(QvGIFFrame& frame, QvIndexedImage* made);
  // A new global palette of the existing frames on the global palette and the new items (all of
  // them, or only GIF frames without a local table): those frames are remapped onto it, the new
  // items reduced by reduceNewItems, and the global record takes it.
  void AdjustGlobalPalette(u8 dither, short amount, bool everyNewItem, const char* requantizing,
                           const std::function<void(QvColorTable*)>& reduceNewItems);
  // Reports progress step value of the current run; a cancel raises the quiet code 0.
  static void Step(u32 value);
  // Clamps a progress total to what a run can count.
  static u16 ProgressTotal(u32 total);

  QvKLWhichColorTable mWhichColorTable = kKLLocalColorTables;

 private:
  struct SavedGlobalFrame {
    std::unique_ptr<QvImage> copy;
    u32 index;
  };

  // Raises 28 when any frame about to go in has no pixels.
  void RefuseEmptyFrames() const;
  // Takes the frames inserted at index back into the front of the insert list, in their order.
  void TakeBackInsertedFrames(u32 index, u32 count);
  // The size and palette steps of a first run or a redo, swapped back.
  void UndoPreparation();

  QvList mInsertList;  // of QvImage*
  u8 mPosted = 0;
  u32 mInsertIndex = 0;
  u32 mInsertedCount = 0;
  std::vector<SavedGlobalFrame> mSavedGlobalFrames;
  u8 mGlobalFramesSaved = 0;
  u8 mLogSizeChanged = 0;
};
