/*
 * Keeps one tool current among the tool buttons, whose pane IDs are the tool numbers: SetupTools
 * must run first so the buttons broadcast to the window, which then switches the current tool and
 * calls UpdateDocTool.
 */
#include "application/windows/CToolWindow.h"

#include "application/app/CKinoloopApp.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LControl.h"

void CToolWindow::SetupTools() {
  for (SInt32 tool = kKLToolArrow; tool <= kKLToolAlpha; ++tool) {
    // A tool with no broadcasting pane is skipped.
    if (auto* button = dynamic_cast<LBroadcaster*>(FindPaneByID(tool))) button->AddListener(this);
  }
}

void CToolWindow::ListenToMessage(MessageT message, void*) {
  if (message < kToolMessageBase + kKLToolArrow || message > kToolMessageBase + kKLToolAlpha) return;
  // A message of kToolMessageBase plus a tool number picks that tool.
  const SInt32 tool = SInt32(message - kToolMessageBase);
  if (tool == mTool) return;
  // Turning the old button off broadcasts its message again, which finds it still current.
  if (auto* button = dynamic_cast<LControl*>(FindPaneByID(mTool))) button->SetValue(0);
  mTool = tool;
  CKinoloopApp::UpdateDocTool();
}
