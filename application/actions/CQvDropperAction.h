#pragma once
// The dropper tool: the colour index under the click becomes the frame's transparent colour; with
// Shift it becomes transparent as well, with Command it becomes opaque. A click outside the current
// frame changes nothing (its undo step exchanges equal masks).

#include "application/actions/CKLTransparencyAction.h"
#include "platform/framework/LPane.h"

class CQvDropperAction : public CKLTransparencyAction {
 public:
  static constexpr short kItem = 2;

  CQvDropperAction(const SMouseDownEvent& event, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc);

  // The dropper's click on the document's canvas: posts the action when the click lies on the
  // logical screen. Nothing without frames.
  static void Click(CGIFDoc* doc, const SMouseDownEvent& event);
  // Whether the click's own point lies on the document's logical screen.
  static bool ClickIsOnScreen(CGIFDoc* doc, const SMouseDownEvent& event);

 protected:
  void ChangeFrame(u32 index) override;

 private:
  SMouseDownEvent mEvent;
};
