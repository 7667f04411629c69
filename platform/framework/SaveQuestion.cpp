#include "platform/framework/SaveQuestion.h"

#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacResources.h"

// A missing alert resource falls back to the built-in alert with one OK button, which answers 1:
// the document is then saved rather than its changes thrown away.
SInt16 AskSaveQuestion(bool quitting, ConstStr255Param documentName) {
  Str255 question;
  GetIndString(question, kSaveQuestionStringsID, 1);
  const unsigned char empty[1] = {0};
  ParamText(question, documentName, empty, empty);
  // The windows behind the alert show as inactive while it waits for an answer.
  UDesktop::Deactivate();
  const SInt16 item = CautionAlert(quitting ? kQuitQuestionAlertID : kCloseQuestionAlertID, nullptr);
  UDesktop::Activate();
  return item;
}
