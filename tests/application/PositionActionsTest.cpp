// The actions that place the selected frames inside the logical screen, and the one that changes
// the screen's size: where each puts the frames, what undo and redo give back, and the places they
// refuse.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CKLAlignBottom.h"
#include "application/actions/CKLAlignLeft.h"
#include "application/actions/CKLAlignRight.h"
#include "application/actions/CKLAlignTop.h"
#include "application/actions/CKLCenterHoriz.h"
#include "application/actions/CKLCenterVert.h"
#include "application/actions/CKLLogSizeAction.h"
#include "application/actions/CKLOffsetPos.h"
#include "application/actions/CKLSetHorizPos.h"
#include "application/actions/CKLSetPos.h"
#include "application/actions/CKLSetVertPos.h"

using namespace actiontest;

namespace {

using Place = std::pair<int, int>;
using Places = std::vector<Place>;
using MakeAction = std::function<CQvKLAction*(CGIFDoc*)>;

struct FrameShape {
  u32 width, height;
  u16 left, top;
};

// Fixture that builds documents with frames of chosen sizes and places, then reads back each
// frame's (left, top) and the logical screen size so a whole layout can be compared in one
// EXPECT_EQ.
class PositionActionsTest : public ActionTest {
 protected:
  // A document whose frame k has the k-th size and place and label k; none selected.
  CGIFDoc* MakeDocWith(u32 width, u32 height, const std::vector<FrameShape>& frames) {
    // The screen is sized before any frame is appended, and the loop index k is both the frame's
    // label and its position in `frames`.
    CGIFDoc* doc = MakeDoc(0);
    QvAnimation* animation = doc->GetAnimPtr();
    animation->SetGlobalSize(width, height);
    for (u32 k = 0; k < frames.size(); ++k) {
      const FrameShape& f = frames[k];
      animation->Append(MakeFrame(u8(k), f.width, f.height, f.left, f.top), 0);
    }
    return doc;
  }
  // Reads every frame's record in frame order, so unselected frames are checked too; a frame that
  // should not move shows up as a mismatch.
  static Places PlacesOf(CGIFDoc* doc) {
    Places places;
    for (u32 i = 0; i < doc->GetAnimPtr()->GetCount(); ++i)
      places.emplace_back(Record(doc, i).mLeft, Record(doc, i).mTop);
    return places;
  }
  // Reuses the Place pair as (width, height) rather than a position.
  static Place SizeOf(CGIFDoc* doc) {
    return {int(doc->GetAnimPtr()->GetGlobalWidth()), int(doc->GetAnimPtr()->GetGlobalHeight())};
  }
};

// ---- align and centre

TEST_F(PositionActionsTest, AlignAndCentrePlaceEachSelectedFrameAndAFrameLargerThanTheScreenAtZero) {
  struct Case {
    const char* name;
    MakeAction make;
    u32 width, height;  // of the selected frame, at (7, 9) on a 100 x 100 screen
    Place moved;
  };
  const MakeAction left = [](CGIFDoc* d) { return new CKLAlignLeft(5000, CKLAlignLeft::kItem, d); };
  const MakeAction right = [](CGIFDoc* d) { return new CKLAlignRight(5000, CKLAlignRight::kItem, d); };
  const MakeAction top = [](CGIFDoc* d) { return new CKLAlignTop(5000, CKLAlignTop::kItem, d); };
  const MakeAction bottom = [](CGIFDoc* d) { return new CKLAlignBottom(5000, CKLAlignBottom::kItem, d); };
  const MakeAction centreH = [](CGIFDoc* d) { return new CKLCenterHoriz(5000, CKLCenterHoriz::kItem, d); };
  const MakeAction centreV = [](CGIFDoc* d) { return new CKLCenterVert(5000, CKLCenterVert::kItem, d); };
  // Expected places follow from the 100 x 100 screen: Align Right of a 40-wide frame gives 100 -
  // 40 = 60. Centre Horizontally of 41 gives (100 - 41) / 2 = 29, rounded down. Centre Vertically
  // of 31 gives (100 - 31) / 2 = 34. A frame that fills or exceeds the screen, such as 100, 101 or
  // 150 wide, lands at 0.
  const Case cases[] = {
      {"Align Left", left, 40, 30, {0, 9}},
      {"Align Left", left, 150, 30, {0, 9}},
      {"Align Right", right, 40, 30, {60, 9}},
      {"Align Right", right, 100, 30, {0, 9}},
      {"Align Right", right, 101, 30, {0, 9}},
      {"Align Right", right, 150, 30, {0, 9}},
      {"Align Top", top, 40, 30, {7, 0}},
      {"Align Bottom", bottom, 40, 30, {7, 70}},
      {"Align Bottom", bottom, 40, 130, {7, 0}},
      {"Centre Horizontally", centreH, 40, 30, {30, 9}},
      {"Centre Horizontally", centreH, 41, 30, {29, 9}},
      {"Centre Horizontally", centreH, 99, 30, {0, 9}},
      {"Centre Horizontally", centreH, 150, 30, {0, 9}},
      {"Centre Vertically", centreV, 40, 30, {7, 35}},
      {"Centre Vertically", centreV, 40, 31, {7, 34}},
      {"Centre Vertically", centreV, 40, 101, {7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << c.width << " x " << c.height);
    // The middle frame is not selected and stays where it is.
    CGIFDoc* doc = MakeDocWith(100, 100, {{c.width, c.height, 7, 9}, {10, 10, 1, 2}, {20, 20, 7, 9}});
    // Frames 0 and 2 share the place (7, 9), so after undo all three places can be compared
    // against one list.
    Select(doc, {0, 2});
    doc->PostAction(c.make(doc));
    EXPECT_EQ(PlacesOf(doc)[0], c.moved);
    EXPECT_EQ(PlacesOf(doc)[1], (Place{1, 2}));
    EXPECT_EQ(UndoText(doc), std::string("Undo ") + c.name);
    // The first Toggle undoes and the second redoes, as the Undo/Redo menu text checked between
    // them shows.
    Toggle(doc);
    EXPECT_EQ(PlacesOf(doc), (Places{{7, 9}, {1, 2}, {7, 9}}));
    EXPECT_EQ(Record(doc, 0).mDelay, 10) << "the whole record comes back";
    EXPECT_EQ(UndoText(doc), std::string("Redo ") + c.name);
    Toggle(doc);
    EXPECT_EQ(PlacesOf(doc)[0], c.moved);
    delete doc;
  }
}

// ---- positions and offsets

TEST_F(PositionActionsTest, SetPositionAndOffsetMoveOnlyTheSelectedFramesAndUndoGivesBackTheirPlaces) {
  struct Case {
    const char* name;
    MakeAction make;
    Places moved;  // frames 0 and 2 of three at (5, 6), (1, 2), (20, 30) selected
  };
  // Offset {-5, 3} applied to the selected frames takes (5, 6) to (0, 9) and (20, 30) to (15, 33).
  // The one-axis setters change only left or only top.
  const Case cases[] = {
      {"Set Position",
       [](CGIFDoc* d) {
         return new CKLSetPos({10, 40}, 5000, CKLSetPos::kItem, d);
       },
       {{10, 40}, {1, 2}, {10, 40}}},
      {"Set Horizontal Position",
       [](CGIFDoc* d) { return new CKLSetHorizPos(50, 5000, CKLSetHorizPos::kItem, d); },
       {{50, 6}, {1, 2}, {50, 30}}},
      {"Set Vertical Position",
       [](CGIFDoc* d) { return new CKLSetVertPos(60, 5000, CKLSetVertPos::kItem, d); },
       {{5, 60}, {1, 2}, {20, 60}}},
      {"Offset",
       [](CGIFDoc* d) {
         return new CKLOffsetPos({-5, 3}, 5000, CKLOffsetPos::kItem, d);
       },
       {{0, 9}, {1, 2}, {15, 33}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDocWith(100, 100, {{4, 3, 5, 6}, {4, 3, 1, 2}, {4, 3, 20, 30}});
    Select(doc, {0, 2});
    doc->PostAction(c.make(doc));
    EXPECT_EQ(PlacesOf(doc), c.moved);
    EXPECT_EQ(UndoText(doc), std::string("Undo ") + c.name);
    Toggle(doc);
    EXPECT_EQ(PlacesOf(doc), (Places{{5, 6}, {1, 2}, {20, 30}}));
    Toggle(doc);
    EXPECT_EQ(PlacesOf(doc), c.moved);
    delete doc;
  }
}

// Each delta pushes at least the second frame, at (2, 0), out of range. For example, -3 gives a
// left of 2 - 3 = -1, and 0x80000000 read as an i32 is the most negative value, so the top goes
// below 0.
TEST_F(PositionActionsTest, AnOffsetPastTheRecordsRangeIsRefusedAndMovesNoFrame) {
  // The first frame could move; the second could not, so neither does.
  for (const QvIntPoint32 delta :
       {QvIntPoint32{-3, 0}, QvIntPoint32{0, -1}, QvIntPoint32{65535, 0}, QvIntPoint32{0, i32(0x80000000)}}) {
    SCOPED_TRACE(::testing::Message() << delta.h << ", " << delta.v);
    CGIFDoc* doc = MakeDocWith(100, 100, {{4, 3, 5, 6}, {4, 3, 2, 0}});
    Select(doc, {0, 1});
    auto* action = new CKLOffsetPos(delta, 5000, CKLOffsetPos::kItem, doc);
    // ErrorOf runs the post and reports the error it raises, and every refused case expects the
    // same code.
    EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 21u);
    EXPECT_EQ(PlacesOf(doc), (Places{{5, 6}, {2, 0}}));
    // A refused action keeps no saved records, so nothing is left for undo to restore.
    EXPECT_EQ(action->GetSaveCount(), 0u);
    delete doc;
  }
}

// The largest selected frame decides each axis. On the horizontal axis, 70 wide on a 100-wide
// screen fits only up to 100 - 70 = 30. On the vertical axis, 60 tall on an 80-high screen fits
// only up to 80 - 60 = 20. Frame 2, which fills the screen, is unselected and not consulted, so 20
// still passes.
TEST_F(PositionActionsTest, TheOneAxisChecksKeepEverySelectedFrameInside) {
  CGIFDoc* doc = MakeDocWith(100, 80, {{40, 30, 0, 0}, {70, 60, 0, 0}, {100, 80, 0, 0}});
  Select(doc, {0, 1});
  // `at` is the position tried; `horizontal` and `vertical` are the expected answers of the two
  // checks.
  struct Case {
    u16 at;
    bool horizontal, vertical;
  };
  for (const Case& c : {Case{0, true, true}, Case{20, true, true}, Case{21, true, false}, Case{30, true, false},
                        Case{31, false, false}, Case{65535, false, false}}) {
    EXPECT_EQ(CKLSetHorizPos::InBounds(doc, c.at), c.horizontal) << c.at;
    EXPECT_EQ(CKLSetVertPos::InBounds(doc, c.at), c.vertical) << c.at;
  }
  delete doc;
}

// ---- the logical size

TEST_F(PositionActionsTest, ResizingTheScreenMovesEveryFrameByItsAlignmentAndUndoAndRedoSwapSizeAndPlaces) {
  // 100 x 100 -> 200 x 120: the columns move by 0, 50 and 100, the rows by 0, 10 and 20.
  const int columns[] = {0, 50, 100};
  const int rows[] = {0, 10, 20};
  // Each alignment value is read as a 3-wide grid: align % 3 picks the column offset and align / 3
  // the row offset. Growing 100 by 100 gives column offsets 0, 50 and 100, and growing 100 by 20
  // gives row offsets 0, 10 and 20.
  for (u8 align = 0; align < kQvAlignCount; ++align) {
    SCOPED_TRACE("alignment " + std::to_string(align));
    // Frame 1 exactly fills the old screen, so after the resize its place equals the offset
    // itself.
    CGIFDoc* doc = MakeDocWith(100, 100, {{30, 40, 10, 20}, {100, 100, 0, 0}});
    Select(doc, {0});
    const int dx = columns[align % 3], dy = rows[align / 3];
    doc->PostAction(new CKLLogSizeAction(QvKLFrameAlign(align), 200, 120, 5000, CKLLogSizeAction::kItem, 0, doc));
    // Frame 0 starts at (10, 20), so it moves to that point plus (dx, dy).
    const Places moved{{10 + dx, 20 + dy}, {dx, dy}};
    EXPECT_EQ(SizeOf(doc), (Place{200, 120}));
    EXPECT_EQ(PlacesOf(doc), moved) << "selected or not, every frame moves";
    EXPECT_EQ(UndoText(doc), "Undo Logical Screen Size");
    Toggle(doc);
    EXPECT_EQ(SizeOf(doc), (Place{100, 100}));
    EXPECT_EQ(PlacesOf(doc), (Places{{10, 20}, {0, 0}}));
    Toggle(doc);
    EXPECT_EQ(SizeOf(doc), (Place{200, 120}));
    EXPECT_EQ(PlacesOf(doc), moved);
    delete doc;
  }
}

TEST_F(PositionActionsTest, ASizeTheDocumentRefusesChangesNothingAndLeavesTheActionHoldingNothing) {
  struct Case {
    const char* what;
    QvKLFrameAlign align;
    u32 width, height;
  };
  // Frame 0 spans 60 to 90 horizontally, so a 50-wide screen aligned top-left leaves it outside.
  // Aligned bottom-right, shrinking the height by 50 moves every frame up by 50, and frame 0's top
  // becomes 20 - 50 = -30.
  const Case cases[] = {
      {"too wide", kQvAlignTopLeft, 65536, 100},
      {"empty", kQvAlignTopLeft, 100, 0},
      {"a frame pushed out at the right", kQvAlignTopLeft, 50, 100},
      {"a frame pushed out at the top", kQvAlignBottomRight, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing is selected, yet the resize checks every frame.
    CGIFDoc* doc = MakeDocWith(100, 100, {{30, 40, 60, 20}, {10, 10, 0, 0}});
    auto* action = new CKLLogSizeAction(c.align, c.width, c.height, 5000, CKLLogSizeAction::kItem, 0, doc);
    EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 21u);
    EXPECT_EQ(SizeOf(doc), (Place{100, 100}));
    EXPECT_EQ(PlacesOf(doc), (Places{{60, 20}, {0, 0}}));
    // After a refusal the action holds no saved state.
    EXPECT_EQ(action->GetSaveCount(), 0u);
    delete doc;
  }
}

// ---- what the windows are asked to refresh

TEST_F(PositionActionsTest, PositionActionsRedrawTheChangedThumbnailsAndTheSizeActionRebuildsTheFramesWindow) {
  struct Case {
    const char* name;
    MakeAction make;
    std::string log;
  };
  // %B stands for the document's background colour and is filled in below as "r,g,b". The icon
  // entries name the selected frames 0 and 3. The size action instead rebuilds the frames window's
  // header and all thumbnails.
  const Case cases[] = {
      {"align", [](CGIFDoc* d) { return new CKLAlignRight(5000, CKLAlignRight::kItem, d); },
       "doc:draw background:%B frames:refresh icon:0 icon:3 frames:draw"},
      {"offset",
       [](CGIFDoc* d) {
         return new CKLOffsetPos({1, 1}, 5000, CKLOffsetPos::kItem, d);
       },
       "doc:draw background:%B frames:refresh icon:0 icon:3 frames:draw"},
      {"logical size",
       [](CGIFDoc* d) { return new CKLLogSizeAction(kQvAlignCentre, 120, 110, 5000, CKLLogSizeAction::kItem, 0, d); },
       "doc:draw frames:header frames:refresh frames:thumbnails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(5);
    Select(doc, {0, 3});
    const QvRGBColor* colour = doc->GetBackgroundColor();
    std::string expected = c.log;
    const std::string rgb =
        std::to_string(colour->red) + "," + std::to_string(colour->green) + "," + std::to_string(colour->blue);
    // Only the first %B is replaced; logs without one are compared as written.
    if (const size_t at = expected.find("%B"); at != std::string::npos) expected.replace(at, 2, rgb);
    // Run, undo and redo must each produce the same refresh log.
    EXPECT_EQ(Recorded([&] { doc->PostAction(c.make(doc)); }), expected) << "run";
    EXPECT_EQ(Recorded([&] { Toggle(doc); }), expected) << "undo";
    EXPECT_EQ(Recorded([&] { Toggle(doc); }), expected) << "redo";
    delete doc;
  }
}

}  // namespace
