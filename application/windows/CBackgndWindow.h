#pragma once
// The floating background-colour window: the current document's background colour, edited with
// three sliders or picked from a popup of white, black and the colours the user saved under a name.
// Every change in a row, until another document is shown or the step is undone, is one undo step.

#include <string>

#include "application/document/KLDocObserver.h"
#include "application/windows/KLColorPanes.h"
#include "application/windows/KLFloatingWindow.h"
#include "application/windows/KLSavedColors.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class CGIFDoc;
class CStdPopupMenu;

class CBackgndWindow : public KLFloatingWindow, public LListener, public KLDocObserver {
 public:
  enum : ClassIDT { class_ID = FourCC("CbgW") };
  enum : PaneIDT { pane_Popup = 50 };
  enum : MessageT { msg_PopupChoice = 6009 };
  // Popup items of the view resource; saved colours follow.
  enum : SInt32 { item_Save = 1, item_Remove = 2, item_White = 4, item_Black = 5, item_FirstSaved = 7 };
  static constexpr ResIDT kNameDialogID = 14;
  static constexpr ResIDT kRemoveDialogID = 15;
  static constexpr PaneIDT kDialogTextID = 3;

  explicit CBackgndWindow(LStream* stream);
  ~CBackgndWindow() override;

  // The command sent to the current document with the new colour when the user changes it.
  void SetUpdateCmd(CommandT command) { mUpdateCommand = command; }
  CommandT GetUpdateCmd() const { return mUpdateCommand; }
  // Rebuilds the saved-colours part of the popup.
  void BuildPopupMenu();
  // Shows on the popup the item for the colour ("Custom" on the save item for a colour with no name),
  // and which of save and remove apply to it.
  void ResolveToColorList(const QvRGBColor& colour);

  const QvRGBColor& GetCurrentColor() const { return mColour; }
  const KLSavedColors& GetSavedColors() const { return mSaved; }

  // The number of the run of colour changes that a change on `doc` belongs to: the changes of one
  // run are one undo step. Showing a document, or a change on another document than the last one,
  // starts a new run.
  u32 ColourRun(const CGIFDoc& doc);

  void ListenToMessage(MessageT message, void* ioParam) override;
  // Shows the colour of the document the floating windows show; other documents' are not its own.
  void BackgroundChanged(CGIFDoc& doc) override;
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

 protected:
  void FinishCreateSelf() override;

 private:
  CStdPopupMenu& Popup();
  void ShowColor(const QvRGBColor& colour);
  void Enable(bool enable);
  void SliderMoved(int channel, const QvRGBColor* colour);
  void PopupChosen(SInt32 item);
  // Posts the change as an undo step, or folds it into the pending one, and tells the document.
  void ChangeDocumentColor();
  // Ends the run of colour changes: the next change is a step of its own.
  void NewColourRun();
  void SaveColor();
  void RemoveColor();
  void StoreSavedColors();

  // Never 0, which stands for a change outside every run.
  u32 mColourRun = 1;
  // The serial of the document the run's changes went to; 0 for none yet.
  u32 mRunDocument = 0;
  KLSavedColors mSaved;
  QvRGBColor mColour{0, 0, 0};
  KLColorPanes mPanes;
  CommandT mUpdateCommand = 0;
};
