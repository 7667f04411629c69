// Deleting, moving and copying frames: order and selection after each run, undo and redo, and a
// failing step that leaves the frames as they stood.

#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CKLDragCopy.h"
#include "application/actions/CKLMoveFrames.h"
#include "application/actions/CQvKLDelete.h"

using namespace actiontest;

namespace {

// Adds nothing to ActionTest; each test builds its own document with MakeDoc and frees it when
// done.
class FrameListActionsTest : public ActionTest {};

// One move: the frames selected beforehand, the insertion index counted in the list as it stood
// before the move, and the expected order and selection as space-separated indices. The order
// names frames by where they stood before; the selection gives the new positions.
struct MoveCase {
  std::vector<u32> selected;
  u32 insertion;
  const char* order;
  const char* selection;
};

TEST_F(FrameListActionsTest, MovesReorderAndSelectTheMovedFramesAndUndoPutsThemBack) {
  // {1, 3} to 5: taking out 1 and 3 leaves 0 2 4, and index 5 is past the end, so the block goes
  // last as 0 2 4 1 3 and is selected at 3 and 4. {0, 4} to 2 lands before frame 2, giving 1 0 4 2
  // 3. A block moved to where it already stands changes nothing, yet its frames are still
  // selected.
  const MoveCase cases[] = {
      {{1, 3}, 0, "1 3 0 2 4", "0 1"},
      {{1, 3}, 5, "0 2 4 1 3", "3 4"},
      {{0, 4}, 2, "1 0 4 2 3", "1 2"},
      {{2}, 2, "0 1 2 3 4", "2"},
      {{0, 1, 2, 3, 4}, 3, "0 1 2 3 4", "0 1 2 3 4"},
      {{4}, 0, "4 0 1 2 3", "0"},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << c.insertion << " selected " << c.selected.size());
    CGIFDoc* doc = MakeDoc(5);
    Select(doc, c.selected);
    // Kept so the undo can be checked to restore the selection the move started from, not the one
    // it made.
    const std::string selectedBefore = Selected(doc);
    doc->PostAction(new CKLMoveFrames(c.insertion, 5000, 40, 0, doc));
    EXPECT_EQ(Order(doc), c.order);
    EXPECT_EQ(Selected(doc), c.selection);
    // Each Toggle flips the last action. The first undoes the move and the second redoes it, and
    // both must give the same order and selection each time.
    Toggle(doc);
    EXPECT_EQ(Order(doc), "0 1 2 3 4");
    EXPECT_EQ(Selected(doc), selectedBefore);
    Toggle(doc);
    EXPECT_EQ(Order(doc), c.order);
    EXPECT_EQ(Selected(doc), c.selection);
    delete doc;
  }
}

TEST_F(FrameListActionsTest, ClearAndCutTakeOutTheSelectedFramesAndUndoPutsThemBackUnselected) {
  CGIFDoc* doc = MakeDoc(6);
  // Kept so the undo can be checked to bring back the very object it cut.
  QvImage* two = doc->GetAnimPtr()->GetFrame(2);
  Select(doc, {2, 5});
  auto* action = new CQvKLDelete(5000, CQvKLDelete::kCutItem, 0, doc);
  doc->PostAction(action);
  EXPECT_EQ(Order(doc), "0 1 3 4");
  // The action holds both cut frames, one for each selected frame.
  EXPECT_EQ(action->GetSaveCount(), 2u);
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1 2 3 4 5");
  // Restored frames come back unselected, so the selection is empty rather than 2 and 5 again.
  EXPECT_EQ(Selected(doc), "");
  EXPECT_EQ(doc->GetAnimPtr()->GetFrame(2), two) << "the same frame object, not a copy";
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1 3 4");
  // Finalised and deleted while it holds the frames: the sanitizer build sees them freed.
  doc->PostAction(nullptr);
}

TEST_F(FrameListActionsTest, ACopyInsertsCopiesAtTheIndexAndSelectsExactlyThem) {
  CGIFDoc* doc = MakeDoc(5);
  Select(doc, {0, 1});
  // Copies of frames 0 and 1 go in before index 4 of the original list, so they follow frame 3 and
  // take positions 4 and 5.
  doc->PostAction(new CKLDragCopy(4, 5000, 40, 0, doc));
  EXPECT_EQ(Order(doc), "0 1 2 3 0 1 4");
  EXPECT_EQ(Selected(doc), "4 5");
  // Order names the copies after their sources, so only the frame pointers show that position 4
  // holds a new object.
  EXPECT_NE(doc->GetAnimPtr()->GetFrame(4), doc->GetAnimPtr()->GetFrame(0));
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1 2 3 4");
  Toggle(doc);
  EXPECT_EQ(Order(doc), "0 1 2 3 0 1 4");
  Toggle(doc);
  // Undone: the action holds the copies when it goes.
  doc->PostAction(nullptr);
  EXPECT_EQ(Order(doc), "0 1 2 3 4");
}

TEST_F(FrameListActionsTest, WithNothingSelectedEachListActionDoesNothingBothWays) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    CGIFDoc* doc = MakeDoc(3);
    CQvKLAction* action = kind == 0   ? static_cast<CQvKLAction*>(new CKLMoveFrames(0, 5000, 40, 0, doc))
                          : kind == 1 ? static_cast<CQvKLAction*>(new CKLDragCopy(1, 5000, 40, 0, doc))
                                      : static_cast<CQvKLAction*>(new CQvKLDelete(5000, 1, 0, doc));
    doc->PostAction(action);
    Toggle(doc);
    Toggle(doc);
    EXPECT_EQ(Order(doc), "0 1 2");
    // An empty selection leaves nothing to save, and after an undo and a redo the action still
    // reports itself done.
    EXPECT_EQ(action->GetSaveCount(), 0u);
    EXPECT_TRUE(action->IsDone());
    delete doc;
  }
}

// The action edits the failing animation in place of the document's.
template <class Action>
class OnAnimation : public Action {
 public:
  // Forwards each argument after the animation to the wrapped action's constructor as typed, so
  // the casts at the call site decide which types reach it.
  template <class... Args>
  OnAnimation(QvAnimation* animation, Args... args) : Action(args...), mAnimation(animation) {}
  QvAnimation* GetAnimPtr() override { return mAnimation; }

 private:
  QvAnimation* mAnimation;
};

// cuts and inserts say how many cuts or insertions FailingAnimation lets succeed before it fails,
// with -1 for never: 1 fails the second and 0 the first. code is the error the case expects, 27
// for a failed cut and 2 for a failed insertion.
struct FailureCase {
  const char* name;
  int kind;  // 0 move, 1 copy, 2 delete
  bool failOnUndo;
  int cuts;
  int inserts;
  u32 code;
};

TEST_F(FrameListActionsTest, AStepThatFailsPartWayLeavesTheFramesAndSelectionAsTheyStood) {
  const FailureCase cases[] = {
      {"move, second cut of the old places", 0, false, 1, -1, 27},
      {"move, second insertion", 0, false, -1, 1, 2},
      {"move undo, second insertion", 0, true, -1, 1, 2},
      {"move undo, last cut of the block", 0, true, 1, -1, 27},
      {"copy, second insertion", 1, false, -1, 1, 2},
      {"copy undo, second cut", 1, true, 1, -1, 27},
      {"delete, second cut", 2, false, 1, -1, 27},
      {"delete undo, second insertion", 2, true, -1, 1, 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The document only carries the action; every edit goes to the local FailingAnimation through
    // OnAnimation.
    CGIFDoc* doc = MakeDoc(1);
    FailingAnimation animation;
    for (u32 k = 0; k < 5; ++k) animation.Append(MakeFrame(u8(k), 4, 3, 0, 0), 0);
    Select(&animation, {1, 3});
    CQvKLAction* action =
        c.kind == 0 ? static_cast<CQvKLAction*>(
                          new OnAnimation<CKLMoveFrames>(&animation, 0u, short(5000), short(40), u8(0), doc))
        : c.kind == 1
            ? static_cast<CQvKLAction*>(
                  new OnAnimation<CKLDragCopy>(&animation, 4u, short(5000), short(40), u8(0), doc))
            : static_cast<CQvKLAction*>(new OnAnimation<CQvKLDelete>(&animation, short(5000), short(1), u8(0), doc));
    // Undo cases first run the action with no fault set, so the snapshot taken next is the done
    // state that the failing undo must keep.
    if (c.failOnUndo) doc->PostAction(action);
    const std::string order = Order(&animation), selection = Selected(&animation);
    animation.cutsBeforeFailure = c.cuts;
    animation.insertsBeforeFailure = c.inserts;
    if (c.failOnUndo) {
      EXPECT_EQ(ErrorOf([&] { Toggle(doc); }), c.code);
      // A failing undo leaves the action in its done state.
      EXPECT_TRUE(action->IsDone());
    } else {
      EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), c.code);
      // A failing first run must leave the action virgin and holding no frames.
      EXPECT_EQ(action->GetSaveCount(), 0u);
      EXPECT_TRUE(action->IsVirgin());
    }
    EXPECT_EQ(Order(&animation), order);
    EXPECT_EQ(Selected(&animation), selection);
    // Once the fault is gone the same toggle works.
    animation.cutsBeforeFailure = animation.insertsBeforeFailure = -1;
    // With no fault, an undo and a redo bring the animation back to the snapshot.
    Toggle(doc);
    Toggle(doc);
    EXPECT_EQ(Order(&animation), order);
    doc->PostAction(nullptr);
    delete doc;
  }
}

TEST_F(FrameListActionsTest, AFrameAnUndoCannotTakeBackOutStaysTheAnimationsAlone) {
  // The second frame cannot go back in, nor can the first be taken out again: the first stays in
  // the animation, which alone owns it from then on (the sanitizer build reports a double free).
  CGIFDoc* doc = MakeDoc(1);
  {
    FailingAnimation animation;
    for (u32 k = 0; k < 5; ++k) animation.Append(MakeFrame(u8(k), 4, 3, 0, 0), 0);
    Select(&animation, {1, 3});
    doc->PostAction(new OnAnimation<CQvKLDelete>(&animation, short(5000), short(1), u8(0), doc));
    EXPECT_EQ(Order(&animation), "0 2 4");
    // The first insertion succeeds and the second fails, and then the first cut fails as well.
    // That cut would take frame 1 back out, so frame 1 stays in between 0 and 2.
    animation.insertsBeforeFailure = 1;
    animation.cutsBeforeFailure = 0;
    EXPECT_EQ(ErrorOf([&] { Toggle(doc); }), 2u);
    EXPECT_EQ(Order(&animation), "0 1 2 4");
    // Nor does the action put it in twice.
    EXPECT_EQ(ErrorOf([&] { Toggle(doc); }), 27u);
    EXPECT_EQ(Order(&animation), "0 1 2 4");
    doc->PostAction(nullptr);
  }
  delete doc;
}

}  // namespace
