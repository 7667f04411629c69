// The document's keys.

#include "application/actions/CQvNudgeAction.h"
#include "application/commands/KLDocCommand.h"
#include "application/document/CGIFDoc.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

constexpr i8 kDeleteKey = 8;
// The keyboard's forward Delete key clears the selection as Backspace (the Delete key above) does.
constexpr i8 kForwardDeleteKey = 127;

}  // namespace

void KLHandleDocKey(CGIFDoc& doc, const EventRecord& event) {
  const auto key = i8(event.message & charCodeMask);
  if (key == kDeleteKey || key == kForwardDeleteKey) {
    if (doc.GetAnimPtr()->AnyFramesSelected()) doc.ObeyCommand(cmd_Clear, nullptr);
  } else if (key >= CQvNudgeAction::kKeyLeft && key <= CQvNudgeAction::kKeyDown) {
    doc.RunReportingErrors([&doc, key] { CQvNudgeAction::HandleArrowKey(&doc, key); });
  }
}
