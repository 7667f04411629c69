#pragma once
// A document: a commander (below the application, above its window) with the modified and
// specified flags and the save, close and quit protocol.
//
// Closing (the Close command, or a window's close asking AllowSubRemoval): AttemptClose(true).
// Unmodified, the document closes. Modified, the user is asked (SaveQuestion): Save saves —
// DoSave when the document has a file, else AskSaveAs, whose cancel keeps the document open —
// and closes; Cancel keeps it open; Don't Save closes. Close asks the supercommander
// AllowSubRemoval and, allowed, deletes the document.
//
// Quitting (AttemptQuitSelf, from the application's quit sequence): 'no  ' discards, 'yes '
// saves without asking, 'ask ' asks as closing does, where Cancel refuses the quit. Unless the quit
// is refused the document deletes itself and answers true.
//
// A save that fails is reported by DoSave or DoAESave themselves and leaves the document modified;
// a close or quit that started it stops there, so no unsaved change is lost behind the user's back.
// (DoSave has no result: the document's modified flag tells.)

#include <vector>

#include "platform/framework/LCommander.h"
#include "platform/framework/LModelObject.h"
#include "platform/toolbox/MacFiles.h"

class LDocument : public LCommander, public LModelObject {
 public:
  LDocument();
  explicit LDocument(LCommander* super);
  ~LDocument() override;

  // Every live document, in the order they were made.
  static const std::vector<LDocument*>& GetDocumentList();

  Boolean IsModified() const { return mIsModified; }
  // Stores the flag; a change asks for a menu update.
  virtual void SetModified(Boolean modified);
  Boolean IsSpecified() const { return mIsSpecified; }
  void SetSpecified(Boolean specified) { mIsSpecified = specified; }

  // The document's name (its window's title, for most documents); empty by default.
  virtual void GetDescriptor(Str255 outDescriptor) const;
  virtual Boolean UsesFileSpec(const FSSpec& spec) const;
  // Removing one of the document's windows (its close box) closes the document instead:
  // AttemptClose(true), and the window stays until the document deletes it.
  Boolean AllowSubRemoval(LCommander* sub) override;

  virtual void AttemptClose(Boolean recordIt);
  virtual Boolean AttemptQuitSelf(SInt32 saveOption);
  virtual void DoSave();
  virtual void DoAESave(FSSpec& spec, OSType fileType);
  // Asks where to save (the put-file chooser proposing the descriptor and type '****'); cancel
  // answers false and does nothing else. A file the user chose to replace is deleted first
  // unless the document uses it (its error is thrown as ExceptionCode); then DoAESave; true.
  virtual Boolean AskSaveAs(FSSpec& outSpec, Boolean recordIt);
  virtual void Close();
  // The close Apple event: its save option ('ask ' when absent): 'yes ' saves (DoSave with a
  // file, else AskSaveAs, whose cancel keeps the document), 'no  ' discards, 'ask ' behaves as
  // AttemptClose(false).
  virtual void DoAEClose(const AppleEvent& closeEvent);

  // Recording sends: nothing is recorded on this platform.
  void SendAESaveAs(const FSSpec& spec, OSType fileType, Boolean executeAE);
  void SendAEClose(SInt32 saveOption, const FSSpec& spec, Boolean executeAE);

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

  // The user's answer to the save question.
  enum SaveAnswer : SInt16 {
    answer_Save = 1,
    answer_Cancel = 2,
    answer_DontSave = 3,
  };
  enum SaveQuestionKind : SInt16 {
    question_Closing,
    question_Quitting,
  };
  virtual SaveAnswer AskSaveChanges(SaveQuestionKind kind);

  // The put-file chooser the default AskSaveAs runs: false when cancelled; replacing tells that
  // the user agreed to replace an existing file; it starts in startFolder when one is given. The
  // framework's put-file dialog serves until another is installed; with none (null) saving as is
  // cancelled.
  using SaveFileChooser = Boolean (*)(ConstStr255Param proposedName, OSType fileType, FSSpec& outSpec,
                                      Boolean& outReplacing, const FSSpec* startFolder);
  static void SetSaveFileChooser(SaveFileChooser chooser);

 protected:
  // The first half of AskSaveAs: the chooser proposing `proposedName`, else the descriptor
  // (starting in startFolder when given), and the save-as recorded when recordIt is set. False when
  // cancelled; nothing is deleted or saved.
  Boolean ChooseSaveFile(FSSpec& outSpec, Boolean& outReplacing, Boolean recordIt,
                         const FSSpec* startFolder = nullptr, ConstStr255Param proposedName = nullptr);
  // Saves as the save answer asks; false when the save was cancelled or did not succeed.
  Boolean SaveForClosing(Boolean recordIt);

  Boolean mIsModified = false;
  Boolean mIsSpecified = false;
};
