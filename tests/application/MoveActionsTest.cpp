// The move tool's drag (magnifications, Shift lock, the screen's edges, drag-out), arrow-key nudges
// as one undo step per run, and the canvas's auto-scroll during a drag.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "CanvasInputScript.h"
#include "application/actions/CBckgndAction.h"
#include "application/actions/CQvArrowAction.h"
#include "application/actions/CQvNudgeAction.h"
#include "application/actions/KLModifiers.h"
#include "application/actions/QvAutoScroll.h"
#include "platform/framework/LAttachment.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/UDesktop.h"

using namespace actiontest;

namespace {

// Drives the move tool through scripted mouse samples. Each MakeMoveDoc document makes its canvas
// the last pane clicked, which TrackMove needs (without it TrackMove fails with 27).
class MoveActionsTest : public ActionTest {
 protected:
  // A one-frame document whose frame is w x h at (left, top) on a 100 x 100 screen; the canvas is
  // the last pane clicked, as for a click of the move tool.
  CGIFDoc* MakeMoveDoc(u32 w, u32 h, u16 left, u16 top) {
    CGIFDoc* doc = MakeDoc(1);
    // Swap returns the frame it replaces, and that frame is deleted here.
    delete doc->GetAnimPtr()->Swap(0, MakeFrame(7, w, h, left, top));
    LPane::SetLastPaneClicked(doc->GetFrameViewPtr());
    return doc;
  }
  static std::string Position(CGIFDoc* doc, u32 index = 0) {
    const QvGIFFrameInfo& record = Record(doc, index);
    return std::to_string(record.mLeft) + "," + std::to_string(record.mTop);
  }
  // The CanvasInputScript feeds the samples while it lives, so it must outlive the TrackMove call.
  // A magnification of -1 leaves the canvas as it is.
  static void Drag(CGIFDoc* doc, std::vector<MouseSample> samples, int mag = -1) {
    if (mag >= 0) doc->GetFrameViewPtr()->SetMagnification(u8(mag), 0);
    CanvasInputScript input(std::move(samples));
    CQvArrowAction::TrackMove(doc, SMouseDownEvent{});
  }
};

TEST_F(MoveActionsTest, TheDragMovesByImagePixelsForTheMagnificationAndStaysOnTheScreen) {
  constexpr u16 kShift = kKLModShift;
  struct Case {
    const char* name;
    int mag;
    u32 width;
    std::vector<MouseSample> samples;  // the first is where the button went down
    std::string expected;
  };
  // Magnifications 3, 4, 5 and 6 are 1:2, 1:1, 2:1 and 4:1. At 4:1 a mouse move of 8 is 2 image
  // pixels, so 20 goes to 22. At 2:1, -3 and +3 become -1 and +1. With Shift, a move of (10, 3)
  // keeps only the 10. A 30 x 10 frame can reach at most (70, 90).
  const std::vector<Case> cases = {
      {"1:1", 4, 30, {{200, 150}, {205, 140}}, "25,10"},
      {"4:1 divides", 6, 30, {{200, 150}, {208, 150}}, "22,20"},
      {"2:1 truncates toward zero", 5, 30, {{200, 150}, {197, 153}}, "19,21"},
      {"1:2 multiplies", 3, 30, {{200, 150}, {208, 150}}, "36,20"},
      {"Shift keeps the longer axis", 4, 30, {{200, 150}, {210, 153, kShift}}, "30,20"},
      {"Shift on the vertical axis", 4, 30, {{200, 150}, {203, 160, kShift}}, "20,30"},
      {"releasing Shift re-evaluates from the start", 4, 30, {{200, 150}, {210, 153, kShift}, {210, 153}}, "30,23"},
      {"pressing Shift re-evaluates from the start", 4, 30, {{200, 150}, {210, 153}, {210, 153, kShift}}, "30,20"},
      {"not left of 0", 4, 30, {{200, 150}, {100, 100}}, "0,0"},
      {"not right of the screen", 4, 30, {{200, 150}, {400, 400}}, "70,90"},
      {"a frame wider than the screen stays at 0", 4, 120, {{200, 150}, {230, 150}}, "0,20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A frame wider than the screen starts at 0, the only place left for it.
    CGIFDoc* doc = MakeMoveDoc(c.width, 10, c.width > 100 ? 0 : 20, 20);
    Drag(doc, c.samples, c.mag);
    EXPECT_EQ(Position(doc), c.expected);
    delete doc;
  }
}

TEST_F(MoveActionsTest, AMoveIsOneUndoStepThatRestoresTheRecordExactly) {
  CGIFDoc* doc = MakeMoveDoc(30, 10, 20, 20);
  // A field the move never touches, set so that undo is seen to restore the whole record.
  Record(doc, 0).mDelay = 77;
  // Only the last sample counts: (+11, +10) from where the button went down.
  Drag(doc, {{200, 150}, {203, 151}, {206, 155}, {211, 160}});
  EXPECT_EQ(Position(doc), "31,30");
  EXPECT_EQ(UndoText(doc), "Undo Move Frame");
  Toggle(doc);
  EXPECT_EQ(Position(doc), "20,20");
  EXPECT_EQ(Record(doc, 0).mDelay, 77);
  EXPECT_EQ(Record(doc, 0).mWidth, 30);
  Toggle(doc);
  EXPECT_EQ(Position(doc), "31,30");
}

TEST_F(MoveActionsTest, AClickThatDoesNotMoveTheFrameLeavesNoUndoStepButMarksTheDocumentModified) {
  CGIFDoc* doc = MakeMoveDoc(30, 10, 20, 20);
  doc->SetModified(false);
  // Button up where it went down: the frame stays put, yet the document is still marked modified.
  Drag(doc, {{200, 150}, {200, 150}});
  EXPECT_EQ(Position(doc), "20,20");
  EXPECT_EQ(UndoText(doc), "Can't Undo");
  EXPECT_TRUE(doc->IsModified());
}

// Hears the drag-start messages of a canvas.
class DragStartListener : public LAttachment {
 public:
  DragStartListener() : LAttachment(msg_KLFrameViewDragStart, true) {}
  int count = 0;
  CQvFrameView* view = nullptr;
  SInt16 clickH = 0;

 protected:
  // Records the count, the view and the click's horizontal position from the FrameViewDragInfo it
  // receives.
  void ExecuteSelf(MessageT, void* ioParam) override {
    const auto* info = static_cast<FrameViewDragInfo*>(ioParam);
    ++count;
    view = info->view;
    clickH = info->mouseDown.whereLocal.h;
  }
};

TEST_F(MoveActionsTest, LeavingTheWindowPutsTheFrameBackAndStartsADragOfIt) {
  CGIFDoc* doc = MakeMoveDoc(30, 10, 20, 20);
  DragStartListener listener;
  doc->GetFrameViewPtr()->AddAttachment(&listener, nullptr, false);
  SMouseDownEvent click{};
  // Point lists v before h, so h is 200, the value the listener must report.
  click.whereLocal = Point{150, 200};
  {
    // The sample at -20000 is far outside the window; that is what starts the drag-out.
    CanvasInputScript input({{200, 150}, {210, 155}, {-20000, -20000}, {230, 170}});
    CQvArrowAction::TrackMove(doc, click);
  }
  doc->GetFrameViewPtr()->RemoveAttachment(&listener);
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(listener.view, doc->GetFrameViewPtr());
  EXPECT_EQ(listener.clickH, 200) << "the receiver gets the click that started the move";
  EXPECT_EQ(Position(doc), "20,20");
  EXPECT_EQ(UndoText(doc), "Can't Undo");
}

TEST_F(MoveActionsTest, WithoutACanvasUnderTheClickTheMoveFailsAndChangesNothing) {
  CGIFDoc* doc = MakeMoveDoc(30, 10, 20, 20);
  LPane::SetLastPaneClicked(nullptr);
  CanvasInputScript input({{200, 150}, {210, 150}});
  // With no canvas clicked, TrackMove raises 27 before touching the frame or the undo list.
  EXPECT_EQ(ErrorOf([&] { CQvArrowAction::TrackMove(doc, SMouseDownEvent{}); }), 27u);
  EXPECT_EQ(Position(doc), "20,20");
  EXPECT_EQ(UndoText(doc), "Can't Undo");
}

// ---- nudges

class NudgeTest : public MoveActionsTest {
 protected:
  // Returns whether the key was handled.
  static bool Key(CGIFDoc* doc, i8 key) { return CQvNudgeAction::HandleArrowKey(doc, key); }
};

TEST_F(NudgeTest, ARunOfArrowKeysIsOneUndoStepAndTheNextKeyAfterUndoStartsANewOne) {
  CGIFDoc* doc = MakeMoveDoc(4, 3, 10, 10);
  // Keys for a document whose window is not in front are ignored, so this must hold first.
  ASSERT_EQ(UDesktop::FetchTopRegular(), doc->GetWindowPtr());
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
  // The held action is the run; the same object must still be held after later keys.
  LAction* run = HeldAction(doc);
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
  EXPECT_EQ(HeldAction(doc), run);
  EXPECT_EQ(Position(doc), "13,10");
  EXPECT_EQ(UndoText(doc), "Undo Nudge Frame");

  Toggle(doc);
  EXPECT_EQ(Position(doc), "10,10");
  Toggle(doc);
  EXPECT_EQ(Position(doc), "13,10");

  // After an undo the next key starts a new run, so a second undo takes back only the move down.
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyDown));
  EXPECT_EQ(Position(doc), "13,11");
  Toggle(doc);
  EXPECT_EQ(Position(doc), "13,10") << "only the new run is undone";
}

TEST_F(NudgeTest, KeysThatWouldLeaveTheScreenDoNothingAndLeaveNoUndoStep) {
  struct Case {
    u16 left, top;
    i8 key;
  };
  // A 4 x 3 frame on a 100 x 100 screen can reach at most (96, 97), so each of these keys would
  // leave the screen. Key 27 is not an arrow at all.
  const std::vector<Case> cases = {
      {0, 10, CQvNudgeAction::kKeyLeft},
      {96, 10, CQvNudgeAction::kKeyRight},
      {10, 0, CQvNudgeAction::kKeyUp},
      {10, 97, CQvNudgeAction::kKeyDown},
      {10, 10, 27},  // not an arrow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    CGIFDoc* doc = MakeMoveDoc(4, 3, c.left, c.top);
    EXPECT_FALSE(Key(doc, c.key));
    EXPECT_EQ(Position(doc), std::to_string(c.left) + "," + std::to_string(c.top));
    EXPECT_EQ(HeldAction(doc), nullptr);
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    delete doc;
  }
}

TEST_F(NudgeTest, ARunEndsWhenAnotherFrameBecomesCurrentSoUndoMovesOnlyThatFrame) {
  CGIFDoc* doc = MakeDoc(2);  // frame 0 at (0, 0), frame 1 at (1, 2)
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
  // Making frame 1 current ends the run on frame 0; the key down then starts a run held for frame
  // 1.
  SetCurrent(doc, 1);
  EXPECT_TRUE(Key(doc, CQvNudgeAction::kKeyDown));
  auto* held = dynamic_cast<CQvNudgeAction*>(HeldAction(doc));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetFrameIndex(), 1u);
  EXPECT_EQ(Position(doc, 0), "2,0");
  EXPECT_EQ(Position(doc, 1), "1,3");
  Toggle(doc);
  EXPECT_EQ(Position(doc, 0), "2,0");
  EXPECT_EQ(Position(doc, 1), "1,2");
}

// Whatever comes between two arrow keys on one frame ends the first run.
TEST_F(NudgeTest, AnUndoAnotherStepOrAnotherFrameShownBetweenKeysEndsTheRun) {
  const std::vector<std::pair<const char*, std::function<void(CGIFDoc*)>>> breaks = {
      {"undo and redo", [](CGIFDoc* doc) { Toggle(doc), Toggle(doc); }},
      {"another step",
       [](CGIFDoc* doc) {
         // Posting any other action replaces the held run.
         doc->PostAction(new CBckgndAction(doc, {1, 2, 3}));
       }},
      {"another frame shown and back",
       [](CGIFDoc* doc) {
         // Showing the next frame and then the previous one ends on frame 0 again, as asserted
         // below.
         doc->ListenToMessage(msg_KLNextFrame, nullptr);
         doc->ListenToMessage(msg_KLPreviousFrame, nullptr);
       }},
  };
  for (const auto& [name, between] : breaks) {
    SCOPED_TRACE(name);
    CGIFDoc* doc = MakeDoc(2);  // frame 0 at (0, 0)
    ASSERT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
    between(doc);
    ASSERT_EQ(doc->GetCurrentFrame(), 0u);
    ASSERT_TRUE(Key(doc, CQvNudgeAction::kKeyRight));
    // Two nudges right from 0; only the second belongs to the run still held.
    EXPECT_EQ(Position(doc, 0), "2,0");
    Toggle(doc);
    EXPECT_EQ(Position(doc, 0), "1,0") << "only the key after the break is undone";
    delete doc;
  }
}

TEST_F(NudgeTest, ClosingADocumentDuringARunEndsTheRunWithoutReachingBackIntoTheDocument) {
  CGIFDoc* doc = MakeMoveDoc(4, 3, 10, 10);
  ASSERT_TRUE(Key(doc, CQvNudgeAction::kKeyUp));
  ASSERT_NE(HeldAction(doc), nullptr);
  // The open-document count before the delete; exactly one document must go.
  const u32 open = CGIFDoc::GetDocCount();
  delete doc;  // the sanitizer build checks that the undoer's release touches no dead document
  EXPECT_EQ(CGIFDoc::GetDocCount(), open - 1);
}

TEST_F(NudgeTest, AKeyForADocumentWhoseWindowIsNotInFrontDoesNothing) {
  CGIFDoc* behind = MakeMoveDoc(4, 3, 10, 10);
  CGIFDoc* front = MakeMoveDoc(4, 3, 10, 10);
  ASSERT_EQ(UDesktop::FetchTopRegular(), front->GetWindowPtr());
  EXPECT_FALSE(Key(behind, CQvNudgeAction::kKeyRight));
  EXPECT_EQ(Position(behind), "10,10");
  EXPECT_EQ(HeldAction(behind), nullptr);
}

// ---- auto-scroll

class AutoScrollTest : public MoveActionsTest {
 protected:
  // A canvas at 1:1 whose logical screen is 100 pixels wider than the canvas (and not taller),
  // scrolled to `scroll`.
  CQvFrameView* WideCanvas(SInt32 scroll) {
    CGIFDoc* doc = MakeMoveDoc(4, 3, 0, 0);
    CQvFrameView* canvas = doc->GetFrameViewPtr();
    SDimension16 frame{0, 0};
    canvas->GetFrameSize(frame);
    doc->GetAnimPtr()->SetGlobalSize(u32(frame.width + 100), 100);
    // Hands the canvas the resized animation again before scrolling.
    canvas->SetAnimation(doc->GetAnimPtr());
    canvas->ScrollImageTo(scroll, 0, false);
    return canvas;
  }
  static LScroller* ScrollerOf(CQvFrameView* canvas) { return dynamic_cast<LScroller*>(canvas->GetSuperView()); }
  static SInt32 ScrollH(CQvFrameView* canvas) {
    SPoint32 position{0, 0};
    canvas->GetScrollPosition(position);
    return position.h;
  }
  // A canvas-local point `inset` pixels inside the scroller's right edge, as the test reads it.
  static SInt16 NearRight(CQvFrameView* canvas, SInt16 inset) {
    Rect s{};
    ScrollerOf(canvas)->CalcLocalFrameRect(s);
    // Adds the scroll position to a scroller-local edge to get canvas-local coordinates.
    return SInt16(s.right - inset + ScrollH(canvas));
  }
  static SInt16 NearLeft(CQvFrameView* canvas, SInt16 inset) {
    Rect s{};
    ScrollerOf(canvas)->CalcLocalFrameRect(s);
    return SInt16(s.left + inset + ScrollH(canvas));
  }
};

TEST_F(AutoScrollTest, MovingTowardsAnEdgeWithinTheMarginScrollsByAStepPinnedToTheImage) {
  CQvFrameView* canvas = WideCanvas(0);
  LScroller* scroller = ScrollerOf(canvas);
  ASSERT_NE(scroller, nullptr);
  const SInt16 near = NearRight(canvas, 2);
  // Here 4 and 16 act as margin and step, and the first point is the previous mouse place, the
  // second the current one. Moving right to 2 pixels inside the edge scrolls by one full step of
  // 16.
  QvScrollSteps steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, SInt16(near - 1)}, Point{10, near}, 0);
  EXPECT_EQ(steps.h, 16);
  EXPECT_EQ(steps.v, 0) << "the image is not taller than the canvas";
  EXPECT_EQ(ScrollH(canvas), 16);

  // Holding still near the edge, or moving away from it, does not scroll.
  const SInt16 still = NearRight(canvas, 2);
  steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, still}, Point{10, still}, 0);
  EXPECT_EQ(steps.h, 0);
  steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, SInt16(still + 1)}, Point{10, still}, 0);
  EXPECT_EQ(steps.h, 0);
  // Moving right but far from the edge does not either.
  steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, SInt16(NearLeft(canvas, 50))},
                             Point{10, SInt16(NearLeft(canvas, 51))}, 0);
  EXPECT_EQ(steps.h, 0);
  EXPECT_EQ(ScrollH(canvas), 16);

  // Near the image's end the step shrinks to what is left.
  canvas->ScrollImageTo(90, 0, false);
  // From 90, only 10 of the 100 remain, so the step shrinks to 10.
  const SInt16 end = NearRight(canvas, 1);
  steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, SInt16(end - 1)}, Point{10, end}, 0);
  EXPECT_EQ(steps.h, 10);
  EXPECT_EQ(ScrollH(canvas), 100);

  // Towards the left edge it scrolls back, never before the image's start.
  canvas->ScrollImageTo(5, 0, false);
  const SInt16 left = NearLeft(canvas, 1);
  // From 5, the step left is cut to -5 so the scroll stops at 0.
  steps = QvHandleAutoScroll(scroller, canvas, 4, 16, Point{10, SInt16(left + 1)}, Point{10, left}, 0);
  EXPECT_EQ(steps.h, -5);
  EXPECT_EQ(ScrollH(canvas), 0);
}

TEST_F(AutoScrollTest, DraggingAFrameTowardsTheRightEdgeOfAWideImageScrollsAndMovesTheFrameFarther) {
  CQvFrameView* canvas = WideCanvas(0);
  // The newest document is last in the list: the one WideCanvas just made.
  CGIFDoc* doc = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().back());
  ASSERT_EQ(doc->GetFrameViewPtr(), canvas);
  // Starts 10 inside the right edge; moving 8 further comes within the margin, so the canvas
  // scrolls.
  const SInt16 start = NearRight(canvas, 10);
  Drag(doc, {{start, 50}, {start + 8, 50}});
  EXPECT_EQ(ScrollH(canvas), 16);
  EXPECT_EQ(Position(doc), "24,0") << "8 pixels of mouse and 16 of scrolling";
}

TEST_F(AutoScrollTest, ThePinnedScrollNeverOpensAGapBesideTheImage) {
  struct Case {
    SInt32 scroll;
    long dh;
    long expected;
    bool scrolled;
  };
  // The image is 100 pixels wider than the frame: positions 0 to 100 show no gap.
  const std::vector<Case> cases = {
      {0, -16, 0, false}, {0, 16, 16, true},   {50, -16, -16, true},
      {95, 16, 5, true},  {100, 16, 0, false}, {10, -16, -10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scroll) + " by " + std::to_string(c.dh));
    CQvFrameView* canvas = WideCanvas(c.scroll);
    long dh = c.dh, dv = 0;
    EXPECT_EQ(QvScrollPinnedImageBy(canvas, dh, dv, 0), c.scrolled);
    EXPECT_EQ(dh, c.expected);
    EXPECT_EQ(ScrollH(canvas), c.scroll + c.expected);
  }
}

TEST_F(AutoScrollTest, NullScrollerOrViewIsAnError) {
  CQvFrameView* canvas = WideCanvas(0);
  long dh = 1, dv = 0;
  // Each null argument raises 27.
  EXPECT_EQ(ErrorOf([&] { QvHandleAutoScroll(nullptr, canvas, 4, 16, Point{0, 0}, Point{0, 1}, 0); }), 27u);
  EXPECT_EQ(ErrorOf([&] { QvHandleAutoScroll(ScrollerOf(canvas), nullptr, 4, 16, Point{0, 0}, Point{0, 1}, 0); }), 27u);
  EXPECT_EQ(ErrorOf([&] { QvScrollPinnedImageBy(nullptr, dh, dv, 0); }), 27u);
}

TEST(KLModifiersTest, KeyDownInMapReadsBitKeyModEightOfByteKeyDivEight) {
  KeyMap keys{};
  auto* bytes = reinterpret_cast<u8*>(keys);
  // Key k is bit k % 8 of byte k / 8, so key 56 is bit 0 of byte 7. A KeyMap holds 128 bits, so
  // key 200 lies past it.
  bytes[56 / 8] = u8(1u << (56 % 8));  // Shift
  EXPECT_TRUE(KeyDownInMap(56, keys));
  EXPECT_FALSE(KeyDownInMap(55, keys));
  EXPECT_FALSE(KeyDownInMap(57, keys));
  EXPECT_FALSE(KeyDownInMap(200, keys)) << "past the map";
}

}  // namespace
