// The document's logical screen: resizing it with the frames kept at one of nine anchors, the
// sizes it refuses, the margins around the frames, the smallest size each alignment allows, and the
// checks that keep moved frames inside.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestFrames.h"
#include "RunningAppTest.h"
#include "application/actions/CKLOffsetPos.h"
#include "application/actions/CKLSetPos.h"
#include "application/controls/CQvFrameView.h"
#include "application/dialogs/QvKLLogScrSizeDialog.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// Builds documents on the running application and reads back their logical size. Each test deletes
// every document it makes.
class LogicalScreenTest : public RunningAppTest {
 protected:
  // The caller owns the returned document. AddFrames gives it a width x height screen and the
  // listed frames, where the fifth field of a FrameAt marks a frame unselected when false.
  CGIFDoc* Make(u32 width, u32 height, const std::vector<FrameAt>& frames) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    AddFrames(*doc, width, height, frames);
    return doc;
  }
  // Returns width and height as one pair, so a single EXPECT_EQ checks both and prints both on
  // failure.
  static std::pair<u32, u32> SizeOf(CGIFDoc* doc) {
    return {doc->GetAnimPtr()->GetGlobalWidth(), doc->GetAnimPtr()->GetGlobalHeight()};
  }
  // The error code ChangeLogicalSize raised; 0xFFFF when it raised nothing.
  static u32 Change(CGIFDoc* doc, u8 align, u32 width, u32 height, u8 notify = 1) {
    // Only QvErrorCode is caught, so any other exception escapes and fails the test.
    try {
      doc->ChangeLogicalSize(QvKLFrameAlign(align), width, height, notify);
      return 0xFFFF;
    } catch (const QvErrorCode& e) {
      return e.GetErrorCode();
    }
  }
};

// The value Change returns when ChangeLogicalSize raised nothing.
constexpr u32 kDone = 0xFFFF;

TEST_F(LogicalScreenTest, EveryAlignmentMovesTheFramesByItsColumnAndRow) {
  struct Case {
    u8 align;
    std::pair<int, int> grown;   // 100 x 100 -> 120 x 140, frame at (10, 20)
    std::pair<int, int> shrunk;  // 120 x 120 -> 100 x 100, frame at (20, 20)
  };
  // Column is align % 3 and row is align / 3. Growing by 20 across and 40 down moves a frame by 0,
  // 10 or 20 across and by 0, 20 or 40 down. For example, alignment 5 (column 2, row 1) puts (10,
  // 20) at (30, 40). Shrinking 120 to 100 moves by 0, -10 or -20 on each axis.
  const Case cases[] = {
      {0, {10, 20}, {20, 20}}, {1, {20, 20}, {10, 20}}, {2, {30, 20}, {0, 20}},
      {3, {10, 40}, {20, 10}}, {4, {20, 40}, {10, 10}}, {5, {30, 40}, {0, 10}},
      {6, {10, 60}, {20, 0}},  {7, {20, 60}, {10, 0}},  {8, {30, 60}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("alignment " + std::to_string(c.align));
    // The second frame is unselected and covers the whole screen. Its expected place (dx, dy)
    // shows that the move is applied to it as well.
    CGIFDoc* grow = Make(100, 100, {{10, 20, 30, 40}, {0, 0, 100, 100, false}});
    ASSERT_EQ(Change(grow, c.align, 120, 140), kDone);
    EXPECT_EQ(SizeOf(grow), (std::pair<u32, u32>{120, 140}));
    // The shift the first frame took, which every other frame must share.
    const int dx = c.grown.first - 10, dy = c.grown.second - 20;
    EXPECT_EQ(PlacesOf(*grow), (Places{c.grown, {dx, dy}})) << "selected or not, every frame moves";
    // Resizing moves frames but keeps their sizes.
    EXPECT_EQ(grow->GetAnimPtr()->GetFrame(0)->GetWidth(), 30u);
    // Back to the old size with the same anchor puts every frame back.
    ASSERT_EQ(Change(grow, c.align, 100, 100), kDone);
    EXPECT_EQ(PlacesOf(*grow), (Places{{10, 20}, {0, 0}}));
    delete grow;

    // A 50 x 50 frame at (20, 20) fits a 100 x 100 screen under all nine moves: the farthest
    // shift, -20, puts it at 0.
    CGIFDoc* shrink = Make(120, 120, {{20, 20, 50, 50}});
    ASSERT_EQ(Change(shrink, c.align, 100, 100), kDone);
    EXPECT_EQ(PlacesOf(*shrink), Places{c.shrunk});
    delete shrink;
  }
}

TEST_F(LogicalScreenTest, TheCentreMoveTruncatesEachHalfOnItsOwn) {
  struct Case {
    u32 from, to;
    int left;
  };
  // The halves are taken of each size. From 101 to 103 the shift is 51 - 50 = 1, so a frame at 10
  // goes to 11. From 101 to 100 the shift is 50 - 50 = 0, and the frame stays at 10.
  for (const Case& c : {Case{100, 101, 10}, Case{101, 100, 10}, Case{100, 102, 11}, Case{101, 103, 11}}) {
    CGIFDoc* doc = Make(c.from, c.from, {{10, 10, 10, 10}});
    ASSERT_EQ(Change(doc, kQvAlignCentre, c.to, c.to), kDone);
    EXPECT_EQ(PlacesOf(*doc), (Places{{c.left, c.left}})) << c.from << " -> " << c.to;
    delete doc;
  }
}

TEST_F(LogicalScreenTest, ASizeThatWouldLoseOrWrapAFrameIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    u32 width, height;
    std::vector<FrameAt> frames;
    u8 align;
    u32 newWidth, newHeight;
    u32 result;
  };
  // Code 21 marks a size or place off the 16-bit range, or a frame the new screen would cut. For
  // example, the frame at 10 that is 60 wide, kept at the right (alignment 2) while the screen
  // goes from 100 to 50, shifts by -50 to -40 and is refused. Centred (alignment 4), the frame at
  // 20 shifts by -25 to -5. At 65530, growing by 20 at the right would pass 65535.
  const Case cases[] = {
      {"a width above 65535", 100, 100, {{10, 10, 20, 20}}, 0, 65536, 100, 21},
      {"a height above 65535", 100, 100, {{10, 10, 20, 20}}, 0, 100, 70000, 21},
      {"no width", 100, 100, {}, 0, 0, 100, 21},
      {"the widest screen the canvas draws", 100, 100, {{10, 10, 20, 20}}, 8, 32752, 100, kDone},
      {"65535 is a size, but too large for the canvas", 100, 100, {{10, 10, 20, 20}}, 8, 65535, 65535, kQvErrTooLarge},
      {"a frame cut at the right", 100, 100, {{10, 10, 60, 20}}, 0, 50, 100, 21},
      {"a frame pushed past the left edge", 100, 100, {{10, 10, 60, 20}}, 2, 50, 100, 21},
      {"a frame pushed past the top", 100, 100, {{10, 10, 20, 60}}, 6, 100, 50, 21},
      {"a frame larger than the new screen, centred", 100, 100, {{20, 0, 60, 10}}, 4, 50, 100, 21},
      {"one bad frame among good ones", 100, 100, {{0, 0, 10, 10}, {80, 0, 20, 10}}, 0, 90, 100, 21},
      {"a frame already sticking out may stay out", 100, 100, {{90, 0, 30, 10}}, 0, 110, 100, kDone},
      {"a frame already outside would wrap past 65535", 100, 100, {{65530, 0, 10, 10}}, 2, 120, 100, 21},
  };
  for (const Case& c : cases) {
    CGIFDoc* doc = Make(c.width, c.height, c.frames);
    const Places before = PlacesOf(*doc);
    EXPECT_EQ(Change(doc, c.align, c.newWidth, c.newHeight), c.result) << c.what;
    // A refused change must leave both the screen size and every frame place exactly as they were.
    if (c.result != kDone) {
      EXPECT_EQ(SizeOf(doc), (std::pair<u32, u32>{c.width, c.height})) << c.what;
      EXPECT_EQ(PlacesOf(*doc), before) << c.what;
    } else {
      EXPECT_EQ(SizeOf(doc), (std::pair<u32, u32>{c.newWidth, c.newHeight})) << c.what;
    }
    delete doc;
  }
  // Moving one frame by hand refuses a place off the 16-bit range the same way.
  CGIFDoc* doc = Make(100, 100, {{5, 5, 10, 10}});
  // Keeping the bottom right while shrinking 100 to 50 shifts the frame by -50, from 5 to -45,
  // which is off the range, so it throws and moves nothing.
  EXPECT_THROW(doc->RealignFrame(doc->GetAnimPtr()->GetFrame(0), kQvAlignBottomRight, 100, 100, 50, 50), QvErrorCode);
  EXPECT_EQ(PlacesOf(*doc), (Places{{5, 5}}));
  doc->RealignFrame(doc->GetAnimPtr()->GetFrame(0), QvKLFrameAlign(9), 100, 100, 50, 50);
  EXPECT_EQ(PlacesOf(*doc), (Places{{5, 5}})) << "alignments above 8 move nothing";
  delete doc;
}

TEST_F(LogicalScreenTest, ACanvasThatCannotTakeTheSizeLeavesSizeAndFramesAsTheyWere) {
  CGIFDoc* doc = Make(100, 100, {{10, 10, 20, 20}});
  // Without its scroller the window cannot hand the canvas the new size.
  LPane* scroller = doc->GetFrameViewPtr()->GetSuperView();
  ASSERT_NE(scroller, nullptr);
  // Changing the ID stops the window finding its scroller by kCanvasViewID. The ID is restored
  // before the document is deleted.
  scroller->SetPaneID(999);
  try {
    doc->ChangeLogicalSize(kQvAlignBottomRight, 200, 200, 1);
    ADD_FAILURE() << "no error";
  } catch (const QvErrorCode& e) {
    // The nil-pointer exception reaches the caller as a QvErrorCode converted by
    // QvPPExceptionToErrorCode.
    EXPECT_EQ(e.GetErrorCode(), QvPPExceptionToErrorCode(i32(err_NilPointer)));
  }
  EXPECT_EQ(SizeOf(doc), (std::pair<u32, u32>{100, 100}));
  EXPECT_EQ(PlacesOf(*doc), (Places{{10, 10}}));
  // Without asking the canvas the change goes through.
  EXPECT_EQ(Change(doc, kQvAlignBottomRight, 200, 200, 0), kDone);
  EXPECT_EQ(PlacesOf(*doc), (Places{{110, 110}}));
  scroller->SetPaneID(CDocWindow::kCanvasViewID);
  delete doc;
}

TEST_F(LogicalScreenTest, MarginsAndTheSmallestScreenThatHoldsTheFrames) {
  struct Case {
    const char* what;
    std::vector<FrameAt> frames;
    u32 left, right, top, bottom;
    u32 minWidth, minHeight;
  };
  // A 100 x 80 screen.
  const Case cases[] = {
      {"no frames", {}, 100, 100, 80, 80, 1, 1},
      {"one frame", {{10, 5, 30, 40}}, 10, 60, 5, 35, 40, 45},
      {"the least of each side over two frames", {{10, 30, 30, 40}, {50, 5, 45, 10}}, 10, 5, 5, 10, 95, 70},
      {"a frame past the right and bottom edges lowers neither",
       {{10, 5, 30, 40}, {90, 70, 20, 20}},
       10,
       60,
       5,
       35,
       110,
       90},
      {"unselected frames count too", {{20, 20, 10, 10, false}}, 20, 70, 20, 50, 30, 30},
  };
  for (const Case& c : cases) {
    CGIFDoc* doc = Make(100, 80, c.frames);
    EXPECT_EQ(doc->FindMinLeftSpace(), c.left) << c.what;
    EXPECT_EQ(doc->FindMinRightSpace(), c.right) << c.what;
    EXPECT_EQ(doc->FindMinTopSpace(), c.top) << c.what;
    EXPECT_EQ(doc->FindMinBottomSpace(), c.bottom) << c.what;
    u32 width = 0, height = 0;
    doc->FindMinLogWidth(width, height);
    EXPECT_EQ(width, c.minWidth) << c.what;
    EXPECT_EQ(height, c.minHeight) << c.what;
    delete doc;
  }
}

TEST_F(LogicalScreenTest, TheDialogsMinimumIsExactForEveryAlignment) {
  // 101 x 60; the least margins are left 30, right 10, top 5 and bottom 10.
  const std::vector<FrameAt> frames = {{30, 5, 61, 45}, {40, 20, 20, 10}};
  // The frame edges reach 91 across and 50 down. Keeping the left gives 101 - 10 = 91. Centring
  // removes twice the smaller side margin: 101 - 2 * 10 = 81. Keeping the right removes the left
  // margin: 101 - 30 = 71. Down: 60 - 10 = 50, 60 - 2 * 5 = 50, and 60 - 5 = 55.
  const u32 widths[] = {91, 81, 71};   // by column: keep the left edge, centre, keep the right edge
  const u32 heights[] = {50, 50, 55};  // by row
  for (u8 align = 0; align < 9; ++align) {
    SCOPED_TRACE("alignment " + std::to_string(align));
    CGIFDoc* doc = Make(101, 60, frames);
    u32 width = 0, height = 0;
    QvKLLSSMinSize(doc, QvKLFrameAlign(align), width, height);
    EXPECT_EQ(width, widths[align % 3]);
    EXPECT_EQ(height, heights[align / 3]);
    // One less in either direction would cut a frame off; the minimum itself keeps them all.
    EXPECT_EQ(Change(doc, align, width - 1, 60), 21u);
    EXPECT_EQ(Change(doc, align, 101, height - 1), 21u);
    EXPECT_EQ(Change(doc, align, width, height), kDone);
    delete doc;
  }
  CGIFDoc* empty = Make(101, 60, {});
  // Alignment 9 is included: without frames every alignment gives 1 x 1.
  for (u8 align = 0; align < 10; ++align) {
    u32 width = 0, height = 0;
    QvKLLSSMinSize(empty, QvKLFrameAlign(align), width, height);
    EXPECT_EQ(width, 1u) << int(align);
    EXPECT_EQ(height, 1u) << int(align);
  }
  delete empty;
  // Frames touching the right edge: kept at the left the screen cannot narrow; kept at the right it
  // can lose everything left of the frames.
  CGIFDoc* right = Make(100, 50, {{60, 0, 40, 50}, {70, 0, 30, 50}});
  u32 width = 0, height = 0;
  QvKLLSSMinSize(right, kQvAlignTopLeft, width, height);
  EXPECT_EQ(width, 100u);
  QvKLLSSMinSize(right, kQvAlignTopRight, width, height);
  EXPECT_EQ(width, 40u);
  delete right;
}

TEST_F(LogicalScreenTest, PositionChecksKeepTheSelectedFramesInside) {
  // A 100 x 100 screen; the third frame is not selected and never counts.
  CGIFDoc* doc = Make(100, 100, {{3, 10, 40, 20}, {50, 50, 20, 30}, {0, 0, 100, 100, false}});
  struct Offset {
    i32 h, v;
    bool inside;
  };
  // The selected frames span 3 to 70 across and 10 to 80 down, so h may move from -3 to +30 and v
  // from -10 to +20. The extreme i32 values must be refused, not wrapped.
  for (const Offset& o :
       {Offset{-5, 0, false}, Offset{-3, 0, true}, Offset{30, 20, true}, Offset{31, 0, false}, Offset{0, 21, false},
        Offset{0, -11, false}, Offset{0x7FFFFFFF, 0, false}, Offset{i32(0x80000000), 0, false}}) {
    EXPECT_EQ(CKLOffsetPos::InBounds(doc, {o.h, o.v}), o.inside) << o.h << ", " << o.v;
  }
  struct Position {
    u16 h, v;
    bool inside;
  };
  // A position is the place each selected frame would take. The widest selected frame is 40 and
  // the tallest is 30, so x may reach 60 and y may reach 70.
  for (const Position& p : {Position{0, 0, true}, Position{60, 70, true}, Position{61, 0, false},
                            Position{0, 71, false}, Position{65535, 65535, false}}) {
    EXPECT_EQ(CKLSetPos::InBounds(doc, {p.h, p.v}), p.inside) << p.h << ", " << p.v;
  }
  u16 maxX = 0, maxY = 0;
  CKLSetPos::GetMinAndMaxPos(doc, maxX, maxY);
  EXPECT_EQ(maxX, 60);
  EXPECT_EQ(maxY, 70);
  delete doc;

  struct Most {
    const char* what;
    std::vector<FrameAt> frames;
    u16 maxX, maxY;
  };
  // With nothing selected the whole screen is allowed. A frame larger than the screen gives 0, not
  // a wrapped u16.
  const Most most[] = {
      {"widths 20 and 50", {{0, 0, 20, 10}, {0, 0, 50, 10}}, 50, 90},
      {"no selection", {{0, 0, 20, 10, false}}, 100, 100},
      {"a frame larger than the screen", {{0, 0, 150, 120}}, 0, 0},
  };
  for (const Most& m : most) {
    CGIFDoc* d = Make(100, 100, m.frames);
    CKLSetPos::GetMinAndMaxPos(d, maxX, maxY);
    EXPECT_EQ(maxX, m.maxX) << m.what;
    EXPECT_EQ(maxY, m.maxY) << m.what;
    delete d;
  }
}

}  // namespace
