// The error alert: texts for library, OS and framework codes, the quiet code 0, long messages.

#include "AppDialogTestSupport.h"
#include "application/app/QvHandleError.h"

namespace {

class ErrorAlertTest : public AppDialogTest {};

TEST_F(ErrorAlertTest, EachCodeShowsItsMessageTheCodesAndThePlaceItWasRaised) {
  struct Case {
    const char* what;
    std::function<void()> report;
    std::vector<std::string> texts;  // the alert's message, codes and place, as shown
  };
  const std::string path = "qvcode2/files/QvFile.cpp";
  const Case cases[] = {
      {"library code with an OS error",
       [&] { QvHandleError(QvErrorCode(10, -43, path.c_str(), 120)); },
       {QvErrorString(10), "Error 10 Mac Error #-43", path + ", line 120"}},
      {"a code past the table reads as code 1 but shows its own number",
       [&] { QvHandleError(QvErrorCode(50, path.c_str(), 7)); },
       {QvErrorString(1), "Error 50 Mac Error #0", path + ", line 7"}},
      {"the framework's missing-object code",
       [] { QvHandlePPError(SInt32(FourCC("nilP"))); },
       {QvErrorString(27), "Error 27 Mac Error #1852402768", ", line 0"}},
      {"the framework's cancel",
       [] { QvHandlePPError(-128); },
       {QvErrorString(3), "Error 3 Mac Error #-128", ", line 0"}},
      {"an OS error outside the table",
       [] { QvHandlePPError(-9999); },
       {QvErrorString(1), "Error 1 Mac Error #-9999", ", line 0"}},
      {"disk full", [] { QvHandlePPError(-34); }, {QvErrorString(22), "Error 22 Mac Error #-34", ", line 0"}},
  };
  for (const Case& c : cases) {
    ClearShownAlerts();
    // The Return is posted first so the modal alert closes itself.
    mHost->PostSpecialKey(host::kCharReturn);
    c.report();
    ASSERT_EQ(ShownAlerts().size(), 1u) << c.what;
    const ShownAlert& shown = ShownAlerts()[0];
    EXPECT_EQ(shown.alertID, kQvErrorAlertID) << c.what;
    EXPECT_FALSE(shown.builtIn) << c.what;
    EXPECT_EQ(shown.icon, kStopIcon) << c.what;
    EXPECT_EQ(shown.texts, c.texts) << c.what;
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0) << c.what;
  }
}

// Code 0 shows nothing even with an OS error attached, so no key is posted to close an alert.
TEST_F(ErrorAlertTest, CodeZeroIsQuiet) {
  QvHandleError(QvErrorCode(0, -128, "application/app/Somewhere.cpp", 1));
  EXPECT_TRUE(ShownAlerts().empty());
}

TEST_F(ErrorAlertTest, AMessageLongerThan255BytesShowsItsFirst255) {
  const std::string message(300, 'm');
  mHost->PostSpecialKey(host::kCharReturn);
  QvErrorDialog(message.c_str(), QvErrorCode(4, "x.cpp", 2));
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_EQ(ShownAlerts()[0].texts.at(0), std::string(255, 'm'));
}

// The hook runs on each screen update. It acts once, at the first front window that is not the
// test window, which is the alert: it records the window's state, saves the screen, and posts
// Return to close the alert.
TEST_F(ErrorAlertTest, TheWindowsBehindAreInactiveWhileTheAlertIsUp) {
  LWindow* window = LWindow::CreateWindow(31001, mApp.get());  // any framework window will do
  ASSERT_NE(window, nullptr);
  window->Show();
  bool activeDuring = true;
  desk::SetPresentHook([&, done = false]() mutable {
    WindowPtr front = FrontWindow();
    if (done || !front || front == window->GetMacWindow()) return;
    done = true;
    activeDuring = window->IsActive();
    SaveScreen("error_alert");
    mHost->PostSpecialKey(host::kCharReturn);
  });
  QvHandleError(QvErrorCode(22, -34, "qvcode2/gif/QvGIFFileWrite.cpp", 311));
  // The hook is cleared so it cannot fire during later tests.
  desk::SetPresentHook(nullptr);
  EXPECT_FALSE(activeDuring);
  EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
  delete window;
}

}  // namespace
