// The dialogs that read the document: the logical screen size dialog, and the offset and position
// dialogs that keep the selected frames inside the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "DocTestFrames.h"
#include "RunningAppTest.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/dialogs/QvKLLogScrSizeDialog.h"

namespace {

using Step = DialogAnswers::Step;

// Each test queues its answers with Answer or AnswerFields before calling a dialog, then checks
// the values the dialog wrote back and the alerts it raised.
class DocumentDialogsTest : public RunningAppTest, public DialogAnswers {
 protected:
  using DialogAnswers::Click;
  // The frames are added to a document of the given screen size, so each dialog measures margins
  // against width by height.
  CGIFDoc* Make(u32 width, u32 height, const std::vector<FrameAt>& frames) {
    auto* doc = new CGIFDoc(mApp.get(), nullptr);
    AddFrames(*doc, width, height, frames);
    return doc;
  }
};

// These texts are compared word for word with what Alerts() returns, so each must match the
// dialog's alert exactly.
const char* const kBelowMinimum = "Width and/or height values are below minimum values";
const char* const kTooLarge = "Width and height cannot be greater than 65535.";
const char* const kOutside = "The values you have entered would place some frames outside of the logical screen.";

// 101 x 60 with least margins left 30, right 10, top 5, bottom 10.
const std::vector<FrameAt> kFrames = {{30, 5, 61, 45}, {40, 20, 20, 10}};

// The proposal passed in is 120 by 1. The width field shows 120 because it is larger than 101,
// while the height stays 60 because 1 is smaller.
TEST_F(DocumentDialogsTest, TheLogicalSizeDialogShowsTheSizeTheProposalAndTheAlignment) {
  CGIFDoc* doc = Make(101, 60, kFrames);
  std::string caption, width, height;
  std::vector<bool> grid;
  bool target = false;
  u32 w = 101, h = 60;
  QvKLFrameAlign align = kQvAlignMiddleRight;
  // The steps run in order: read the fields and the grid, take a screenshot, then cancel.
  Answer({[&] {
            caption = Text(1), width = Text(22), height = Text(23), target = IsTarget(22);
            for (PaneIDT id = 13; id <= 21; ++id) grid.push_back(On(id));
          },
          [&] { Shoot("dialog_logical_size"); }, [&] { Escape(); }});
  // Escape makes the dialog return false, and w, h and align keep their values.
  EXPECT_FALSE(QvKLLogScrSizeDialog(doc, w, h, align, 120, 1));
  EXPECT_EQ(caption, "Current size: 101 Wide by 60 High");
  EXPECT_EQ(width, "120") << "the size given, raised to the proposal";
  EXPECT_EQ(height, "60");
  EXPECT_TRUE(target);
  // Panes 13 to 21 form a three by three grid, numbered 13 + 3 × row + column. Middle-right is row
  // 1, column 2, which gives 18.
  for (PaneIDT id = 13; id <= 21; ++id) EXPECT_EQ(grid[id - 13], id == 18) << "pane " << id;
  EXPECT_EQ(w, 101u) << "Cancel writes nothing";
  EXPECT_EQ(align, kQvAlignMiddleRight);
}

// Clicking pane 17 twice leaves it on both times, so a second click does not turn the alignment
// off. Clicking 24 and then 25 fills in the smallest size for the current alignment.
TEST_F(DocumentDialogsTest, TheLogicalSizeDialogKeepsOneAlignmentAndItsSmallestSize) {
  CGIFDoc* doc = Make(101, 60, kFrames);
  std::vector<std::vector<bool>> grids;
  const auto look = [&] {
    std::vector<bool> grid;
    for (PaneIDT id = 13; id <= 21; ++id) grid.push_back(On(id));
    grids.push_back(grid);
  };
  std::string smallestWidth, smallestHeight;
  u32 w = 0, h = 0;
  QvKLFrameAlign align = kQvAlignTopLeft;
  Answer({[&] { Click(17); }, look, [&] { Click(17); }, look, [&] { Click(24); }, [&] { Click(25); },
          [&] { smallestWidth = Text(22), smallestHeight = Text(23); }, [&] { Return(); }});
  EXPECT_TRUE(QvKLLogScrSizeDialog(doc, w, h, align, 1, 1));
  ASSERT_EQ(grids.size(), 2u);
  for (const std::vector<bool>& grid : grids) {
    for (PaneIDT id = 13; id <= 21; ++id) EXPECT_EQ(grid[id - 13], id == 17) << "pane " << id;
  }
  // Centred, the 61-pixel frame with margins 30 and 10 needs 81, not 80.
  EXPECT_EQ(smallestWidth, "81");
  // Centred, the height drops from 60 to 50, taking 5 from each side: the top margin falls from 5
  // to 0 and the bottom from 10 to 5. At 49, one side would lose 6.
  EXPECT_EQ(smallestHeight, "50");
  EXPECT_EQ(w, 81u);
  EXPECT_EQ(h, 50u);
  EXPECT_EQ(align, kQvAlignCentre);
  EXPECT_TRUE(Alerts().empty());

  // "Smallest" gives the proposal when it is larger.
  Answer({[&] { Click(24); }, [&] { Click(25); }, [&] { smallestWidth = Text(22), smallestHeight = Text(23); },
          [&] { Escape(); }});
  // This call starts from the first call's result, 81 by 50 centred. The smallest size is the
  // larger of each minimum and the proposal: 300 wide against 81, and 50 high against a proposal
  // of 2.
  EXPECT_FALSE(QvKLLogScrSizeDialog(doc, w, h, align, 300, 2));
  EXPECT_EQ(smallestWidth, "300");
  EXPECT_EQ(smallestHeight, "50");
}

TEST_F(DocumentDialogsTest, TheLogicalSizeDialogRefusesSizesThatCutFramesOffOrDoNotFit) {
  struct Case {
    const char* what;
    QvKLFrameAlign align;
    const char *width, *height;
    std::string alert;  // empty: accepted
  };
  // With the right edge kept, only the left margin of 30 can go, so the width can drop to 71. With
  // the left kept, only the right margin of 10 can go, so the width must be at least 91.
  const Case cases[] = {
      {"0", kQvAlignTopLeft, "0", "60", kBelowMinimum},
      {"an empty width", kQvAlignTopLeft, "", "60", kBelowMinimum},
      {"centred, one below the minimum", kQvAlignCentre, "80", "50", kBelowMinimum},
      {"centred, the minimum", kQvAlignCentre, "81", "50", ""},
      {"kept at the right, its minimum", kQvAlignBottomRight, "71", "55", ""},
      {"kept at the left, below its minimum", kQvAlignTopLeft, "90", "60", kBelowMinimum},
      {"65536 wide", kQvAlignTopLeft, "65536", "60", kTooLarge},
      {"65535 by 65535", kQvAlignTopLeft, "65535", "65535", ""},
  };
  CGIFDoc* doc = Make(101, 60, kFrames);
  for (const Case& c : cases) {
    // Starting at 7 shows whether a refused size writes anything at all.
    u32 w = 7, h = 7;
    QvKLFrameAlign align = c.align;
    const bool accepted = c.alert.empty();
    AnswerFields({{22, c.width}, {23, c.height}}, accepted);
    EXPECT_EQ(QvKLLogScrSizeDialog(doc, w, h, align, 1, 1), accepted) << c.what;
    // std::stoul runs only for accepted cases, so the empty width is never parsed.
    EXPECT_EQ(w, accepted ? u32(std::stoul(c.width)) : 7u) << c.what;
    EXPECT_EQ(h, accepted ? u32(std::stoul(c.height)) : 7u) << c.what;
    // A refused case raises exactly one alert, and an accepted case raises none.
    EXPECT_EQ(Alerts(), accepted ? std::vector<std::string>{} : std::vector<std::string>{c.alert}) << c.what;
    ExpectClosed(c.what);
  }
  // Without frames every alignment takes 1 x 1.
  CGIFDoc* empty = Make(150, 150, {});
  // The values 0 to 8 are cast to the nine alignments; with no frames there is no margin to keep.
  for (u8 a = 0; a < 9; ++a) {
    u32 w = 0, h = 0;
    QvKLFrameAlign align = QvKLFrameAlign(a);
    Answer({[&] { SetText(22, "1"), SetText(23, "1"), Return(); }});
    EXPECT_TRUE(QvKLLogScrSizeDialog(empty, w, h, align, 1, 1)) << int(a);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
  }
}

// The selected frame spans x 3 to 43 and y 10 to 30, inside a 100 by 100 screen. An offset of -3
// brings its left edge to 0, while -5 would put it at -2. A vertical offset of 70 brings its
// bottom to 100, while 71 would put it at 101.
TEST_F(DocumentDialogsTest, OffsetAndPositionKeepTheSelectedFramesInside) {
  // 100 x 100; the unselected frame fills the screen and never counts.
  CGIFDoc* doc = Make(100, 100, {{3, 10, 40, 20}, {0, 0, 100, 100, false}});
  struct Case {
    const char* what;
    bool offset;  // else a position
    const char *h, *v;
    bool accepted;
  };
  // 4294967299 is 2^32 + 3, and 65536 is 2^16. Cut to 32 or 16 bits they would become 3 and 0,
  // both of which fit, so refusing them shows the text is checked before it is narrowed.
  const Case cases[] = {
      {"offset -5 across", true, "-5", "0", false},
      {"offset -3 across", true, "-3", "0", true},
      {"offset down to the bottom", true, "0", "70", true},
      {"offset one past the bottom", true, "0", "71", false},
      {"offset past 32 bits", true, "4294967299", "0", false},
      {"position at the far corner", false, "60", "80", true},
      {"position one past it", false, "61", "0", false},
      {"position 65536, not cut to 0", false, "65536", "0", false},
      {"a negative position", false, "-1", "0", false},
  };
  for (const Case& c : cases) {
    // 9 is a marker value: after a refusal it must still be there.
    QvIntPoint32 delta{9, 9};
    QvUnsPoint16 position{9, 9};
    AnswerFields({{3, c.h}, {4, c.v}}, c.accepted);
    const bool confirmed = c.offset ? QvKLOffsetPosDialog(doc, delta) : QvKLSetPosDialog(doc, position);
    EXPECT_EQ(confirmed, c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(c.offset ? delta.h : position.h, std::stoi(c.h)) << c.what;
      EXPECT_EQ(c.offset ? delta.v : position.v, std::stoi(c.v)) << c.what;
    } else {
      EXPECT_EQ(c.offset ? delta.h : position.h, 9) << c.what;
      EXPECT_EQ(Alerts(), std::vector<std::string>{kOutside}) << c.what;
    }
    ExpectClosed(c.what);
  }
  // Both start from the caller's values with the first field ready for typing.
  for (const bool offset : {true, false}) {
    QvIntPoint32 delta{-4, 6};
    QvUnsPoint16 position{12, 34};
    std::string h, v;
    bool target = false;
    Answer({[&] { h = Text(3), v = Text(4), target = IsTarget(3); },
            [&] { Shoot(offset ? "dialog_offset" : "dialog_set_position"); }, [&] { Escape(); }});
    EXPECT_FALSE(offset ? QvKLOffsetPosDialog(doc, delta) : QvKLSetPosDialog(doc, position));
    EXPECT_EQ(h, offset ? "-4" : "12");
    EXPECT_EQ(v, offset ? "6" : "34");
    EXPECT_TRUE(target);
  }
}

}  // namespace
