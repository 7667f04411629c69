#pragma once
// A test with the program's application object running on the harness's desktop: started with its
// floating windows, no alert left over from start-up; every document still open is closed before the
// application goes.

#include <memory>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CQvFrameList.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LDocument.h"
#include "platform/toolbox/MacDialogs.h"
#include "support/AppHarness.h"

class RunningAppTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    mApp = std::make_unique<CKinoloopApp>();
    RegisterTestClasses();
    ASSERT_TRUE(Start(*mApp));
    ClearShownAlerts();
  }
  // Between the application's registrations and its start-up, so that a test can build its own
  // classes in place of the application's.
  virtual void RegisterTestClasses() {}

  void TearDown() override {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    AppHarness::TearDown();
  }

  // A click on the text of row `i` of the frames list, which selects it.
  void ClickFrameRow(u32 i, uint32_t modifiers = 0) {
    CFramesWindow* frames = CKinoloopApp::GetFramesWindow();
    Rect r;
    frames->GetFrameList()->GetRow(i)->CalcPortFrameRect(r);
    ClickInWindow(frames->GetMacWindow(), Point{SInt16(r.top + 20), SInt16(r.left + 120)}, modifiers);
    ASSERT_TRUE(Settle());
  }

  std::unique_ptr<CKinoloopApp> mApp;
};
