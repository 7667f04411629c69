// The document's command rows, run and asked on a document made without any window: the menu
// state of each row in the states of a document, and the rows that change the model alone.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DocModelTestSupport.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "platform/framework/LUndoer.h"

namespace {

class DocCommandTableTest : public docmodel::DocModelTest {
 protected:
  // "on" or "off", and the item's text when the row names it, as the menus would show them.
  static std::string State(CGIFDoc* doc, CommandT command) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name{};
    doc->FindCommandStatus(command, enabled, usesMark, mark, name);
    std::string out = enabled ? "on" : "off";
    if (name[0] != 0) out += " " + std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    return out;
  }
};

TEST_F(DocCommandTableTest, EachNumberHasOneRowThatAnswersSomething) {
  std::set<CommandT> seen;
  for (const KLDocCommand& row : KLEveryDocCommand()) {
    EXPECT_TRUE(seen.insert(row.command).second) << "two rows for " << row.command;
    EXPECT_TRUE(row.state != nullptr || row.run != nullptr) << "row " << row.command << " answers nothing";
    EXPECT_EQ(KLFindDocCommand(row.command), &row) << row.command;
  }
  // Left to the framework's document and the application.
  for (CommandT command :
       std::initializer_list<CommandT>{cmd_Quit, cmd_Undo, cmd_Close, cmd_KLCropTool, cmd_KLFramesWindow, 0}) {
    EXPECT_EQ(KLFindDocCommand(command), nullptr) << command;
  }
}

TEST_F(DocCommandTableTest, TheMenuStateOfEachRowFollowsTheFramesAndTheSelection) {
  struct Case {
    CommandT command;
    const char* empty;      // no frames
    const char* frames;     // three frames, none selected
    const char* selection;  // three frames, the second selected
  };
  const Case cases[] = {
      {cmd_Save, "off", "on", "on"},
      {cmd_SaveAs, "off", "on", "on"},
      {cmd_KLExport, "off", "on", "on"},
      {cmd_Cut, "off", "off", "on"},
      {cmd_Copy, "off", "off", "on"},
      {cmd_Clear, "off", "off", "on"},
      {cmd_SelectAll, "on", "on", "on"},
      {cmd_KLDeselectAll, "on", "on", "on"},
      {cmd_KLDelay, "off", "off", "on"},
      {cmd_KLRemoveTransparency, "off", "off", "on"},
      {cmd_KLAlignLeft, "off", "off", "on"},
      {cmd_KLOffset, "off", "off", "on"},
      {cmd_KLReduceBitDepth, "off", "off", "on"},
      {cmd_KLResize, "off", "on", "on"},
      {cmd_KLFlipHorizontal, "off", "on", "on"},
      {cmd_KLGoToFrame, "off", "on", "on"},
      {cmd_KLCollapsePalettes, "off", "on", "on"},
      {cmd_KLLooping, "on", "on", "on"},
      {cmd_KLLogicalScreenSize, "on", "on", "on"},
      {cmd_KLImportGIF, "on", "on", "on"},
      {cmd_KLPlayStop, "off Play Animation", "on Play Animation", "on Play Animation"},
      {cmd_KLPause, "off", "off", "off"},
      {cmd_KLReservedAlways1, "on", "on", "on"},
  };
  CGIFDoc* empty = MakeDoc(0);
  CGIFDoc* frames = MakeDoc(3);
  CGIFDoc* selection = MakeDoc(3);
  Select(selection, {1});
  for (const Case& c : cases) {
    EXPECT_EQ(State(empty, c.command), c.empty) << c.command;
    EXPECT_EQ(State(frames, c.command), c.frames) << c.command;
    EXPECT_EQ(State(selection, c.command), c.selection) << c.command;
  }
}

TEST_F(DocCommandTableTest, RowsThatAskNothingChangeTheModelAndLeaveOneUndoStep) {
  CGIFDoc* doc = MakeDoc(3);
  ASSERT_TRUE(doc->ObeyCommand(cmd_SelectAll, nullptr));
  EXPECT_EQ(mObserver.Take(), "selection");
  EXPECT_EQ(doc->GetAnimPtr()->CountSelectedFrames(), 3u);
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLDeselectAll, nullptr));
  EXPECT_EQ(mObserver.Take(), "selection");
  EXPECT_FALSE(doc->GetAnimPtr()->AnyFramesSelected());

  // Frames 1 and 2 lie at (1, 2) and (2, 4): aligned left, both go to x 0; undo puts them back.
  Select(doc, {1, 2});
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLAlignLeft, nullptr));
  EXPECT_EQ(Record(doc, 1).mLeft, 0);
  EXPECT_EQ(Record(doc, 2).mLeft, 0);
  EXPECT_EQ(Record(doc, 0).mLeft, 0) << "not selected, and already there";
  Toggle(doc);
  EXPECT_EQ(Record(doc, 1).mLeft, 1);
  EXPECT_EQ(Record(doc, 2).mLeft, 2);

  // Clear takes the selected frames away as one step, and undo brings them back.
  Select(doc, {0, 2});
  ASSERT_TRUE(doc->ObeyCommand(cmd_Clear, nullptr));
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
  EXPECT_EQ(Record(doc, 0).mDelay, 11) << "frame 1 stays";
  Toggle(doc);
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
}

TEST_F(DocCommandTableTest, ANumberWithoutARowGoesToTheFrameworksDocument) {
  CGIFDoc* doc = MakeDoc(1);
  // The framework's document knows nothing of the crop tool's own number: it stays off, and is not
  // handled.
  EXPECT_EQ(State(doc, cmd_KLCropTool), "off");
  EXPECT_FALSE(doc->ObeyCommand(cmd_KLCropTool, nullptr));
  EXPECT_EQ(mObserver.Take(), "");
}

}  // namespace
