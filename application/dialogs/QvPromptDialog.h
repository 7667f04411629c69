#pragma once
// The common part of the number and text prompts: a modal dialog from a view resource with a title,
// a prompt (pane 1) and an edit field (pane 2) that takes the keys, run one event at a time by a
// dialog handler below the top commander. The dialog closes when the object goes, on every exit.

#include <memory>

#include "platform/framework/FrameworkTypes.h"

class LEditField;
class StDialogHandler;

class QvPromptDialog {
 public:
  static constexpr PaneIDT kPromptPaneID = 1;
  static constexpr PaneIDT kFieldPaneID = 2;

  // Raises 27 when the dialog or one of its two panes is missing.
  QvPromptDialog(ResIDT dialogID, const char* title, const char* prompt);
  ~QvPromptDialog();
  QvPromptDialog(const QvPromptDialog&) = delete;
  QvPromptDialog& operator=(const QvPromptDialog&) = delete;

  LEditField& Field() const { return *mField; }
  // Puts the field's text up, all of it selected so that typing replaces it, and shows the dialog.
  void Show(const unsigned char* fieldText);
  // Handles events until OK or Cancel is pressed and answers which.
  MessageT NextAnswer();

 private:
  std::unique_ptr<StDialogHandler> mHandler;
  LEditField* mField = nullptr;
};
