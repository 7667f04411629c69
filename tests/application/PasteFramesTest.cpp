// Inserting frames that are GIF frames already (paste, GIF import, drops of frames): which palettes
// change, the palette question of dialog 11, the logical screen grown to each frame's place and
// size, drops that never ask, and frames the action could not take over.

#include <memory>
#include <string>
#include <vector>

#include "InsertTestSupport.h"
#include "ListElementFailure.h"
#include "application/actions/CKLImportFrames.h"
#include "application/actions/CKLPasteFrames.h"

namespace {

using namespace inserttest;

class PasteFramesTest : public InsertTest {
 protected:
  // Copies of frames on a palette of their own: with a local table, or on a global palette of
  // another document (local flag 0).
  static QvList* Frames(u32 count, bool local, u16 left = 0, u16 top = 0, u32 w = 4, u32 h = 3) {
    // The returned list belongs to the caller, which either hands it to a CKLPasteFrames or frees
    // it with DeleteList.
    auto* list = new QvList;
    for (u32 k = 0; k < count; ++k) {
      // The fill value k + 5 and the table seed 90 + k change with each frame, so the frames of
      // one call differ from each other. Two calls with the same arguments build equal frames,
      // which is what lets a test compare the document against a second list made the same way.
      QvGIFFrame* frame = MakeFrame(u8(k + 5), w, h, left, top);
      *frame->GetImagePtr()->GetColorTablePtr() = palettetest::Table(16, u8(90 + k));
      QvGIFFrameInfo& record = Record(*frame);
      // With local set, the record's local table is a copy of the image's table. Otherwise the
      // record has flag 0 and an empty table, so the image's table stands for the global palette
      // of another document.
      record.mLocalCTFlag = local ? 1 : 0;
      record.mLocalCT = local ? *frame->GetImagePtr()->GetColorTablePtr() : QvColorTable();
      list->Append(frame);
    }
    return list;
  }
  // Appends Duplicate() of each listed frame in the order given, so {1, 3} gives frame 1 and then
  // frame 3. Every index must be below the document's frame count.
  static QvList* CopiesOf(CGIFDoc* doc, const std::vector<u32>& indices) {
    auto* list = new QvList;
    for (u32 i : indices) list->Append(Frame(doc, i).Duplicate());
    return list;
  }
  // A frame's palettes, record and pixels.
  static std::string Text(QvGIFFrame& frame) {
    // Builds one line per frame: "L", the local flag and local table, then the image's table, then
    // left,top, then the pixels. Two frames compare equal only if all of these match.
    const QvGIFFrameInfo& record = Record(frame);
    // Pixels are read through the lock for rowBytes × height bytes, so any row padding is compared
    // too. For example, rows padded to 8 bytes on a 3-row frame give 24 bytes.
    QvImageLock lock(*frame.GetImagePtr());
    return "L" + std::to_string(record.mLocalCTFlag) + Hex(record.mLocalCT) + "/" +
           Hex(*frame.GetImagePtr()->GetColorTablePtr()) + "/" + std::to_string(record.mLeft) + "," +
           std::to_string(record.mTop) + "/" +
           Hex(lock.Pixels(), u64(frame.GetImagePtr()->GetRowBytes()) * frame.GetHeight()) + "\n";
  }
  static std::string FramesOf(CGIFDoc* doc, u32 first, u32 count) {
    std::string out;
    // Covers frames first to first + count - 1; FramesOf(doc, 4, 2) gives frames 4 and 5.
    for (u32 k = first; k < first + count; ++k) out += Text(Frame(doc, k));
    return out;
  }
  static std::string FramesOf(QvList* list) {
    std::string out;
    // Walks from the head to the tail, so the text follows the list's order and can be compared
    // with FramesOf(doc, first, count).
    for (QvElement* e = list->GetHead(); e != nullptr; e = e->Next())
      out += Text(*static_cast<QvGIFFrame*>(e->GetItem()));
    return out;
  }
  static void DeleteList(QvList* list) {
    // Frees each item, then removes its element, until the head is null, and finally frees the
    // list itself. It is used only on lists the test kept and never gave to an action.
    while (QvElement* head = list->GetHead()) {
      delete static_cast<QvImage*>(head->GetItem());
      list->Delete(head);
    }
    delete list;
  }
};

TEST_F(PasteFramesTest, FramesNeedingNoPaletteChangeAreInsertedAsTheyAreWithoutAQuestion) {
  SetPref("sqdi", 1);
  SetPref("sldi", 1);
  struct Case {
    const char* name;
    bool documentGlobal;
    bool sameDocument;
  } cases[] = {
      {"local palettes into a document without a global palette", false, false},
      {"local palettes into a document with one", true, false},
      {"copies from the same document", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(4);
    if (c.documentGlobal) UseGlobal(doc, 16);
    // Taken before the paste, so the check at the end shows that the global table was left as it
    // was.
    const std::string globalBefore = Hex(Global(doc).mGlobalCT);
    QvList* frames = c.sameDocument ? CopiesOf(doc, {1, 3}) : Frames(2, true);
    // Built the same way as the list given to the action, this one stays with the test as the
    // expected result and is freed at the end of each case.
    QvList* expected = c.sameDocument ? CopiesOf(doc, {1, 3}) : Frames(2, true);
    CancelAnyDialog();
    // Position 4 in a four-frame document is past the last frame, so the pasted frames land at 4
    // and 5, which is what the selection check expects.
    ASSERT_TRUE(Insert(doc, new CKLPasteFrames(4, 1, 1, frames, 5000, CKLPasteFrames::kPasteItem, doc)));
    Answer({});
    EXPECT_EQ(FramesOf(doc, 4, 2), FramesOf(expected));
    EXPECT_EQ(Hex(Global(doc).mGlobalCT), globalBefore);
    EXPECT_EQ(Selected(doc), "4 5");
    EXPECT_EQ(UndoText(doc), "Undo Paste");
    DeleteList(expected);
    Close(doc);
  }
}

TEST_F(PasteFramesTest, FramesOnAnotherGlobalPaletteAreAdjustedOrForcedAsThePreferencesSay) {
  struct Case {
    const char* name;
    bool documentGlobal;
    i32 force;
  } cases[] = {
      {"adjusted: the document gets a global palette", false, 0},
      {"adjusted with the document's frames on its palette", true, 0},
      {"forced onto the document's palette", true, 1},
  };
  SetPref("pal1", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // pal4 chooses between forcing the frames onto the document's palette (1) and adjusting them
    // (0). pal1 stays 0 for all cases.
    SetPref("pal4", c.force);
    CGIFDoc* doc = MakeDoc(3);
    if (c.documentGlobal) UseGlobal(doc, 16);
    const std::string local0 = FramesOf(doc, 0, 1);
    const QvColorTable before = Global(doc).mGlobalCT;
    // Recorded before the paste so that the undo done by Toggle can be checked to restore the
    // document exactly.
    const std::string state = State(doc);
    QvList* frames = Frames(2, false);
    // A second, identical list kept by the test as the reference for the PSNR check, because the
    // list given to the action is owned by it.
    QvList* originals = Frames(2, false);
    ASSERT_TRUE(Insert(doc, new CKLPasteFrames(3, 1, 1, frames, 5000, CKLPasteFrames::kPasteItem, doc)));
    const QvGIFGlobalInfo& global = Global(doc);
    EXPECT_EQ(global.mGlobalCTFlag, 1);
    if (c.force) {
      EXPECT_TRUE(global.mGlobalCT == before);
    }
    // The three frames already in the document come first, so the pasted ones start at index 3.
    u32 k = 3;
    for (QvElement* e = originals->GetHead(); e != nullptr; e = e->Next(), ++k) {
      QvGIFFrame& frame = Frame(doc, k);
      EXPECT_EQ(Record(frame).mLocalCTFlag, 0);
      EXPECT_TRUE(*frame.GetImagePtr()->GetColorTablePtr() == global.mGlobalCT);
      // Remapped without dithering: every pixel shows one colour, the nearest to the frame's fill.
      EXPECT_EQ(UsedEntries(*frame.GetImagePtr()), 1u);
      // Forcing keeps the document's global table unchanged, so remapped colours may be far from
      // the originals. Only adjusted frames must look like what was pasted.
      if (!c.force) {
        EXPECT_GE(Psnr(*Shown(static_cast<QvImage*>(e->GetItem())), *Shown(&frame)), 40.0);
      }
    }
    // The frame with its own palette is never touched.
    EXPECT_EQ(FramesOf(doc, 0, 1), local0);
    Toggle(doc);
    EXPECT_EQ(State(doc), state);
    DeleteList(originals);
    Close(doc);
  }
}

TEST_F(PasteFramesTest, TheLogicalScreenGrowsToEveryFramesPlaceAndSize) {
  struct Case {
    const char* name;
    i32 askSize;
    u8 allowDialogs;
  } cases[] = {
      {"size dialog off", 0, 1},
      {"a drop, size dialog on", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPref("sldi", c.askSize);
    SetPref("sqdi", 1);
    CGIFDoc* doc = MakeDoc(1);
    // A 40 × 30 frame at (100, 50) on a 120 × 60 screen needs 100 + 40 = 140 by 50 + 30 = 80,
    // which is what the checks below expect.
    doc->GetAnimPtr()->SetGlobalSize(120, 60);
    CancelAnyDialog();
    // For the drop case, passing 0 for both dialog arguments means that even with sldi on, no size
    // dialog is shown.
    ASSERT_TRUE(Insert(doc, new CKLPasteFrames(1, c.allowDialogs, c.allowDialogs, Frames(1, true, 100, 50, 40, 30),
                                               5000, CKLPasteFrames::kDropItem, doc)));
    Answer({});
    EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 140u);
    EXPECT_EQ(doc->GetAnimPtr()->GetGlobalHeight(), 80u);
    EXPECT_EQ(Record(doc, 1).mLeft, 100);
    EXPECT_EQ(Record(doc, 1).mTop, 50);
    // Undo brings back the 120-pixel width and the single frame, so growing the screen is part of
    // the same undo step.
    Toggle(doc);
    EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 120u);
    EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 1u);
    Close(doc);
  }
}

TEST_F(PasteFramesTest, ADropNeverAsksEvenWhenPalettesAndTheScreenChange) {
  SetPref("sqdi", 1);
  SetPref("sldi", 1);
  SetPref("pal1", 0);
  CGIFDoc* doc = MakeDoc(2);
  CancelAnyDialog();
  // Both dialog preferences are on, yet a drop with dialog flags 0 still grows the width to 90 +
  // 30 = 120 and gives the document a global palette without asking.
  ASSERT_TRUE(
      Insert(doc, new CKLPasteFrames(0, 0, 0, Frames(2, false, 90, 90, 30, 30), 5000, CKLPasteFrames::kDropItem, doc)));
  Answer({});
  EXPECT_EQ(Global(doc).mGlobalCTFlag, 1);
  EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), 120u);
  EXPECT_EQ(Selected(doc), "0 1");
  Close(doc);
}

TEST_F(PasteFramesTest, ThePaletteQuestionKeepsLocalPalettesAdjustsOrCancels) {
  SetPref("sqdi", 1);
  SetPref("pal1", 0);
  struct Case {
    const char* name;
    PaneIDT choice;  // 0: Cancel
    bool posted;
    u8 localFlag;
  } cases[] = {
      {"keep their own palettes", resolveglobal::kLocalRadio, true, 1},
      {"share a new global palette", resolveglobal::kAdjustRadio, true, 0},
      {"cancel", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(2);
    const std::string state = State(doc);
    QvList* originals = Frames(2, false);
    // These start opposite to what is expected, so if the dialog never appears the checks below
    // fail.
    bool forceEnabled = true, adjustOn = false;
    // The first step runs while the dialog is up: it reads the radio states and then clicks the
    // chosen one. The second step either confirms with Return or cancels with Escape.
    std::vector<Step> steps = {[&] {
      forceEnabled = Enabled(resolveglobal::kForceRadio);
      adjustOn = On(resolveglobal::kAdjustRadio);
      if (c.choice != 0) DialogAnswers::Click(c.choice);
    }};
    steps.push_back(c.choice != 0 ? Step([] { Return(); }) : Step([] { Escape(); }));
    // Answers are queued before Insert because the dialog is shown during the insert itself.
    Answer(steps);
    // This list is built like originals, so every pasted frame can be matched by position with its
    // copy in originals.
    EXPECT_EQ(Insert(doc, new CKLPasteFrames(2, 1, 1, Frames(2, false), 5000, CKLPasteFrames::kPasteItem, doc)),
              c.posted);
    // No global palette in the document: forcing cannot be chosen; adjusting is offered first.
    EXPECT_FALSE(forceEnabled);
    EXPECT_TRUE(adjustOn);
    ExpectClosed(c.name);
    if (!c.posted) {
      EXPECT_EQ(State(doc), state);
    } else {
      u32 k = 2;
      for (QvElement* e = originals->GetHead(); e != nullptr; e = e->Next(), ++k) {
        QvGIFFrame& frame = Frame(doc, k);
        EXPECT_EQ(Record(frame).mLocalCTFlag, c.localFlag);
        if (c.localFlag != 0) {
          // Each frame keeps the palette it was shown with, now as its own.
          const QvColorTable& shown = *static_cast<QvGIFFrame*>(e->GetItem())->GetImagePtr()->GetColorTablePtr();
          EXPECT_TRUE(*frame.GetImagePtr()->GetColorTablePtr() == shown);
          EXPECT_TRUE(Record(frame).mLocalCT == shown);
        }
      }
    }
    DeleteList(originals);
    Close(doc);
  }
}

TEST_F(PasteFramesTest, FramesThatCouldNotBeTakenOverAreReportedAndChangeNothing) {
  const u32 refusals[] = {1, 2};  // the first frame's place, and one after a frame has moved
  for (u32 refused : refusals) {
    SCOPED_TRACE("place " + std::to_string(refused) + " refused");
    CGIFDoc* doc = MakeDoc(3);
    Select(doc, {1});
    // Cleared first, so the check at the end shows that the failed paste did not mark the document
    // as modified.
    doc->SetModified(false);
    const std::string before = State(doc);
    const std::string undo = UndoText(doc);
    QvList* frames = Frames(3, true);
    CKLPasteFrames* action = nullptr;
    {
      // The refusal is in effect only while the action is being built; Refused() confirms that the
      // chosen place was actually reached.
      FailListElement refuse(refused);
      action = new CKLPasteFrames(1, 1, 1, frames, 5000, CKLPasteFrames::kPasteItem, doc);
      ASSERT_TRUE(FailListElement::Refused());
    }
    AnswerAlerts();
    // Emptied after AnswerAlerts is set up, so exactly the one report from this insert is counted.
    ClearShownAlerts();
    EXPECT_FALSE(Insert(doc, action));
    desk::SetPresentHook(nullptr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    ASSERT_FALSE(ShownAlerts()[0].texts.empty());
    EXPECT_EQ(ShownAlerts()[0].texts[0], "The operation could not be completed because there was not enough memory.");
    EXPECT_EQ(State(doc), before);
    EXPECT_EQ(Selected(doc), "1");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(UndoText(doc), undo);
    Close(doc);
  }
  // A paste of no frames at all is no failure, and no change: no step, no report, not modified.
  CGIFDoc* doc = MakeDoc(2);
  ClearShownAlerts();
  // The empty list is passed to the action, which keeps it.
  EXPECT_FALSE(Insert(doc, new CKLPasteFrames(1, 1, 1, new QvList, 5000, CKLPasteFrames::kPasteItem, doc)));
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 2u);
  EXPECT_FALSE(doc->IsModified());
  Close(doc);
}

}  // namespace
