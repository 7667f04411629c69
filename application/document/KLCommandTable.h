#pragma once
// The document's commands as the document sees them. As it sees its window only as KLDocView, it
// sees its commands only as this table: the application hands it once at start
// (CGIFDoc::SetCommandTable) and every document made from then on asks it. The rows themselves,
// with the actions they make and the dialogs they open, are application/commands/ (KLDocCommand.h);
// the document includes nothing of them. A document made without a table leaves every command to
// the framework's document.

#include <memory>

#include "platform/framework/FrameworkTypes.h"

class CGIFDoc;
class LAction;
struct EventRecord;

class KLCommandTable {
 public:
  virtual ~KLCommandTable() = default;

  // Sets the menu item of `command` as `doc` stands: switched on when it should be, and its text when
  // the command names its item (at most 255 bytes, a counted string). False, changing nothing, when
  // the table gives no state for the command: the framework's document answers.
  virtual bool FindStatus(CGIFDoc& doc, CommandT command, Boolean& outEnabled, unsigned char* outName) const = 0;
  // Runs `command` on `doc`, leaving an undoable step it makes in `action` for the document to post.
  // False, doing nothing, when the table does not run the command: the framework's document runs it.
  // Raises what the command raises; the document reports it.
  virtual bool Run(CGIFDoc& doc, CommandT command, void* ioParam, std::unique_ptr<LAction>& action) const = 0;
  // A key pressed without the command key (Delete, the arrow keys); errors are reported here.
  virtual void HandleKey(CGIFDoc& doc, const EventRecord& event) const = 0;
};
