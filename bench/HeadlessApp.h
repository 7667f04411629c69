#pragma once
// The application started headless on its own resource file, as the application tests start it,
// once for a whole benchmark program (KINO_APP_RSRC names the file).

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"

namespace bench {

class HeadlessApp {
 public:
  HeadlessApp() {
    host::StartHeadless(800, 600);
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) mHome = pattern;
    SetHomeFolderForTesting(mHome.c_str());
    mResources = OpenResFileAtPath(KINO_APP_RSRC);
    mApp = std::make_unique<CKinoloopApp>();
    struct StepOut : LPeriodical {
      explicit StepOut(LApplication& a) : app(a) { StartRepeating(); }
      void SpendTime(const EventRecord&) override {
        if (app.GetState() == programState_ProcessingEvents) app.SetState(programState_StartingUp);
      }
      LApplication& app;
    } stepOut(*mApp);
    mApp->SetState(programState_StartingUp);
    mApp->Run();
    mApp->SetState(programState_ProcessingEvents);
  }
  ~HeadlessApp() {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    UDesktop::Reset();
    if (mResources > 0) CloseResFile(mResources);
    SetHomeFolderForTesting(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
    host::StopHost();
  }
  CKinoloopApp* App() { return mApp.get(); }

 private:
  std::string mHome;
  SInt16 mResources = 0;
  std::unique_ptr<CKinoloopApp> mApp;
};

inline HeadlessApp& App() {
  static HeadlessApp app;
  return app;
}

}  // namespace bench
