#include "application/app/KLKeptCopies.h"

#include <string>

#include "application/app/KLTerminationSignals.h"
#include "application/dialogs/QvAlertString.h"
#include "platform/toolbox/MacTemporaryFiles.h"

void KLReportKeptCopies(const FSSpec& file) {
  // Ending on a signal: the copies stay where they are, for the next run to report.
  if (KLTerminationRequested()) return;
  // Through a link the file, and a save's copies, are where the link leads.
  FSSpec resolved = file;
  Boolean isFolder = false;
  Boolean wasAliased = false;
  if (ResolveAliasFile(&resolved, true, &isFolder, &wasAliased) != noErr) resolved = file;
  for (const KeptCopy& copy : RecoverKeptCopies(&resolved)) {
    const size_t slash = copy.path.rfind('/');
    const std::string name = copy.path.substr(slash + 1);
    std::string message;
    if (!copy.original.empty()) {
      message = "A save of \u201C" + copy.original +
                "\u201D was cut short. Its earlier contents were kept beside it as \u201C" + name + "\u201D.";
    } else {
      const std::string folder = slash == 0 ? "/" : copy.path.substr(0, slash);
      message = "A save in the folder \u201C" + folder +
                "\u201D was cut short. A file\u2019s earlier contents were kept there as \u201C" + name + "\u201D.";
    }
    QvAlertString(message.c_str());
  }
}
