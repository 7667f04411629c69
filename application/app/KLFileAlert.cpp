#include "application/app/KLFileAlert.h"

#include "application/app/KLTerminationSignals.h"
#include "application/app/QvHandleError.h"
#include "jqal/JqLog.h"
#include "qvcode2/files/QvFileLocator.h"

std::string KLDisplayName(const FSSpec& spec) {
  std::string path;
  if (FSSpecToPath(&spec, &path) == noErr && !path.empty()) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

std::string KLDisplayName(const QvFileLocation& location) {
  FSSpec spec{};
  QvFileLocator(location).GetFSSpec(spec);
  return KLDisplayName(spec);
}

void KLReportFileError(const std::string& name, const char* done, const QvErrorCode& error) {
  if (error.GetErrorCode() == kQvErrNone) return;
  if (KLTerminationRequested()) {
    JqLogError("not shown while ending: \"%s\" error %u (%d) at %s:%u", name.c_str(), unsigned(error.GetErrorCode()),
               int(error.GetPlatformCode()), error.GetFileName(), unsigned(error.GetLineNo()));
    return;
  }
  char reason[kQvMaxErrorStringLength + 1];
  QvGetErrorString(error, reason);
  const std::string message = "\u201C" + name + "\u201D could not be " + done + ": " + reason;
  QvErrorDialog(message.c_str(), error);
}
