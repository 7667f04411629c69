#include "application/dialogs/KLChoosePaletteFile.h"

#include "application/KlNavFilters.h"
#include "application/app/QvHandleError.h"
#include "mccode2/McErrors.h"
#include "mccode2/McGestalt.h"
#include "mccode2/McNavServices.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacErrors.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/text/QvString.h"

namespace {

void ReportChooserError(OSErr err) { QvHandleError(QvErrorCode(McMacErrorToQv(err), err, __FILE__, __LINE__)); }

}  // namespace

bool KLChoosePaletteFile(QvFileLocation& location) {
  if (!McGestalt::NavMgrPresent()) return false;
  AEDescList reply;
  AEInitializeDesc(&reply);
  OSErr err = McNavSelectFile(QvString("Kinoloop"), QvString("Select a LUTT file or GIF file to load a palette from"),
                              0, 0, 1, KlNavPaletteFilter, KlNavEventProc, &reply, nullptr);
  if (err == userCanceledErr) return false;
  if (err != noErr) {
    ReportChooserError(err);
    return false;
  }
  FSSpec spec{};
  err = AEGetNthPtr(&reply, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr);
  AEDisposeDesc(&reply);
  if (err != noErr) {
    ReportChooserError(err);
    return false;
  }
  QvFileLocator locator;
  locator.Set(spec, FourCC("????"), FourCC("????"), 0);
  location = locator.GetLocation();
  return true;
}

bool KLIsGIFFile(const QvFileLocation& location) {
  QvFile file(location);
  try {
    file.Open(QvFile::kRead, 1, 0);
    const bool gif = QvGIFFile::IsThisFormat(file);
    file.Close();
    return gif;
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    return false;
  }
}
