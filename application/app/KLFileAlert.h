#pragma once
// The alert of a file the program refused to import or open: it names the file the way the user
// knows it, “name” could not be imported: <the message of the error>, in the one error alert.

#include <string>
#include <utility>

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvErrorCode.h"

class QvFileLocation;

// The last part of the file's path (its whole name, also past the 31 bytes a catalogue name holds),
// else its catalogue name.
std::string KLDisplayName(const FSSpec& spec);
std::string KLDisplayName(const QvFileLocation& location);

// Shows the error with the file's name: `“name” could not be <done>: <message>`, done being
// "imported" or "opened"; the message is the error's own unless a reason is given. Code 0 (a cancel,
// or an error already reported) shows nothing, nor does anything show once a signal has told the
// program to end (the error goes to the log).
void KLReportFileError(const std::string& name, const char* done, const QvErrorCode& error,
                       const std::string& reason = std::string());

// Why a Photoshop document's layers cannot be taken, from the document's colour mode and bits a
// channel: "its layers are 16 bits a channel; layers are taken only from 8-bit grey and RGB
// documents." and the like.
std::string KLPSDLayersRefusal(u16 mode, u16 depth);

// Runs a step that reads the file; an error it raises is reported with the file's name as above and
// raised again as code 0, so that whoever runs the command knows it is reported. explain gives the
// reason to show for an error, or nothing for the error's own message.
template <class Step, class Explain>
auto KLReportingFileErrors(const std::string& name, const char* done, Step&& step, Explain&& explain)
    -> decltype(step()) {
  try {
    return step();
  } catch (const QvErrorCode& error) {
    if (error.GetErrorCode() == kQvErrNone) throw;
    KLReportFileError(name, done, error, explain(error));
    QV_THROW(kQvErrNone);
  }
}

template <class Step>
auto KLReportingFileErrors(const std::string& name, const char* done, Step&& step) -> decltype(step()) {
  return KLReportingFileErrors(name, done, std::forward<Step>(step), [](const QvErrorCode&) { return std::string(); });
}
