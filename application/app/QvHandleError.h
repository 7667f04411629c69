#pragma once
// The one error alert of the program (ALRT 300): the outermost handlers report with it, deeper code
// throws. It shows the message for the library code, the library code with the platform code, and
// the place the error was raised.

#include <functional>

#include "qvcode2/base/QvErrorCode.h"

// The alert's id in the application's resource file.
inline constexpr i16 kQvErrorAlertID = 300;

// Shows the alert with the message (cut to 255 bytes) for the error; the other windows are
// deactivated while it is up.
void QvErrorDialog(const char* message, const QvErrorCode& error);
// Reports the error with the message of its code. Code 0 is a cancel or an error already reported,
// so it shows nothing; nor is anything shown once a signal has told the program to end (the error
// goes to the log).
void QvHandleError(const QvErrorCode& error);
// Reports a framework exception code or an OS error, with no source place.
void QvHandlePPError(i32 code);
// Runs a menu command, reporting a QvErrorCode or a framework code that escapes it; a cancel
// (-128) shows nothing.
void QvRunReportingErrors(const std::function<void()>& command);
