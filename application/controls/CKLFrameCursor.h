#pragma once
// The canvas attachment that shows the cursor of the current tool while the mouse is over the
// canvas (the adjust-cursor message). Each document has its own; it owns nothing.

#include "platform/framework/LAttachment.h"
#include "qvcode2/base/QvTypes.h"

class CKLFrameCursor : public LAttachment {
 public:
  CKLFrameCursor() : LAttachment(msg_AdjustCursor, true) {}

  // The 'CURS' id of a tool; the zoom tool's changes with the Option (Alt) key in the modifiers.
  // 0 for an unknown tool.
  static SInt16 CursorForTool(SInt32 tool, UInt16 modifiers);

 protected:
  // 'nilP' when the cursor does not load; 27 without a tools window.
  void ExecuteSelf(MessageT message, void* ioParam) override;
};
