// The document's command rows, run and asked on a document made without any window: the menu
// state of each row in the states of a document, and the rows that change the model alone.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "DocModelTestSupport.h"
#include "application/app/KLCommands.h"
#include "application/app/KLMessages.h"
#include "application/commands/KLDocCommand.h"
#include "application/document/KLCommandTable.h"
#include "platform/framework/LAction.h"
#include "platform/framework/LUndoer.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"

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

// The current frame is the model's: the frame commands and the window's messages move it without
// any window, each ask is told (also one that moves nothing), and the menu state follows it.
TEST_F(DocCommandTableTest, TheCurrentFrameMovesOnAModelWithoutAWindow) {
  CGIFDoc* doc = MakeDoc(3);
  EXPECT_EQ(doc->GetCurrentFrame(), 0u);
  auto message = [&](MessageT m, void* param) {
    return [doc, m, param] { doc->ListenToMessage(m, param); };
  };
  auto command = [&](CommandT c) {
    return [doc, c] { ASSERT_TRUE(doc->ObeyCommand(c, nullptr)); };
  };
  u32 sliderAt = 1;
  struct Step {
    const char* what;
    std::function<void()> run;
    u32 current;
    const char* heard;
    const char* first;  // the state of First Frame (and Previous Frame) afterwards
    const char* last;   // the state of Last Frame (and Next Frame)
  };
  const Step steps[] = {
      {"next frame", command(cmd_KLNextFrame), 1, "set:1", "on", "on"},
      {"last frame", command(cmd_KLLastFrame), 2, "set:2", "on", "off"},
      {"past the last: nothing moves", command(cmd_KLNextFrame), 2, "set:3", "on", "off"},
      {"the next button wraps to the first", message(msg_KLNextFrame, nullptr), 0, "set:0", "off", "on"},
      {"the previous button wraps to the last", message(msg_KLPreviousFrame, nullptr), 2, "set:2", "on", "off"},
      {"the slider tells the floating windows too", message(msg_KLFrameSliderMoved, &sliderAt), 1,
       "set:1 current:1", "on", "on"},
      {"first frame", command(cmd_KLFirstFrame), 0, "set:0", "off", "on"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(doc->GetCurrentFrame(), s.current);
    EXPECT_EQ(mObserver.Take(), s.heard);
    EXPECT_EQ(State(doc, cmd_KLFirstFrame), s.first);
    EXPECT_EQ(State(doc, cmd_KLPreviousFrame), s.first);
    EXPECT_EQ(State(doc, cmd_KLLastFrame), s.last);
    EXPECT_EQ(State(doc, cmd_KLNextFrame), s.last);
  }

  // The current frame taken out: the last one is current, and stays so once the frame is back.
  doc->AskForFrame(2);
  Select(doc, {2});
  ASSERT_TRUE(doc->ObeyCommand(cmd_Clear, nullptr));
  EXPECT_EQ(doc->GetCurrentFrame(), 1u);
  Toggle(doc);
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(doc->GetCurrentFrame(), 1u);
  EXPECT_THROW(doc->ListenToMessage(msg_KLSetFrame, nullptr), QvErrorCode);
}

// Onion skin, transfer rate and playback are the model's too: each change is told once, and playback
// goes back to the frame it started from when it stops.
TEST_F(DocCommandTableTest, OnionSkinRateAndPlaybackWorkWithoutAWindow) {
  CGIFDoc* doc = MakeDoc(3);
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLOnionNext, nullptr));
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLOnionNext, nullptr));
  EXPECT_EQ(doc->GetOnionSkinningMode(), 1);
  EXPECT_EQ(mObserver.Take(), "onion") << "told once: the second changes nothing";
  doc->ListenToMessage(msg_KLOnionPrevious, nullptr);
  EXPECT_EQ(doc->GetOnionSkinningMode(), 2);
  EXPECT_EQ(mObserver.Take(), "onion");

  SInt32 item = CGIFDoc::kSimRate28k8;
  doc->ListenToMessage(msg_KLTransferRate, &item);
  EXPECT_EQ(doc->GetTransferRate(), 28800u);
  item = CGIFDoc::kSimRateCustom;
  doc->ListenToMessage(msg_KLTransferRate, &item);
  EXPECT_EQ(doc->GetTransferRate(), 28800u) << "nobody to ask: the rate stays";
  EXPECT_EQ(mObserver.Take(), "rate:6 rate:6");

  doc->AskForFrame(1);
  mObserver.Take();
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLPlayStop, nullptr));
  EXPECT_TRUE(doc->IsPlaying());
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLPause, nullptr));
  EXPECT_TRUE(doc->IsPaused());
  EXPECT_EQ(mObserver.Take(), "started shown:0");
  doc->AskForFrame(2);  // as a step of playback would
  mObserver.Take();
  ASSERT_TRUE(doc->ObeyCommand(cmd_KLPlayStop, nullptr));
  EXPECT_FALSE(doc->IsPlaying());
  EXPECT_EQ(doc->GetCurrentFrame(), 1u);
  EXPECT_EQ(mObserver.Take(), "stopped set:1 shown:0");
}

TEST_F(DocCommandTableTest, ANumberWithoutARowGoesToTheFrameworksDocument) {
  CGIFDoc* doc = MakeDoc(1);
  // The framework's document knows nothing of the crop tool's own number: it stays off, and is not
  // handled.
  EXPECT_EQ(State(doc, cmd_KLCropTool), "off");
  EXPECT_FALSE(doc->ObeyCommand(cmd_KLCropTool, nullptr));
  EXPECT_EQ(mObserver.Take(), "");
}

// The document sees its commands only as the table it was made with: it asks it for the menu state,
// runs what it runs and posts the step it leaves; what the table does not run goes to the framework's
// document; keys without the command key go to the table. A document made without a table leaves
// everything to the framework's document.
TEST_F(DocCommandTableTest, TheDocumentAsksTheTableItWasMadeWith) {
  struct Step : LAction {
    explicit Step(int& done) : mDone(done) {}
    void RedoSelf() override { ++mDone; }
    void UndoSelf() override { --mDone; }
    int& mDone;
  };
  constexpr CommandT kOwn = 9001;
  struct Table : KLCommandTable {
    bool FindStatus(CGIFDoc&, CommandT command, Boolean& outEnabled, unsigned char* outName) const override {
      if (command != kOwn) return false;
      outEnabled = true;
      outName[0] = 3;
      std::memcpy(outName + 1, "Own", 3);
      return true;
    }
    bool Run(CGIFDoc&, CommandT command, void*, std::unique_ptr<LAction>& action) const override {
      if (command != kOwn) return false;
      action = std::make_unique<Step>(done);
      return true;
    }
    void HandleKey(CGIFDoc&, const EventRecord& event) const override {
      keys += char(event.message & charCodeMask);
    }
    mutable int done = 0;
    mutable std::string keys;
  } table;
  CGIFDoc::SetCommandTable(&table);
  CGIFDoc* doc = MakeDoc(1);
  CGIFDoc::SetCommandTable(nullptr);
  CGIFDoc* bare = MakeDoc(1);
  CGIFDoc::SetCommandTable(&KLDocCommandRows());

  EXPECT_EQ(State(doc, kOwn), "on Own");
  ASSERT_TRUE(doc->ObeyCommand(kOwn, nullptr));
  EXPECT_EQ(table.done, 1);
  Toggle(doc);
  EXPECT_EQ(table.done, 0) << "the step went to the document's undoer";
  EXPECT_EQ(State(doc, cmd_KLLooping), "off") << "a row of the program's, but not of this table";
  EXPECT_FALSE(doc->ObeyCommand(cmd_KLLooping, nullptr));
  EventRecord key{};
  key.what = keyDown;
  key.message = 'x';
  doc->HandleKeyPress(key);
  key.message = 'y';
  key.modifiers = cmdKey;
  doc->HandleKeyPress(key);
  EXPECT_EQ(table.keys, "x") << "a key with the command key is the menus'";

  EXPECT_EQ(State(bare, kOwn), "off");
  EXPECT_EQ(State(bare, cmd_KLLooping), "off");
  EXPECT_FALSE(bare->ObeyCommand(cmd_KLLooping, nullptr));
  bare->HandleKeyPress(key);
}

}  // namespace
