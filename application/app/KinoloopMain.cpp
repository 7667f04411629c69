#include "application/app/KinoloopMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLStateReport.h"
#include "application/app/KLTerminationSignals.h"
#include "application/app/KinoloopIcon.h"
#include "application/commands/KLDocCommand.h"
#include "application/document/CGIFDoc.h"
#include "platform/toolbox/DesktopIcons.h"
#include "jqal/JqLog.h"
#include "platform/framework/LGrowZone.h"
#include "platform/framework/UQDGlobals.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacResources.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

constexpr Size kGrowZoneReserve = 300000;
// Every level but trace.
constexpr int kDebugLogMask = ~kJqLogTrace;

// The log stays off unless the user put the marker file in the Preferences folder, where the log
// then goes too. Answers the log file, null when logging is off or its file could not be opened.
std::FILE* StartDebugLog() {
  std::string folder;
  if (GetPreferencesFolderPath(&folder) == noErr && !folder.empty())
    folder += '/';
  else
    folder.clear();
  try {
    const std::string marker = folder + ".kllogging";
    const int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      JqSetLogMask(0);
      return nullptr;
    }
    ::close(fd);
    std::FILE* log = std::fopen((folder + "kllogfile.txt").c_str(), "ab");
    JqSetLogMask(kDebugLogMask);
    JqSetLogCallback(JqFileLogCallback, log);
    JqSetLogTime(true);
    JqLog(kJqLogInfo, "Log begins");
    return log;
  } catch (...) {
    JqSetLogMask(0);
    return nullptr;
  }
}

// An exception out of one event is dropped by the loop, which goes on: commands report their own
// errors, so all that is left to do is to leave a trace for whoever reads the log.
void LogDroppedException(std::exception_ptr exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const QvErrorCode& error) {
    JqLogError("event dropped after error %u (%d) at %s:%u", unsigned(error.GetErrorCode()),
               int(error.GetPlatformCode()), error.GetFileName(), unsigned(error.GetLineNo()));
  } catch (ExceptionCode code) {
    JqLogError("event dropped after framework error %d", int(ExceptionValue(code)));
  } catch (const std::exception& e) {
    JqLogError("event dropped after %s", e.what());
  } catch (...) {
    JqLogError("event dropped after an unknown exception");
  }
}

}  // namespace

int KinoloopMain(int argc, const char* const* argv, KinoloopAppFactory makeApp) {
  std::FILE* log = StartDebugLog();

  JqDebug("InitializeHeap");
  InitializeHeap(3);
  JqDebug("InitializeToolbox");
  UQDGlobals::InitializeToolbox();
  SetDesktopIcons(KinoloopIconPngs());
  int status = 0;
  const SInt16 resources = OpenApplicationResFile();
  if (resources < 0) {
    std::fputs("Kinoloop: its resource file Kinoloop.rsrc, which belongs beside the program, cannot be opened.\n",
               stderr);
    JqLogError("no resource file");
    status = 1;
  } else {
    LGrowZone growZone(kGrowZoneReserve);
    JqDebug("GrowZone");
    McAEEventHandlerUPP openHandler(OpenHandler);
    gOpenHandlerUPP = openHandler;
    JqDebug("openHandler");
    LApplication::SetExceptionHook(LogDroppedException);
    // Every document asks the command rows (the document includes nothing of them).
    CGIFDoc::SetCommandTable(&KLDocCommandRows());
    {
      std::unique_ptr<CKinoloopApp> app = makeApp ? makeApp() : std::make_unique<CKinoloopApp>();
      JqDebug("CKinoloopApp");
      if (Handle menuBar = GetResource(FourCC("MBAR"), kMenuBarID)) ReleaseResource(menuBar);
      JqDebug("MBAR");
      std::vector<std::string> files;
      for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
      app->SetLaunchFiles(std::move(files));
      JqDebug("Run");
      const StTerminationSignals signals;
      const StStateReport report;
      app->Run();
    }
    LApplication::SetExceptionHook(nullptr);
    gOpenHandlerUPP = nullptr;
    CloseResFile(resources);
  }

  JqLog(kJqLogInfo, "Exiting");
  JqSetLogMask(0);
  JqSetLogCallback(nullptr, nullptr);
  if (log) std::fclose(log);
  return status;
}
