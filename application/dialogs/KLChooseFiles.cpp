/*
 * Runs the Navigation Services chooser and turns its answer into FSSpecs. KLChooseFiles opens the
 * chooser, reads the reply list through ReadFiles and reports any failure once. KLChooseFile wraps
 * the first spec in a file location.
 */
#include "application/dialogs/KLChooseFiles.h"

#include "application/KlNavFilters.h"
#include "application/app/QvHandleError.h"
#include "mccode2/McErrors.h"
#include "mccode2/McGestalt.h"
#include "mccode2/McNavServices.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacErrors.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/text/QvString.h"

namespace {

void ReportChooserError(OSErr err) { QvHandleError(QvErrorCode(McMacErrorToQv(err), err, __FILE__, __LINE__)); }

// Disposes of the reply when its scope ends, whether ReadFiles succeeds or fails.
struct AEDescDisposer {
  AEDesc* desc;
  ~AEDescDisposer() { AEDisposeDesc(desc); }
};

OSErr ReadFiles(const AEDescList& reply, bool several, std::vector<FSSpec>& files) {
  SInt32 count = 0;
  if (OSErr err = AECountItems(&reply, &count); err != noErr) return err;
  // When only one file is wanted, extra items in the reply are ignored; the items are numbered
  // from 1.
  if (!several && count > 1) count = 1;
  for (SInt32 i = 1; i <= count; ++i) {
    FSSpec spec{};
    if (OSErr err = AEGetNthPtr(&reply, i, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr); err != noErr) {
      return err;
    }
    files.push_back(spec);
  }
  return noErr;
}

}  // namespace

std::vector<FSSpec> KLChooseFiles(const char* message, bool several, NavObjectFilterProcPtr filter) {
  std::vector<FSSpec> files;
  if (!McGestalt::NavMgrPresent()) return files;
  AEDescList reply;
  AEInitializeDesc(&reply);
  OSErr err = McNavSelectFile(QvString("Kinoloop"), QvString(message), several ? 1 : 0, 0, 1, filter, KlNavEventProc,
                              &reply, nullptr);
  // A cancel returns before the reply is read and is not reported.
  if (err == userCanceledErr) return files;
  if (err == noErr) {
    AEDescDisposer dispose{&reply};
    err = ReadFiles(reply, several, files);
  }
  if (err != noErr) {
    // A partial read is thrown away, so callers get either all of the files or none.
    files.clear();
    ReportChooserError(err);
  }
  return files;
}

bool KLChooseFile(const char* message, NavObjectFilterProcPtr filter, QvFileLocation& location) {
  const std::vector<FSSpec> files = KLChooseFiles(message, false, filter);
  if (files.empty()) return false;
  QvFileLocator locator;
  locator.Set(files.front(), FourCC("????"), FourCC("????"), 0);
  location = locator.GetLocation();
  return true;
}
