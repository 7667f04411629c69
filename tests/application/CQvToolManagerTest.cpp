/*
 * Tests the tool manager with a recording tool and a manager double. RecordingTool appends each
 * call it gets to a shared log string and sets a flag when it is deleted, so a test can see both
 * the order of calls and who frees the tool. TestManager doubles every mouse point, logs the right
 * edge of each update rectangle, and can be told to fail node creation. Together they check
 * ordering and lookup, who owns a tool after removal or destruction, the error path of a failed
 * add, and one start, step and finish run.
 */
#include <gtest/gtest.h>

#include <string>

#include "application/controls/CQvToolManager.h"
#include "qvcode2/base/QvErrorCode.h"
#include "support/AppHarness.h"

namespace {

// Records what the manager asks of it and whether it was deleted.
class RecordingTool : public QvImageTool {
 public:
  // Both pointers are optional: a null log skips the notes, and a null flag skips reporting the
  // deletion.
  explicit RecordingTool(std::string* log = nullptr, bool* deleted = nullptr) : mLog(log), mDeleted(deleted) {}
  ~RecordingTool() override {
    if (mDeleted) *mDeleted = true;
  }
  void StartTool(QvImage*, const QvIntPoint32& p) override { Note("start " + Where(p)); }
  QvUnsRect32 StepTool(const QvIntPoint32& p) override {
    Note("step " + Where(p));
    // The manager hands this rectangle to UdpateWhileRunning, which logs its right edge, so one
    // step shows up in the updates as "4;".
    return {1, 2, 3, 4};
  }
  void FinishTool() override { Note("finish"); }

 private:
  static std::string Where(const QvIntPoint32& p) { return std::to_string(p.h) + "," + std::to_string(p.v); }
  void Note(const std::string& s) {
    if (mLog) *mLog += s + ";";
  }
  std::string* mLog;
  bool* mDeleted;
};

// Doubles every point so the mapping is visible in the log.
class TestManager : public CQvToolManager {
 public:
  // Returning true lets the point go through to the tool. Doubling makes it visible: a mouse point
  // of (3,4) reaches the tool as 6,8.
  bool MouseToImagePoint(QvIntPoint32& p) override {
    p.h *= 2;
    p.v *= 2;
    return true;
  }
  void UdpateWhileRunning(const QvUnsRect32& r) override { updates += std::to_string(r.right) + ";"; }
  // With failNodes set, no node is returned, which drives AddTool down its failure path.
  CQvToolNode* GetNewNode(QvImageTool* tool, u8 owned) override {
    return failNodes ? nullptr : CQvToolManager::GetNewNode(tool, owned);
  }
  std::string updates;
  bool failNodes = false;
};

class CQvToolManagerTest : public AppHarness {};

TEST_F(CQvToolManagerTest, KeepsToolsInOrderAndFindsThem) {
  RecordingTool a, b;
  TestManager manager;
  manager.AddTool(&a, 0);
  manager.AddTool(&b, 0);
  EXPECT_EQ(manager.GetToolPtr(0), &a);
  EXPECT_EQ(manager.GetToolPtr(1), &b);
  // An index past the last tool gives null rather than raising an error.
  EXPECT_EQ(manager.GetToolPtr(2), nullptr);
  EXPECT_EQ(manager.GetToolIndex(&b), 1u);
  RecordingTool absent;
  EXPECT_EQ(manager.GetToolIndex(&absent), 2u) << "an absent tool answers the tool count";
  // The first tool added is current without any call to SetCurrentTool.
  EXPECT_EQ(manager.GetCurrentToolIndex(), 0u);
  manager.SetCurrentTool(&b);
  EXPECT_EQ(manager.GetCurrentToolPtr(), &b);
  manager.RemoveTool(&a);
  manager.RemoveTool(&b);
}

TEST_F(CQvToolManagerTest, RemovingHandsTheToolBackAndAnAbsentToolChangesNothing) {
  bool ownedDeleted = false;
  auto* owned = new RecordingTool(nullptr, &ownedDeleted);
  RecordingTool absent;
  {
    TestManager manager;
    manager.AddTool(owned, 1);
    // An absent tool and an index past the end both give null, and the one owned tool stays in the
    // manager.
    EXPECT_EQ(manager.RemoveTool(&absent), nullptr);
    EXPECT_EQ(manager.RemoveTool(5u), nullptr);
    EXPECT_EQ(manager.GetToolCount(), 1u);
    // RemoveTool returns the tool it removed and drops ownership of it, so destroying the manager
    // at the closing brace does not delete it.
    EXPECT_EQ(manager.RemoveTool(owned), owned);
    EXPECT_EQ(manager.GetToolCount(), 0u);
  }
  EXPECT_FALSE(ownedDeleted) << "a removed tool belongs to the caller";
  delete owned;
}

TEST_F(CQvToolManagerTest, DestroyingDeletesOnlyOwnedTools) {
  bool ownedDeleted = false, borrowedDeleted = false;
  RecordingTool borrowed(nullptr, &borrowedDeleted);
  {
    TestManager manager;
    // A heap tool added as owned (1) and a stack tool added as borrowed (0). Only the first should
    // be deleted when the manager goes out of scope.
    manager.AddTool(new RecordingTool(nullptr, &ownedDeleted), 1);
    manager.AddTool(&borrowed, 0);
  }
  EXPECT_TRUE(ownedDeleted);
  EXPECT_FALSE(borrowedDeleted);
}

TEST_F(CQvToolManagerTest, AFailedAddDeletesAnOwnedToolAndRaisesCode2) {
  bool deleted = false;
  TestManager manager;
  manager.failNodes = true;
  try {
    // AddTool cannot get a node here, so it deletes the owned tool and raises code 2 with its own
    // source file name. The tool is therefore not leaked, and nothing is added.
    manager.AddTool(new RecordingTool(nullptr, &deleted), 1);
    FAIL() << "no error raised";
  } catch (const QvErrorCode& error) {
    EXPECT_EQ(error.GetErrorCode(), 2u);
    EXPECT_STREQ(error.GetFileName(), "application/controls/CQvToolManager.cpp");
  }
  EXPECT_TRUE(deleted);
  EXPECT_EQ(manager.GetToolCount(), 0u);
}

TEST_F(CQvToolManagerTest, RunningWithoutToolsTouchesNothing) {
  TestManager manager;
  // With no tools there is no current tool, so the run calls no tool and asks for no update.
  manager.RunCurrentTool(nullptr, {3, 4});
  EXPECT_EQ(manager.updates, "");
}

TEST_F(CQvToolManagerTest, RunningStartsStepsAndFinishesTheCurrentTool) {
  std::string log;
  RecordingTool tool(&log);
  TestManager manager;
  manager.AddTool(&tool, 0);
  // The button is up, so the drag is one step long.
  manager.RunCurrentTool(nullptr, {3, 4});
  // The point (3,4) reaches the tool doubled, for the start and for the single step alike.
  EXPECT_EQ(log, "start 6,8;step 6,8;finish;");
  EXPECT_EQ(manager.updates, "4;");
  manager.RemoveTool(&tool);
}

}  // namespace
