#pragma once
// The alert of a file the program refused to import or open: it names the file the way the user
// knows it, “name” could not be imported: <the message of the error>, in the one error alert.

#include <string>

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"

class QvFileLocation;

// The last part of the file's path (its whole name, also past the 31 bytes a catalogue name holds),
// else its catalogue name.
std::string KLDisplayName(const FSSpec& spec);
std::string KLDisplayName(const QvFileLocation& location);

// Shows the error with the file's name: `“name” could not be <done>: <message>`, done being
// "imported" or "opened". Code 0 (a cancel, or an error already reported) shows nothing, nor does
// anything show once a signal has told the program to end (the error goes to the log).
void KLReportFileError(const std::string& name, const char* done, const QvErrorCode& error);

// Runs a step that reads the file; an error it raises is reported with the file's name as above and
// raised again as code 0, so that whoever runs the command knows it is reported.
template <class Step>
auto KLReportingFileErrors(const std::string& name, const char* done, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() == kQvErrNone) throw;
    KLReportFileError(name, done, error);
    QV_THROW(kQvErrNone);
  }
}
