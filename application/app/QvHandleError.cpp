#include "application/app/QvHandleError.h"

#include "application/app/KLTerminationSignals.h"
#include "jqal/JqLog.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacErrors.h"
#include "qvcode2/text/QvString.h"

void QvErrorDialog(const char* message, const QvErrorCode& error) {
  const QvString text(message);
  // Run together on purpose: "10 Mac Error #-43".
  QvString codes(i32(error.GetErrorCode()));
  codes += QvString(" Mac Error #");
  codes += QvString(error.GetPlatformCode());
  const QvString line(i32(error.GetLineNo()));
  // Nothing between here and the matching Activate throws: alerts never do.
  UDesktop::Deactivate();
  ParamText(text, codes, error.GetFileNamePStr(), line);
  StopAlert(kQvErrorAlertID, nullptr);
  UDesktop::Activate();
}

void QvHandleError(const QvErrorCode& error) {
  if (error.GetErrorCode() == kQvErrNone) return;
  // The program is ending on a signal: an alert would hold up the quit for an answer that may never
  // come. (The save the signal cut short fails here, and its old file is as it was.)
  if (KLTerminationRequested()) {
    JqLogError("not shown while ending: error %u (%d) at %s:%u", unsigned(error.GetErrorCode()),
               int(error.GetPlatformCode()), error.GetFileName(), unsigned(error.GetLineNo()));
    return;
  }
  char message[kQvMaxErrorStringLength + 1];
  QvGetErrorString(error, message);
  QvErrorDialog(message, error);
}

void QvHandlePPError(i32 code) { QvHandleError(QvErrorCode(QvPPExceptionToErrorCode(code), code, "", 0)); }

void QvRunReportingErrors(const std::function<void()>& command) {
  try {
    command();
  } catch (const QvErrorCode& error) {
    QvHandleError(error);
  } catch (ExceptionCode code) {
    if (static_cast<i32>(code) != userCanceledErr) QvHandlePPError(static_cast<i32>(code));
  }
}
