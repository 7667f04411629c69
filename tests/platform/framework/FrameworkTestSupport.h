#pragma once
// Shared pieces of the framework tests: a fresh headless desktop with the test resource file open,
// Pascal string helpers, and actions that log what happens to them.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/LAction.h"
#include "platform/framework/UDesktop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"

using Log = std::vector<std::string>;

inline std::string FromPStr(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

inline void PStr(Str255 out, const std::string& text) {
  out[0] = UInt8(text.size());
  std::memcpy(out + 1, text.data(), text.size());
}

inline Point Pt(SInt16 h, SInt16 v) { return Point{v, h}; }

class FrameworkTest : public ::testing::Test {
 public:
  void SetUp() override {
    mHost = &host::StartHeadless(640, 480);
    mRes = OpenResFileAtPath(KINO_TEST_RSRC);
    ASSERT_GT(mRes, 0);
  }
  void TearDown() override {
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    UDesktop::Reset();
    CloseResFile(mRes);
    host::StopHost();
  }

  void Click(SInt16 h, SInt16 v, uint32_t modifiers = 0) {
    mHost->PostMouseDown(h, v, modifiers);
    mHost->PostMouseUp(h, v, modifiers);
  }

  host::HeadlessHost* mHost = nullptr;
  SInt16 mRes = 0;
};

// An action that logs its life; `failRedo` makes the next RedoSelf throw -128.
class LoggedAction : public LAction {
 public:
  LoggedAction(std::string name, Log& log, SInt16 index = 1, Boolean done = false)
      : LAction(5000, index, done), mName(std::move(name)), mLog(log) {}
  ~LoggedAction() override { mLog.push_back("delete " + mName); }
  void Finalize() override { mLog.push_back("finalize " + mName); }
  bool failRedo = false;

 protected:
  void RedoSelf() override {
    if (failRedo) {
      failRedo = false;
      throw MakeExceptionCode(-128);
    }
    mLog.push_back("redo " + mName);
  }
  void UndoSelf() override { mLog.push_back("undo " + mName); }

 private:
  std::string mName;
  Log& mLog;
};
