#pragma once
// The application started headless on its own resource file, as the application tests start it,
// once for a whole benchmark program (KINO_APP_RSRC names the file).

#include <memory>
#include <vector>

#include "BenchDesktop.h"
#include "application/app/CKinoloopApp.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacWindows.h"

namespace bench {

class HeadlessApp {
 public:
  HeadlessApp() {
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
  }
  CKinoloopApp* App() { return mApp.get(); }

 private:
  // The desktop, home folder and resource file outlive the application.
  BenchDesktop mDesktop{800, 600};
  std::unique_ptr<CKinoloopApp> mApp;
};

inline HeadlessApp& App() {
  static HeadlessApp app;
  return app;
}

}  // namespace bench
