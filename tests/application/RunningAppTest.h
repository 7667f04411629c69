#pragma once
// A test with the program's application object running on the harness's desktop: started with its
// floating windows, no alert left over from start-up; every document still open is closed before the
// application goes.

#include <memory>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "platform/framework/LDocument.h"
#include "platform/toolbox/MacDialogs.h"
#include "support/AppHarness.h"

class RunningAppTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    mApp = std::make_unique<CKinoloopApp>();
    ASSERT_TRUE(Start(*mApp));
    ClearShownAlerts();
  }
  void TearDown() override {
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mApp.reset();
    AppHarness::TearDown();
  }

  std::unique_ptr<CKinoloopApp> mApp;
};
