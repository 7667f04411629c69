// The dropper, the palette window's transparency actions, the alpha and defuzz brushes (pixels of the
// mask checked) and background-colour changes folding into one undo step; undo and redo give back
// masks, flags and records exactly.

#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "CanvasInputScript.h"
#include "application/actions/CAlphaAction.h"
#include "application/actions/CBckgndAction.h"
#include "application/actions/CDefuzzAction.h"
#include "application/actions/CQvDropperAction.h"
#include "application/actions/CTransAction.h"
#include "application/actions/KLModifiers.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"

using namespace actiontest;

namespace {

// Each case builds a one-frame document, acts on it through a click, a brush path or a posted
// action, and compares `State` strings before and after. Pixel coordinates in the cases are
// relative to the frame and become screen coordinates by adding `kLeft` and `kTop`.
class TransparencyActionsTest : public ActionTest {
 protected:
  // The frame's offset on the screen. Pixel (1, 0) of the frame is screen point (11, 20), and a
  // negative frame x smaller than -10 falls left of the screen.
  static constexpr u16 kLeft = 10;
  static constexpr u16 kTop = 20;

  // One frame of w x h at (10, 20) whose pixels are `pixels` (row order), all opaque, without a
  // graphic control block.
  CGIFDoc* MakePixelDoc(u32 w, u32 h, const std::vector<u8>& pixels) {
    // The document's own frame is replaced, and the frame that `Swap` hands back is deleted here.
    CGIFDoc* doc = MakeDoc(1);
    QvGIFFrame* frame = MakeFrame(0, w, h, kLeft, kTop);
    {
      QvImageLock lock(*frame->GetImagePtr());
      // `pixels` is row-major with stride `w`, while the image's stride is `GetRowBytes`, which
      // can be wider. With w = 4, i = 5 lands on row 1, column 1. An empty vector leaves the
      // frame's pixels as `MakeFrame` made them.
      for (u32 i = 0; i < pixels.size(); ++i)
        lock.Pixels()[(i / w) * frame->GetImagePtr()->GetRowBytes() + i % w] = pixels[i];
    }
    // Starting with no graphic control block makes `State` read "gc 0", so the cases can show an
    // action turning it on.
    Record(*frame).mHasGraphicControl = 0;
    delete doc->GetAnimPtr()->Swap(0, frame);
    return doc;
  }
  // A frame of index 3, 5 and 1 pixels; index 3 transparent unless told otherwise.
  CGIFDoc* MakeDropperDoc(const std::string& mask = "100000010001") {
    // In row order the indices sit at positions 0 to 11. The default mask's 1s (positions 0, 7 and
    // 11) are exactly the index-3 pixels.
    CGIFDoc* doc = MakePixelDoc(4, 3, {3, 5, 5, 1, 1, 5, 1, 3, 1, 1, 5, 3});
    PaintMask(Frame(doc, 0), mask);
    return doc;
  }
  // The canvas-local click on pixel (x, y) of the frame.
  static SMouseDownEvent ClickOn(CGIFDoc* doc, long x, long y, u16 modifiers = 0) {
    // Converts the screen point into the frame view's local coordinates.
    const MouseSample local = LocalFor(*doc->GetFrameViewPtr(), kLeft + x, kTop + y);
    SMouseDownEvent event{};
    // `Point` takes the vertical coordinate first, so `v` precedes `h` here.
    event.whereLocal = Point{SInt16(local.v), SInt16(local.h)};
    event.macEvent.modifiers = modifiers;
    return event;
  }
  // Mouse samples over pixels of the frame.
  static std::vector<MouseSample> Path(CGIFDoc* doc, const std::vector<std::pair<long, long>>& pixels) {
    std::vector<MouseSample> out;
    for (const auto& [x, y] : pixels) out.push_back(LocalFor(*doc->GetFrameViewPtr(), kLeft + x, kTop + y));
    return out;
  }
  // The frame's mask, flag and graphic control flag, for comparing states.
  static std::string State(CGIFDoc* doc) {
    QvGIFFrame& frame = Frame(doc, 0);
    // Produces, for example, "100000010001 flag 1 gc 1": twelve mask bits, then the transparency
    // flag, then the graphic control flag.
    return MaskBits(frame) + " flag " + std::to_string(frame.GetTransparencyFlag()) + " gc " +
           std::to_string(Record(frame).mHasGraphicControl);
  }
  // Runs the action and checks that undo gives back `before` and redo the new state.
  static void ExpectUndoRedo(CGIFDoc* doc, const std::string& before) {
    // The action must already be posted. The new state is captured first so that, after two
    // toggles, redo can be compared with it.
    const std::string after = State(doc);
    Toggle(doc);
    EXPECT_EQ(State(doc), before) << "undo";
    Toggle(doc);
    EXPECT_EQ(State(doc), after) << "redo";
  }
};

TEST_F(TransparencyActionsTest, TheDropperSetsAddsOrRemovesTheClickedIndexByModifier) {
  struct Case {
    const char* name;
    u16 modifiers;
    std::string startMask;
    std::string expected;
  };
  // The click lands on pixel (1, 0), which is index 5 at positions 1, 2, 5 and 10. Plain sets the
  // mask to those positions, Shift unions them with index 3's, and Command removes them. Removing
  // the only transparent index clears both the flag and the graphic control flag.
  const std::vector<Case> cases = {
      {"plain: only 5", 0, "100000010001", "011001000010 flag 1 gc 1"},
      {"Shift: 3 and 5", kKLModShift, "100000010001", "111001010011 flag 1 gc 1"},
      {"Command: 5 opaque, 3 stays", kKLModCommand, "111001010011", "100000010001 flag 1 gc 1"},
      {"Command on the last transparent index", kKLModCommand, "011001000010", "000000000000 flag 0 gc 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDropperDoc(c.startMask);
    const std::string before = State(doc);
    CQvDropperAction::Click(doc, ClickOn(doc, 1, 0, c.modifiers));
    EXPECT_EQ(State(doc), c.expected);
    EXPECT_EQ(UndoText(doc), "Undo Transparent Colour");
    ExpectUndoRedo(doc, before);
    delete doc;
  }
}

// A click on the screen but outside the frame still records an undoable step, even though nothing
// changes. A click outside the screen records no step at all.
TEST_F(TransparencyActionsTest, ADropperClickOffTheFrameChangesNothingAndOffTheScreenMakesNoAction) {
  CGIFDoc* doc = MakeDropperDoc();
  const std::string before = State(doc);
  CQvDropperAction::Click(doc, ClickOn(doc, 40, 40));  // on the screen, off the frame
  EXPECT_EQ(State(doc), before);
  EXPECT_EQ(UndoText(doc), "Undo Transparent Colour");
  Toggle(doc);
  EXPECT_EQ(State(doc), before);

  CGIFDoc* other = MakeDropperDoc();
  // A frame x of -11 gives screen x -1, one pixel left of the screen.
  CQvDropperAction::Click(other, ClickOn(other, -kLeft - 1, 0));  // left of the screen
  EXPECT_EQ(UndoText(other), "Can't Undo");
}

TEST_F(TransparencyActionsTest, PaletteTransparencyActsOnTheCurrentFrameAndRefusesIndicesPastItsTable) {
  struct Case {
    QvTransAction op;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {kQvTransSetIndex, "011001000010 flag 1 gc 1"},
      {kQvTransAddIndex, "111001010011 flag 1 gc 1"},
      {kQvTransRemoveIndex, "100000010001 flag 1 gc 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.op));
    // The remove case starts with indices 3 and 5 both transparent, so removing 5 leaves only
    // index 3's mask.
    CGIFDoc* doc = MakeDropperDoc(c.op == kQvTransRemoveIndex ? "111001010011" : "100000010001");
    const std::string before = State(doc);
    doc->PostAction(new CTransAction(c.op, 5, CQvKLAction::kActionStringsID, 0, 0, doc));
    EXPECT_EQ(State(doc), c.expected);
    ExpectUndoRedo(doc, before);
    delete doc;
  }

  // The frame's table has 16 entries; "none" is not narrowed to an index either.
  for (u32 index : {16u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    CGIFDoc* doc = MakeDropperDoc();
    const std::string before = State(doc);
    EXPECT_EQ(ErrorOf([&] { doc->PostAction(new CTransAction(kQvTransSetIndex, index, 5000, 0, 0, doc)); }), 21u);
    EXPECT_EQ(State(doc), before);
    delete doc;
  }

  // With no frames there is no current frame, and posting the action must not throw.
  CGIFDoc* empty = MakeDoc(0);
  EXPECT_NO_THROW(empty->PostAction(new CTransAction(kQvTransAddIndex, 1, 5000, 0, 0, empty)));
}

TEST_F(TransparencyActionsTest, TheAlphaBrushPaintsTwoByTwoBlocksAlongThePathInsideTheFrame) {
  struct Case {
    const char* name;
    std::vector<std::pair<long, long>> path;
    std::string expected;  // 6 x 5 mask
  };
  // Each expected string is a 6 x 5 mask in row order, six bits to a row. A block at (5, 4) is
  // clipped by the frame's edges to the single final bit.
  const std::vector<Case> cases = {
      {"a line along the top", {{0, 0}, {3, 0}}, "111100111100000000000000000000"},
      {"the last column and row", {{5, 4}}, "000000000000000000000000000001"},
      {"off the frame is skipped", {{0, 0}, {-3, 0}, {0, 2}}, "110000110000110000000000000000"},
      {"a diagonal", {{0, 0}, {2, 2}}, "110000111000011000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakePixelDoc(6, 5, {});
    const std::string before = State(doc);
    {
      CanvasInputScript input(Path(doc, c.path));
      doc->PostAction(new CAlphaAction(0, doc));
    }
    // Painting with the alpha brush also turns on the transparency flag and the graphic control
    // flag.
    EXPECT_EQ(State(doc), c.expected + " flag 1 gc 1");
    EXPECT_EQ(UndoText(doc), "Undo Alpha Brush");
    ExpectUndoRedo(doc, before);
    delete doc;
  }
}

TEST_F(TransparencyActionsTest, TheDefuzzBrushSpreadsOnlyTheTransparencyThatWasThereAtTheStart) {
  struct Case {
    const char* name;
    std::string startMask;  // 8 x 6
    std::vector<std::pair<long, long>> path;
    std::string expected;
  };
  // Each mask is 8 wide, so pixel (x, y) is bit y * 8 + x. For example, (0, 3) is bit 24 and (2,
  // 2) is bit 18.
  const std::string opaque(48, '0');
  const std::string leftEdge = "000000000000000000000000100000000000000000000000";  // (0, 3)
  const std::string centre = "000000000000000000100000000000000000000000000000";    // (2, 2)
  // Dragging from (3, 3) to (5, 3) makes only (1, 3) transparent, next to the pixel that was
  // transparent at the start. An opaque frame, or a click without movement, leaves the mask
  // unchanged.
  const std::vector<Case> cases = {
      {"through (3, 3) next to (0, 3)", leftEdge, {{3, 3}, {5, 3}}, "000000000000000000000000110000000000000000000000"},
      {"an opaque frame", opaque, {{0, 0}, {7, 5}}, opaque},
      {"a click without movement", leftEdge, {{1, 3}}, leftEdge},
      {"at the top-left corner", centre, {{0, 0}, {1, 0}}, "000000000010000001100000000000000000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakePixelDoc(8, 6, {});
    PaintMask(Frame(doc, 0), c.startMask);
    const std::string before = State(doc);
    {
      CanvasInputScript input(Path(doc, c.path));
      doc->PostAction(new CDefuzzAction(0, doc));
    }
    // Only the mask is compared here, because the brush's effect on the flags is not part of these
    // cases.
    EXPECT_EQ(MaskBits(Frame(doc, 0)), c.expected);
    EXPECT_EQ(UndoText(doc), "Undo Defuzz Brush");
    ExpectUndoRedo(doc, before);
    delete doc;
  }
}

TEST_F(TransparencyActionsTest, DefuzzPixelKeepsToTheMaskAtItsEdges) {
  QvGIFFrame frame(3, 3);
  PaintMask(frame, "000000001");
  // The copy stays fixed as the source that spreading reads from, while the live mask is written.
  // This is why transparency added during a stroke is not spread any further.
  std::unique_ptr<QvImage> start(frame.GetMaskPtr()->Duplicate());
  // Spreading from (2, 2) in a 3 x 3 mask marks (2, 1) and (1, 2), the pixels above and to the
  // left. Neighbours past the mask's edges are skipped.
  DefuzzPixel(frame.GetMaskPtr(), dynamic_cast<QvBitmapImage*>(start.get()), 2, 2);
  EXPECT_EQ(MaskBits(frame), "000001011");
  DefuzzPixel(frame.GetMaskPtr(), dynamic_cast<QvBitmapImage*>(start.get()), -40, 90);
  EXPECT_EQ(MaskBits(frame), "000001011") << "a point far off the mask touches nothing";
}

TEST_F(TransparencyActionsTest, BackgroundColourChangesFoldIntoOneUndoStepAndUndoUpdatesTheColourWindow) {
  CGIFDoc* doc = MakeDoc(2);
  CBackgndWindow* window = CKinoloopApp::GetBackgndWindow();
  const QvRGBColor original = *doc->GetBackgroundColor();
  const auto colourText = [](const QvRGBColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  };

  // The first change reports thumbnail updates but no background-window update, because that
  // window already shows the colour it chose.
  const std::string first = Recorded([&] { CBckgndAction::ColorChanged(doc, {10, 20, 30}, window->ColourRun(*doc)); });
  EXPECT_EQ(first.find("background:"), std::string::npos) << "the window keeps the colour it chose: " << first;
  EXPECT_NE(first.find("frames:thumbnails"), std::string::npos);
  LAction* live = HeldAction(doc);
  ASSERT_NE(live, nullptr);
  // Later changes fold into the step already held: the pointer stays the same and only the colour
  // moves on.
  CBckgndAction::ColorChanged(doc, {40, 50, 60}, window->ColourRun(*doc));
  CBckgndAction::ColorChanged(doc, {70, 80, 90}, window->ColourRun(*doc));
  EXPECT_EQ(HeldAction(doc), live);
  EXPECT_EQ(colourText(*doc->GetBackgroundColor()), "70,80,90");
  // The frames' own background colours follow the document's colour.
  EXPECT_EQ(colourText(Frame(doc, 1).GetBackgroundColor()), "70,80,90");
  EXPECT_EQ(UndoText(doc), "Undo Background Colour");

  // Undo and redo, unlike the first change, do report the colour to the background window so that
  // it catches up.
  const std::string undo = Recorded([&] { Toggle(doc); });
  EXPECT_EQ(colourText(*doc->GetBackgroundColor()), colourText(original));
  EXPECT_EQ(colourText(Frame(doc, 0).GetBackgroundColor()), colourText(original));
  EXPECT_NE(undo.find("background:" + colourText(original)), std::string::npos) << undo;

  const std::string redo = Recorded([&] { Toggle(doc); });
  EXPECT_EQ(colourText(*doc->GetBackgroundColor()), "70,80,90");
  EXPECT_NE(redo.find("background:70,80,90"), std::string::npos) << redo;

  // After the undo, the next change is a step of its own.
  CBckgndAction::ColorChanged(doc, {1, 2, 3}, window->ColourRun(*doc));
  // This undoes only the {1, 2, 3} change, which shows it was a separate step from the folded one.
  Toggle(doc);
  EXPECT_EQ(colourText(*doc->GetBackgroundColor()), "70,80,90");
}

TEST_F(TransparencyActionsTest, AColourChangeOnAnotherDocumentStartsItsOwnStep) {
  CGIFDoc* first = MakeDoc(1);
  CBackgndWindow* window = CKinoloopApp::GetBackgndWindow();
  CBckgndAction::ColorChanged(first, {10, 20, 30}, window->ColourRun(*first));
  CGIFDoc* second = MakeDoc(1);
  const QvRGBColor before = *second->GetBackgroundColor();
  CBckgndAction::ColorChanged(second, {40, 50, 60}, window->ColourRun(*second));
  // The held step belongs to the second document and was not folded into the first document's
  // step, so undoing it leaves the first document at red 10.
  auto* held = dynamic_cast<CBckgndAction*>(HeldAction(second));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetDocument(), second);
  Toggle(second);
  EXPECT_EQ(second->GetBackgroundColor()->red, before.red);
  EXPECT_EQ(first->GetBackgroundColor()->red, 10);
  delete second;
  delete first;
}

}  // namespace
