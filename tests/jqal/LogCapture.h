#pragma once
// Routes the log into the capture buffer for one test and puts the global log state back after it.

#include <gtest/gtest.h>

#include <string>

#include "jqal/JqLog.h"

class LogCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mData = JqLogCallbackData();
    mCallback = JqSetLogCallback(JqLogCaptureCallback, nullptr);
    mMask = JqSetLogMask(kJqLogWarning | kJqLogError);
    mTime = JqSetLogTime(false);
    mClock = JqSetTimeCallback(nullptr);
    JqLogCaptureReset();
  }
  void TearDown() override {
    JqSetLogCallback(mCallback, mData);
    JqSetLogMask(mMask);
    JqSetLogTime(mTime);
    JqSetTimeCallback(mClock);
    JqLogCaptureReset();
  }
  static std::string Captured() { return JqLogCapture(); }

 private:
  void* mData = nullptr;
  JqLogCallback mCallback = nullptr;
  int mMask = 0;
  bool mTime = false;
  JqTimeCallback mClock = nullptr;
};
