// Opening an address from the program: handed to the desktop's opener, refusals and a missing opener
// raised for the caller to report.

#include <gtest/gtest.h>

#include "mccode2/McDialogUtil.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacInternetConfig.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

class McLaunchURLTest : public ::testing::Test {
 protected:
  void SetUp() override { host::StartHeadless(64, 48); }
  void TearDown() override {
    ICSetURLOpenerForTesting(nullptr);
    host::StopHost();
  }
  // The error McLaunchURL raised, or a code of -1 when it raised none.
  static QvErrorCode Raised(const char* url) {
    try {
      McLaunchURL(url);
    } catch (const QvErrorCode& error) {
      return error;
    }
    return QvErrorCode(u32(-1), "", 0);
  }
};

TEST_F(McLaunchURLTest, TheWholeAddressGoesToTheOpener) {
  const size_t before = ICLaunchedURLsForTesting().size();
  McLaunchURL("https://example.org/kinoloop?a=1;b=2");
  ASSERT_EQ(ICLaunchedURLsForTesting().size(), before + 1);
  EXPECT_EQ(ICLaunchedURLsForTesting().back(), "https://example.org/kinoloop?a=1;b=2");
}

TEST_F(McLaunchURLTest, FailuresAreRaisedNotSwallowed) {
  EXPECT_EQ(Raised(nullptr).GetErrorCode(), 21u);

  const QvErrorCode refused = Raised("file:///etc/passwd");
  EXPECT_NE(refused.GetErrorCode(), u32(-1));
  EXPECT_EQ(refused.GetPlatformCode(), paramErr);

  ICSetURLOpenerForTesting("");  // a desktop without an opener
  const QvErrorCode missing = Raised("https://example.org/");
  EXPECT_EQ(missing.GetErrorCode(), 10u);
  EXPECT_EQ(missing.GetPlatformCode(), fnfErr);
}

}  // namespace
