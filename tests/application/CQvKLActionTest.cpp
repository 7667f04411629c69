// The action base: its save list, its swaps, its first run, and what each action class asks the
// windows to refresh, checked through window doubles.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLDisposalAction.h"
#include "application/actions/CKLDragCopy.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CKLInterlaceAction.h"
#include "application/actions/CKLLoopingAction.h"
#include "application/actions/CKLMoveFrames.h"
#include "application/actions/CKLRemoveTrans.h"
#include "application/actions/CQvKLAction.h"
#include "application/actions/CQvKLDelete.h"
#include "application/actions/CResizeAction.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LControl.h"
#include "platform/toolbox/MacMenus.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"

using namespace actiontest;

namespace {

// An action whose runs are the test's.
class ProbeAction : public CQvKLAction {
 public:
  // String index 5 is also what CKLDelayAction is built with, and the Edit menu names a probe
  // "Delay". A nonzero alreadyDone makes the action count as already run, so posting it runs
  // nothing.
  ProbeAction(CGIFDoc* doc, u8 alreadyDone = 0) : CQvKLAction(kActionStringsID, 5, alreadyDone, doc) {}
  // The default hooks do nothing, so a test that only counts runs need not set them.
  std::function<void(ProbeAction&)> redo = [](ProbeAction&) {};
  std::function<void(ProbeAction&)> undo = [](ProbeAction&) {};
  // These counts go up before the hook is called, so a run whose hook throws is still counted.
  int redos = 0;
  int undos = 0;

 protected:
  void RedoSelf() override {
    ++redos;
    redo(*this);
  }
  void UndoSelf() override {
    ++undos;
    undo(*this);
  }
};

class CQvKLActionTest : public ActionTest {};

// ErrorOf yields the code raised inside the lambda. Both the base constructor and a subclass raise
// 27 when given no document.
TEST_F(CQvKLActionTest, ANullDocumentIsRefused) {
  EXPECT_EQ(ErrorOf([] { ProbeAction action(nullptr); }), 27u);
  EXPECT_EQ(ErrorOf([] { CQvKLDelete action(5000, 1, 0, nullptr); }), 27u);
}

TEST_F(CQvKLActionTest, EachSaveRecordHoldsItsOwnKindAndTheListIsFreedByIt) {
  CGIFDoc* doc = MakeDoc(4);
  auto action = std::make_unique<ProbeAction>(doc);
  action->SaveFrameInfoAtIndex(0);
  action->SaveMaskAtIndex(1);
  action->SaveImageAtIndex(2);
  action->SaveFrameAtIndex(3);
  ASSERT_EQ(action->GetSaveCount(), 4u);
  // Each Save call appends one record that holds the document index it was given, so here record k
  // holds index k.
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(action->GetListItemDocIndex(k), k);
  EXPECT_NE(dynamic_cast<QvGIFFrameInfo*>(action->GetSaved<QvImgFmtFrameInfo>(0)), nullptr);
  EXPECT_NE(action->GetSaved<QvBitmapImage>(1), nullptr);
  EXPECT_NE(action->GetSaved<QvIndexedImage>(2), nullptr);
  EXPECT_NE(dynamic_cast<QvGIFFrame*>(action->GetSaved<QvImage>(3)), nullptr);
  // A record answers for its own kind only, and a swap of another kind refuses it before changing
  // anything.
  EXPECT_EQ(action->GetSaved<QvImage>(0), nullptr);
  EXPECT_EQ(action->GetSaved<QvIndexedImage>(1), nullptr);
  EXPECT_EQ(action->GetSaved<QvBitmapImage>(2), nullptr);
  // Frame 1's mask pointer is kept so the test can show that the refused RestoreMasks left it in
  // place.
  QvBitmapImage* mask = Frame(doc, 1).GetMaskPtr();
  EXPECT_EQ(ErrorOf([&] { action->RestoreMasks(); }), 27u);
  EXPECT_EQ(Frame(doc, 1).GetMaskPtr(), mask);
  // Freed each by its own kind: the sanitizer build reports a record deleted as an image.
  action.reset();
  // Freeing the saved records leaves the document's frame order untouched.
  EXPECT_EQ(Order(doc), "0 1 2 3");
}

TEST_F(CQvKLActionTest, SaveListOperationsRefuseMissingRecordsAndObjects) {
  CGIFDoc* doc = MakeDoc(2);
  ProbeAction action(doc);
  // With an empty list, lookups by record index and the restores that walk the list raise 27.
  EXPECT_EQ(ErrorOf([&] { action.GetSaved<QvImage>(0); }), 27u);
  EXPECT_EQ(ErrorOf([&] { action.GetListItemDocIndex(0); }), 27u);
  EXPECT_EQ(ErrorOf([&] { action.RecutFrames(); }), 27u);
  EXPECT_EQ(ErrorOf([&] { action.RestoreGlobalInfo(); }), 27u);
  // AppendListItem adds a record that holds only a document index and no saved object.
  action.AppendListItem(7);
  EXPECT_EQ(action.GetListItemDocIndex(0), 7u);
  EXPECT_EQ(action.GetSaved<QvImage>(0), nullptr);
  // The record holds nothing to swap.
  const std::function<void()> swaps[] = {[&] { action.RestoreFrames(); }, [&] { action.RestoreImages(); },
                                         [&] { action.RestoreMasks(); }, [&] { action.RestoreFrameInfo(); },
                                         [&] { action.RestoreCutFrames(); }};
  for (const auto& swap : swaps) EXPECT_EQ(ErrorOf(swap), 27u);
  // Index 2 is past the last of two frames. The failed save adds no record, so the count stays at
  // the one appended.
  EXPECT_EQ(ErrorOf([&] { action.SaveFrameAtIndex(2); }), 27u);  // no such frame
  EXPECT_EQ(action.GetSaveCount(), 1u);
  EXPECT_EQ(Order(doc), "0 1");
}

TEST_F(CQvKLActionTest, ANullGlobalRecordIsRefused) {
  CGIFDoc* doc = MakeDoc(1);
  ProbeAction action(doc);
  // ReleaseFormatInfoPtr hands over the animation's global record and the test deletes it, leaving
  // the animation without one. Saving and restoring then both raise 27.
  delete doc->GetAnimPtr()->ReleaseFormatInfoPtr();
  EXPECT_EQ(ErrorOf([&] { action.SaveGlobalInfo(); }), 27u);
  EXPECT_EQ(ErrorOf([&] { action.RestoreGlobalInfo(); }), 27u);
}

TEST_F(CQvKLActionTest, GlobalStateSwapsBackAndForth) {
  CGIFDoc* doc = MakeDoc(1);
  QvAnimation* animation = doc->GetAnimPtr();
  ProbeAction action(doc);
  action.SaveGlobalInfo();
  action.SaveGlobalSize();
  action.SaveBackgroundColor();
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  global->mLoopCount = 9;
  animation->SetGlobalSize(40, 30);
  const QvRGBColor before = *doc->GetBackgroundColor();
  doc->SetBackgroundColor({1, 2, 3});

  // Each Restore swaps the saved state with the live state instead of only copying it back. This
  // first pass brings back loop count 0 and size 100×100, and the second pass below brings back
  // the edits (9 and 40).
  action.RestoreGlobalInfo();
  action.RestoreGlobalSize();
  action.RestoreBackgroundColor();
  EXPECT_EQ(dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr())->mLoopCount, 0);
  EXPECT_EQ(animation->GetGlobalWidth(), 100u);
  EXPECT_EQ(animation->GetGlobalHeight(), 100u);
  EXPECT_EQ(doc->GetBackgroundColor()->red, before.red);
  // The restored background reaches frame 0's own background, not only the document's.
  EXPECT_EQ(Frame(doc, 0).GetBackgroundColor().blue, before.blue);

  action.RestoreGlobalInfo();
  action.RestoreGlobalSize();
  action.RestoreBackgroundColor();
  EXPECT_EQ(dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr())->mLoopCount, 9);
  EXPECT_EQ(animation->GetGlobalWidth(), 40u);
  EXPECT_EQ(doc->GetBackgroundColor()->blue, 3);
}

TEST_F(CQvKLActionTest, AFailedFirstRunLeavesNothingSavedSoTheNextRunStartsAfresh) {
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {0, 2});
  auto* action = new ProbeAction(doc);
  bool fail = true;
  // The first run saves the selected frames' info and the global record, then throws while fail is
  // set. Later runs only swap the frame info.
  action->redo = [&](ProbeAction& a) {
    if (!a.IsVirgin()) {
      a.RestoreFrameInfo();
      return;
    }
    a.SaveSelectedFrameInfo();
    a.SaveGlobalInfo();
    if (fail) QV_THROW(28);
    // This line is reached only when the run succeeds. It sets delay 99 on the frame of each saved
    // record, so with selection {0,2} frames 0 and 2 become 99 while frame 1 keeps 11.
    for (u32 k = 0; k < a.GetSaveCount(); ++k) Record(doc, a.GetListItemDocIndex(k)).mDelay = 99;
  };
  action->undo = [](ProbeAction& a) { a.RestoreFrameInfo(); };
  // PostAction passes the run's error on to the caller.
  EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 28u);
  // Held, not done, still to run for the first time, holding nothing.
  EXPECT_TRUE(action->IsVirgin());
  EXPECT_FALSE(action->IsDone());
  EXPECT_EQ(action->GetSaveCount(), 0u);
  // The saves made before the throw were dropped, so no global record is left to restore.
  EXPECT_EQ(ErrorOf([&] { action->RestoreGlobalInfo(); }), 27u);
  // The failed action is still held as the document's action, in its not-done state, so the menu
  // offers to redo it.
  EXPECT_EQ(UndoText(doc), "Redo Delay");

  fail = false;
  // With fail cleared, this toggle is a first run again. It makes two fresh records (frames 0 and
  // 2) rather than swapping.
  Toggle(doc);
  EXPECT_EQ(action->GetSaveCount(), 2u);
  EXPECT_EQ(Record(doc, 0).mDelay, 99);
  EXPECT_EQ(Record(doc, 1).mDelay, 11);
  // This toggle undoes by swapping the saved info back, so frames 0 and 2 return to their delays
  // from before the run, 10 and 12.
  Toggle(doc);
  EXPECT_EQ(Record(doc, 0).mDelay, 10);
  EXPECT_EQ(Record(doc, 2).mDelay, 12);
}

TEST_F(CQvKLActionTest, TheUndoCommandTogglesOneActionAndEveryRunMarksTheDocumentModified) {
  CGIFDoc* doc = MakeDoc(2);
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  auto* action = new ProbeAction(doc);
  doc->PostAction(action);
  EXPECT_EQ(action->redos, 1);
  EXPECT_FALSE(action->IsVirgin());
  EXPECT_TRUE(doc->IsModified());
  // The flag is cleared first to show that undo and redo set it again.
  doc->SetModified(false);
  // Each toggle alternates undo and redo of the one held action. Undo then redo leaves one undo,
  // and two runs counting the first.
  Toggle(doc);
  Toggle(doc);
  EXPECT_EQ(action->undos, 1);
  EXPECT_EQ(action->redos, 2);
  Toggle(doc);
  EXPECT_EQ(action->undos, 2);
  EXPECT_TRUE(doc->IsModified()) << "an undo leaves the document modified";

  // Made already done: posting runs nothing and the first undo is a swap, not a first run.
  auto* done = new ProbeAction(doc, 1);
  EXPECT_FALSE(done->IsVirgin());
  doc->PostAction(done);
  EXPECT_EQ(done->redos, 0);
  EXPECT_EQ(UndoText(doc), "Undo Delay");
  // Because the action counts as done, the first toggle calls UndoSelf.
  Toggle(doc);
  EXPECT_EQ(done->undos, 1);
}

TEST_F(CQvKLActionTest, TheEditMenuNamesTheHeldActionAndItsShortcutToggles) {
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {1});
  // In front, and the target, so that menu commands reach the document through its window.
  doc->GetWindowPtr()->Select();
  ASSERT_TRUE(RunScript({[] {}}));
  LCommander::SwitchTarget(doc->GetWindowPtr());
  doc->PostAction(new CQvKLDelete(5000, CQvKLDelete::kClearItem, 0, doc));
  // Refreshes the menus, reads item 1 of menu 130, and turns the Pascal string, whose length is in
  // byte 0, into a std::string.
  auto itemText = [&] {
    mApp->UpdateMenus();
    Str255 text{};
    GetMenuItemText(GetMenuHandle(130), 1, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  };
  EXPECT_EQ(itemText(), "Undo Delete Frames");
  ASSERT_TRUE(RunScript({[&] { Shortcut('z'); }}));
  EXPECT_EQ(Order(doc), "0 1 2");
  // Undoing the delete brought frame 1 back, and the menu item now offers Redo.
  EXPECT_EQ(itemText(), "Redo Delete Frames");
  ASSERT_TRUE(RunScript({[&] { Shortcut('z'); }}));
  EXPECT_EQ(Order(doc), "0 2");
  EXPECT_EQ(itemText(), "Undo Delete Frames");
}

// ---- what each class asks the windows to refresh

struct UpdateCase {
  // Label used by SCOPED_TRACE to tell the cases apart in failures.
  const char* name;
  // Builds the action under test for the document it is given.
  std::function<CQvKLAction*(CGIFDoc*)> make;
  // The name expected after "Undo " or "Redo " in the Edit menu.
  const char* undoText;
  // The log of a run in the shown document; %B stands for the background colour.
  std::string log;
};

// Replaces every %B with the colour's decimal red,green,blue. The search restarts from the front
// each time, which ends because the replacement holds no %B. For example, (255,0,0) turns
// "background:%B" into "background:255,0,0".
std::string WithColour(std::string log, const QvRGBColor& c) {
  const std::string colour = std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  for (size_t at = log.find("%B"); at != std::string::npos; at = log.find("%B")) log.replace(at, 2, colour);
  return log;
}

// Each row gives one action, its menu name and the exact refresh log expected from its run, undo
// and redo alike. Actions that only change frame settings log the background, then a refresh and a
// draw of the frames. The others log doc:draw first.
const UpdateCase kUpdateCases[] = {
    {"clear", [](CGIFDoc* d) { return new CQvKLDelete(5000, 1, 0, d); }, "Delete Frames",
     "doc:draw palette:frame1 palette:draw frames:rows frames:refresh frames:thumbnails"},
    {"cut", [](CGIFDoc* d) { return new CQvKLDelete(5000, 19, 0, d); }, "Cut",
     "doc:draw palette:frame1 palette:draw frames:rows frames:refresh frames:thumbnails"},
    {"move", [](CGIFDoc* d) { return new CKLMoveFrames(5, 5000, 40, 0, d); }, "Drag and Drop",
     "doc:draw palette:frame1 palette:draw frames:refresh frames:thumbnails frames:draw"},
    {"copy", [](CGIFDoc* d) { return new CKLDragCopy(1, 5000, 40, 0, d); }, "Drag and Drop",
     "doc:draw palette:frame1 palette:draw frames:rows frames:refresh frames:thumbnails"},
    {"delay", [](CGIFDoc* d) { return new CKLDelayAction(7, 5000, 5, 0, d); }, "Delay",
     "background:%B frames:refresh frames:draw"},
    {"disposal", [](CGIFDoc* d) { return new CKLDisposalAction(kGIFDisposalBackground, 1, 5000, 6, 0, d); }, "Disposal",
     "background:%B frames:refresh frames:draw"},
    {"looping", [](CGIFDoc* d) { return new CKLLoopingAction(kQvLoopCount, 3, 5000, 7, 0, d); }, "Looping",
     "background:%B frames:refresh frames:draw"},
    {"interlace", [](CGIFDoc* d) { return new CKLInterlaceAction(1, 5000, 43, 0, d); }, "Interlace",
     "background:%B frames:refresh frames:draw"},
    {"remove transparency", [](CGIFDoc* d) { return new CKLRemoveTrans(5000, 31, d); }, "Remove Transparency",
     "doc:draw background:%B frames:refresh icon:0 icon:3 frames:draw"},
    {"crop",
     [](CGIFDoc* d) {
       return new CCropAction(0, d, QvUnsRect32{1, 1, 3, 3});
     },
     "Crop", "doc:draw background:%B palette:frame1 palette:draw frames:refresh icon:1 frames:draw"},
    {"resize", [](CGIFDoc* d) { return new CResizeAction(0, d, 8, 6); }, "Resize",
     "doc:draw palette:frame1 palette:draw frames:header frames:refresh frames:thumbnails"},
    {"flip image", [](CGIFDoc* d) { return new CKLFlipImage(5000, 4, 0, d, kQvKLFlipVertical); }, "Flip",
     "doc:draw background:%B palette:frame1 palette:draw frames:refresh icon:1 frames:draw"},
    {"flip frames", [](CGIFDoc* d) { return new CKLFlipFrames(5000, 4, 0, d, kQvKLFlipHorizontal); }, "Flip",
     "doc:draw background:%B palette:frame1 palette:draw frames:refresh icon:0 icon:3 frames:draw"},
};

// Each case runs its action on a fresh document, then undoes and redoes it, expecting the same log
// and the matching Edit menu text each time.
TEST_F(CQvKLActionTest, EachActionRefreshesWhatItsFlagsAskInOrderAndNamesItselfInTheEditMenu) {
  for (const UpdateCase& c : kUpdateCases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(5);
    // Selection {0,3} and current frame 1 differ, so the log shows which one an action refreshes:
    // icon:0 icon:3 for the selection, icon:1 for the current frame.
    Select(doc, {0, 3});
    SetCurrent(doc, 1);
    // The colour is expanded once, before the run, and reused for undo and redo, so all three must
    // log the same colour.
    const std::string expected = WithColour(c.log, *doc->GetBackgroundColor());
    CQvKLAction* action = c.make(doc);
    EXPECT_EQ(Recorded([&] { doc->PostAction(action); }), expected) << "run";
    EXPECT_EQ(UndoText(doc), std::string("Undo ") + c.undoText);
    EXPECT_EQ(Recorded([&] { Toggle(doc); }), expected) << "undo";
    EXPECT_EQ(UndoText(doc), std::string("Redo ") + c.undoText);
    EXPECT_EQ(Recorded([&] { Toggle(doc); }), expected) << "redo";
    // Each case deletes its document so the next case starts from five fresh frames.
    delete doc;
  }
}

TEST_F(CQvKLActionTest, AnActionInADocumentNotShownRedrawsOnlyItsOwnWindow) {
  CGIFDoc* doc = MakeDoc(5);
  CGIFDoc* other = MakeDoc(2);
  // The document made last is the current one, so doc is not the one shown.
  ASSERT_EQ(CKinoloopApp::GetCurrentDocPtr(), other);
  Select(doc, {1, 3});
  EXPECT_EQ(Recorded([&] { doc->PostAction(new CQvKLDelete(5000, 1, 0, doc)); }), "doc:draw");
  // The frame slider still follows the count.
  auto* slider = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider();
  ASSERT_NE(slider, nullptr);
  // Deleting frames 1 and 3 of five leaves three, and the slider's maximum is 2, one less than the
  // count. After the undo, five frames give 4.
  EXPECT_EQ(slider->GetMaxValue(), 2);
  EXPECT_EQ(Recorded([&] { Toggle(doc); }), "doc:draw");
  EXPECT_EQ(slider->GetMaxValue(), 4);
  // A delay change in a document that is not shown refreshes nothing at all.
  EXPECT_EQ(Recorded([&] { doc->PostAction(new CKLDelayAction(3, 5000, 5, 0, doc)); }), "");
}

}  // namespace
