#pragma once
// The running application with its real frames window shown and in front, and no document open.

#include <vector>

#include "ActionTestSupport.h"
#include "platform/framework/LDocument.h"

namespace actiontest {

class FramesWindowShownTest : public ActionTest {
 protected:
  // The real windows, not the action tests' doubles.
  void RegisterTestClasses() override {}

  void SetUp() override {
    ActionTest::SetUp();
    // Start-up may have made an empty document; once its window's activation has been served, it
    // goes, so that the tests start with no document and nothing queued that would bring one back.
    ASSERT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    Window()->Show();
    Window()->Select();
  }

  static CFramesWindow* Window() { return CKinoloopApp::GetFramesWindow(); }
  static CQvFrameList* List() { return Window()->GetFrameList(); }
};

}  // namespace actiontest
