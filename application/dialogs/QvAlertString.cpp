#include "application/dialogs/QvAlertString.h"

#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacDialogs.h"
#include "qvcode2/text/QvString.h"

void QvAlertString(const char* text) {
  const QvString message(text);
  // Floating windows would otherwise stay active over the alert.
  UDesktop::Deactivate();
  ParamText(message, nullptr, nullptr, nullptr);
  StopAlert(kQvAlertStringID, nullptr);
  UDesktop::Activate();
}
