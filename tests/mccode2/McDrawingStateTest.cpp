// The port and clip savers put the drawing state back however their scope ends.

#include <gtest/gtest.h>

#include "mccode2/McClipState.h"
#include "mccode2/McPortState.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/QDOffscreen.h"

namespace {

// There are two 50-by-50 offscreens to switch between. The port that is current at SetUp is saved
// and restored in TearDown, because the tests leave other ports current.
class DrawingStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::StartHeadless(320, 240);
    const Rect bounds{0, 0, 50, 50};
    ASSERT_EQ(NewGWorld(&mFirst, 32, &bounds, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(NewGWorld(&mSecond, 32, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
  }
  void TearDown() override {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mFirst);
    DisposeGWorld(mSecond);
    host::StopHost();
  }
  // Reads the current port's clip bounds through a temporary region, which is disposed of before
  // the box is returned.
  static Rect ClipBox() {
    RgnHandle clip = NewRgn();
    GetClip(clip);
    const Rect box = (*clip)->rgnBBox;
    DisposeRgn(clip);
    return box;
  }
  GWorldPtr mFirst = nullptr, mSecond = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

// Rects are compared edge by edge on all four fields.
bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(DrawingStateTest, ThePortComesBackAlsoWhenAnErrorLeavesTheScope) {
  SetGWorld(mFirst, nullptr);
  try {
    // Constructing the saver with mSecond makes that offscreen current. The throw then leaves the
    // scope by an exception, and the saver's destructor alone has to bring mFirst back.
    McPortState saved(mSecond);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, mSecond);
    throw 1;
  } catch (int) {
  }
  GrafPtr now = nullptr;
  GetPort(&now);
  EXPECT_EQ(now, mFirst);
  {
    // A null port changes nothing on entry, and leaving the scope must also leave mFirst current.
    McPortState unchanged(nullptr);
    GetPort(&now);
    EXPECT_EQ(now, mFirst) << "a null port leaves the current one";
  }
}

TEST_F(DrawingStateTest, TheClipNarrowsWithinTheSavedClipAndComesBack) {
  SetGWorld(mFirst, nullptr);
  const Rect outer{10, 10, 40, 40};
  ClipRect(&outer);
  {
    McClipState clip;
    // The request {0, 20, 30, 50} crossed with the saved clip {10, 10, 40, 40} gives {10, 20, 30,
    // 40}, so the new clip never widens past the saved one.
    clip.ClipToRect(Rect{0, 20, 30, 50});
    EXPECT_TRUE(Same(ClipBox(), Rect{10, 20, 30, 40})) << "intersected with the saved clip";
    // Restoring from another port puts the saved port's clip back and leaves the other current.
    SetGWorld(mSecond, nullptr);
    clip.Restore();
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, mSecond);
    SetGWorld(mFirst, nullptr);
    EXPECT_TRUE(Same(ClipBox(), outer));
    // This narrows the clip again after an explicit Restore. The end of the scope must still bring
    // back the outer clip, as the check after the brace shows.
    clip.ClipToRect(Rect{0, 0, 5, 5});
  }
  EXPECT_TRUE(Same(ClipBox(), outer));
}

}  // namespace
