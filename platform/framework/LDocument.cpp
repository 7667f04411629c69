/*
 * Keeps a list of live documents and runs the close, quit and save flows: AttemptClose and
 * AttemptQuitSelf ask about unsaved changes, SaveForClosing saves or asks for a file, and Close
 * asks the supercommander before deleting the document. The save dialog goes through a replaceable
 * chooser function, Navigation Services by default. DoSave, DoAESave and the Apple event senders
 * do nothing here, so a subclass supplies real saving.
 */
#include "platform/framework/LDocument.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "platform/framework/LWindow.h"
#include "platform/framework/SaveQuestion.h"
#include "platform/framework/UNavServicesDialogs.h"
#include "platform/toolbox/MacErrors.h"

namespace {

std::vector<LDocument*>& Documents() {
  // A function-local static is built on first use, whatever order globals are initialised in.
  static std::vector<LDocument*> documents;
  return documents;
}

LDocument::SaveFileChooser& Chooser() {
  static LDocument::SaveFileChooser chooser = &UNavServicesDialogs::AskSaveFileForDocument;
  return chooser;
}

}  // namespace

LDocument::LDocument() { Documents().push_back(this); }

LDocument::LDocument(LCommander* super) : LCommander(super) { Documents().push_back(this); }

LDocument::~LDocument() {
  auto& documents = Documents();
  documents.erase(std::remove(documents.begin(), documents.end(), this), documents.end());
}

const std::vector<LDocument*>& LDocument::GetDocumentList() { return Documents(); }

void LDocument::SetModified(Boolean modified) {
  // Compared as true or false: SetModified(2) on a modified document changes nothing.
  if (Boolean(modified != 0) == mIsModified) return;
  mIsModified = modified != 0;
  SetUpdateCommandStatus(true);
}

void LDocument::GetDescriptor(Str255 outDescriptor) const { outDescriptor[0] = 0; }

Boolean LDocument::UsesFileSpec(const FSSpec&) const { return false; }

Boolean LDocument::AllowSubRemoval(LCommander* sub) {
  if (!dynamic_cast<LWindow*>(sub)) return true;
  // Closing one of the document's windows closes the whole document instead, so the window's own
  // removal is refused.
  AttemptClose(true);
  return false;
}

void LDocument::SetSaveFileChooser(SaveFileChooser chooser) { Chooser() = chooser; }

LDocument::SaveAnswer LDocument::AskSaveChanges(SaveQuestionKind kind) {
  Str255 name;
  GetDescriptor(name);
  return SaveAnswer(AskSaveQuestion(kind == question_Quitting, name));
}

Boolean LDocument::SaveForClosing(Boolean recordIt) {
  if (IsSpecified()) {
    DoSave();
  } else {
    FSSpec spec;
    if (!AskSaveAs(spec, recordIt)) return false;
  }
  // A failed save reports itself and leaves the document modified: what is not saved stays open.
  return !IsModified();
}

void LDocument::AttemptClose(Boolean recordIt) {
  // Answering Don't Save, or having nothing to save, closes with the "no" option.
  SInt32 option = kAENo;
  if (IsModified()) {
    switch (AskSaveChanges(question_Closing)) {
      case answer_Save:
        // A cancelled or failed save keeps the document open.
        if (!SaveForClosing(false)) return;
        option = kAEYes;
        break;
      case answer_Cancel: return;
      default: break;
    }
  }
  if (recordIt) {
    FSSpec none{};
    SendAEClose(option, none, false);
  }
  Close();
}

Boolean LDocument::AttemptQuitSelf(SInt32 saveOption) {
  if (IsModified()) {
    // kAEYes saves without asking and kAENo discards; only kAEAsk shows the question.
    Boolean save = saveOption == SInt32(kAEYes);
    if (saveOption == SInt32(kAEAsk)) {
      switch (AskSaveChanges(question_Quitting)) {
        case answer_Save: save = true; break;
        case answer_Cancel: return false;
        default: break;
      }
    }
    if (save && !SaveForClosing(false)) return false;
  }
  // The document is gone after a true answer, and the caller must not touch it.
  delete this;
  return true;
}

void LDocument::DoSave() {}

void LDocument::DoAESave(FSSpec&, OSType) {}

Boolean LDocument::ChooseSaveFile(FSSpec& outSpec, Boolean& outReplacing, Boolean recordIt,
                                  const FSSpec* startFolder, ConstStr255Param proposedName) {
  SaveFileChooser chooser = Chooser();
  if (!chooser) return false;
  Str255 name;
  if (proposedName != nullptr) {
    // Copies the length byte and that many characters of the Pascal string.
    std::memcpy(name, proposedName, size_t(proposedName[0]) + 1);
  } else {
    GetDescriptor(name);
  }
  outReplacing = false;
  if (!chooser(name, typeWildCard, outSpec, outReplacing, startFolder)) return false;
  if (recordIt) SendAESaveAs(outSpec, typeWildCard, false);
  return true;
}

Boolean LDocument::AskSaveAs(FSSpec& outSpec, Boolean recordIt) {
  Boolean replacing = false;
  if (!ChooseSaveFile(outSpec, replacing, recordIt)) return false;
  // An existing file that is not this document's own is removed before saving; a file already gone
  // is not an error.
  if (replacing && !UsesFileSpec(outSpec)) {
    const OSErr err = FSpDelete(&outSpec);
    if (err != noErr && err != fnfErr) throw MakeExceptionCode(err);
  }
  DoAESave(outSpec, typeWildCard);
  return true;
}

void LDocument::Close() {
  LCommander* super = GetSuperCommander();
  // A supercommander that refuses keeps the document alive.
  if (!super || super->AllowSubRemoval(this)) {
    delete this;
    // What the document held (a long animation's frames run to hundreds of megabytes) goes back to
    // the system: the allocator would keep the freed memory for the process otherwise.
    malloc_trim(0);
  }
}

void LDocument::DoAEClose(const AppleEvent& closeEvent) {
  AEEnumeration option = kAEAsk;
  DescType type;
  Size size = 0;
  // A missing or wrongly sized option means asking.
  if (AEGetParamPtr(&closeEvent, keyAESaveOptions, typeEnumerated, &type, &option, sizeof option, &size) != noErr ||
      size != Size(sizeof option)) {
    option = kAEAsk;
  }
  if (option == kAEAsk) {
    AttemptClose(false);
    return;
  }
  // With kAEYes a failed save keeps the document; kAENo closes without saving.
  if (option == kAEYes && IsModified() && !SaveForClosing(false)) return;
  Close();
}

void LDocument::SendAESaveAs(const FSSpec&, OSType, Boolean) {}

void LDocument::SendAEClose(SInt32, const FSSpec&, Boolean) {}

Boolean LDocument::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    // Menu closes are recorded as Apple events, while scripted ones in DoAEClose are not.
    case cmd_Close: AttemptClose(true); return true;
    case cmd_Save:
      if (IsSpecified()) {
        DoSave();
      } else {
        FSSpec spec;
        AskSaveAs(spec, true);
      }
      return true;
    case cmd_SaveAs: {
      FSSpec spec;
      AskSaveAs(spec, true);
      return true;
    }
    case cmd_PageSetup: return true;  // no printing on this platform
    default: return LCommander::ObeyCommand(command, ioParam);
  }
}

void LDocument::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                  Str255 outName) {
  switch (command) {
    case cmd_Close:
    case cmd_Save:
    // Close, Save and Save As stay enabled even while the document is unmodified.
    case cmd_SaveAs: outEnabled = true; return;
    default: LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}
