#pragma once
// The document's commands as a table: one row per command number, its menu state beside its run.
// Each group of related commands is a file of rows in this folder (KLEditCommands.cpp,
// KLPaletteCommands.cpp …), with the dialogs the commands open. The application hands the rows to the
// document as its command table (KLDocCommandRows, CGIFDoc::SetCommandTable), which
// CGIFDoc::ObeyCommand and CGIFDoc::FindCommandStatus ask. A number without a row is left to the
// framework's document.
//
// A new menu command: its number in KLCommands.h, its item in the menu resource, its row here.

#include <memory>
#include <span>

#include "platform/framework/FrameworkTypes.h"

class CGIFDoc;
class KLCommandTable;
class LAction;
struct EventRecord;

// What a row's state check answers for one menu item: the item is switched on when the check says
// so and otherwise left as the caller set it (EnableIf), or set either way (SetEnabled); a row may
// also name the item.
class KLCommandState {
 public:
  KLCommandState(Boolean& enabled, unsigned char* name) : mEnabled(enabled), mName(name) {}
  void EnableIf(bool condition) {
    if (condition) mEnabled = true;
  }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  // The item's text; longer texts are cut at 255 bytes.
  void Name(const char* text);

 private:
  Boolean& mEnabled;
  unsigned char* mName;
};

struct KLDocCommand {
  CommandT command;
  // The menu item's state; null leaves it to the framework's document.
  void (*state)(CGIFDoc& doc, KLCommandState& state);
  // Runs the command. An undoable step it makes is left in `action`, which the document posts (the
  // undoer owns it from then on, also when its first run fails). `ioParam` is what the sender gave:
  // the tools and the background window send theirs, the menus none. Null: the framework's document
  // runs the command (the row only gives its state).
  void (*run)(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>& action);
};

// The row of a command number; null when the document has none.
const KLDocCommand* KLFindDocCommand(CommandT command);
// Every row, in the groups' order.
std::span<const KLDocCommand> KLEveryDocCommand();
// The rows and the keys as the document's command table (KLCommandTable.h), which the application
// hands the document at start.
const KLCommandTable& KLDocCommandRows();

// The document's keys (KLDocKeys.cpp): Delete (and forward Delete) clears the selected frames, the
// arrow keys nudge the current frame a pixel. Errors are reported here.
void KLHandleDocKey(CGIFDoc& doc, const EventRecord& event);

// The groups' rows (one file each).
std::span<const KLDocCommand> KLFileCommands();
std::span<const KLDocCommand> KLImportCommands();
std::span<const KLDocCommand> KLEditCommands();
std::span<const KLDocCommand> KLFrameCommands();
std::span<const KLDocCommand> KLPlaybackCommands();
std::span<const KLDocCommand> KLAnimationCommands();
std::span<const KLDocCommand> KLPositionCommands();
std::span<const KLDocCommand> KLPaletteCommands();
std::span<const KLDocCommand> KLToolCommands();
