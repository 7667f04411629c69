// The palette-wide actions and the collapse on documents mixing local and global palettes: what
// each changes, that undo and redo give back palettes and pixels exactly, and that a cancelled or
// refused run leaves the document as it was.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "PaletteTestSupport.h"
#include "application/actions/CKLAdjustGlobal.h"
#include "application/actions/CKLCollapsePalettes.h"
#include "application/actions/CKLForceGlobal.h"
#include "application/actions/CKLLoadGlobalPalette.h"
#include "application/actions/CKLPaletteModify.h"
#include "application/actions/CKLReduceBitDepth.h"
#include "application/actions/CKLUseLocalPalettes.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/progress/QvProgressIndicator.h"
#include "qvcode2/progress/QvProgressTask.h"

namespace {

namespace fs = std::filesystem;
using namespace actiontest;
using palettetest::Bytes;
using palettetest::Hex;
using palettetest::ProgressScope;
using palettetest::Table;

// Answers cancel at the given update.
class CancellingIndicator : public QvProgressIndicator {
 public:
  // Records each task description at start and reset, and asks for a cancel once the task reaches
  // mCancelAt.
  explicit CancellingIndicator(u32 cancelAt) : mCancelAt(cancelAt) {}
  void TaskStart(QvProgressTask* task) override { texts.push_back(task->GetDescStr()); }
  void TaskReset(QvProgressTask* task) override { texts.push_back(task->GetDescStr()); }
  void TaskDone(QvProgressTask*) override {}
  // Returning true asks the task to cancel. With mCancelAt 2, the update after two units of work
  // cancels.
  bool TaskUpdate(QvProgressTask* task) override { return task->GetAmountCompleted() >= mCancelAt; }
  void TaskAbort(QvProgressTask*, QvErrorCode) override {}
  std::vector<std::string> texts;

 private:
  u32 mCancelAt;
};

class PaletteActionsTest : public ActionTest {
 protected:
  // Four 4 x 3 frames: 0 and 2 with local palettes of 16 entries, 1 and 3 on a global palette of 16
  // entries; frame k's pixel (x, y) is entry (x + 4y + k) mod `used`.
  CGIFDoc* MixedDoc(u32 used = 12) {
    CGIFDoc* doc = MakeDoc(4);
    QvGIFGlobalInfo& global = Global(doc);
    // The global palette is on, with 16 entries and a recorded size of 16; frames 1 and 3 copy it
    // as their own table.
    global.mGlobalCTFlag = 1;
    global.mGlobalCT = Table(16, 100);
    global.mGlobalCTSizeRead = 16;
    for (u32 k = 0; k < 4; ++k) {
      QvIndexedImage* image = Frame(doc, k).GetImagePtr();
      QvGIFFrameInfo& record = Record(doc, k);
      if (k % 2 == 1) {
        record.mLocalCTFlag = 0;
        *image->GetColorTablePtr() = global.mGlobalCT;
      } else {
        record.mLocalCTFlag = 1;
        *image->GetColorTablePtr() = Table(16, u8(10 * k));
        // The record keeps a copy of the local table, so State can compare the two.
        record.mLocalCT = *image->GetColorTablePtr();
      }
      // With used = 12, frame 2's pixel (3, 1) is (3 + 4 + 2) % 12 = 9, and entries 12 to 15 go
      // unused.
      Paint(*image, [&](u32 x, u32 y) { return u8((x + 4 * y + k) % used); });
    }
    return doc;
  }

  static void Paint(QvIndexedImage& image, const std::function<u8(u32, u32)>& index) {
    QvImageLock lock(image);
    for (u32 y = 0; y < image.GetHeight(); ++y)
      for (u32 x = 0; x < image.GetWidth(); ++x) lock.Pixels()[y * image.GetRowBytes() + x] = index(x, y);
  }

  static QvGIFGlobalInfo& Global(CGIFDoc* doc) { return CKLPaletteModify::GlobalRecord(*doc->GetAnimPtr()); }

  static std::string Pixels(QvIndexedImage& image) {
    QvImageLock lock(image);
    std::string out;
    for (u32 y = 0; y < image.GetHeight(); ++y) out += Hex(lock.Pixels() + y * image.GetRowBytes(), image.GetWidth());
    return out;
  }

  // Every palette copy and every pixel of the document.
  static std::string State(CGIFDoc* doc) {
    const QvGIFGlobalInfo& global = Global(doc);
    std::string out = "G" + std::to_string(global.mGlobalCTFlag) + " n" + std::to_string(global.mGlobalCTSizeRead) +
                      " " + Hex(global.mGlobalCT);
    for (u32 k = 0; k < doc->GetAnimPtr()->GetCount(); ++k) {
      QvIndexedImage* image = Frame(doc, k).GetImagePtr();
      const QvGIFFrameInfo& record = Record(doc, k);
      out += "\nF" + std::to_string(k) + " L" + std::to_string(record.mLocalCTFlag) + " local " + Hex(record.mLocalCT) +
             " own " + Hex(*image->GetColorTablePtr()) + " px " + Pixels(*image);
    }
    return out;
  }

  // The colour every pixel shows, frame by frame.
  static std::string Shown(CGIFDoc* doc) {
    std::string out;
    for (u32 k = 0; k < doc->GetAnimPtr()->GetCount(); ++k) {
      QvIndexedImage* image = Frame(doc, k).GetImagePtr();
      QvImageLock lock(*image);
      const QvColorTable& table = *image->GetColorTablePtr();
      for (u32 y = 0; y < image->GetHeight(); ++y) {
        for (u32 x = 0; x < image->GetWidth(); ++x) {
          const u8 index = lock.Pixels()[y * image->GetRowBytes() + x];
          // An index past the table shows as question marks, so a table cut too short changes the
          // result.
          out += index < table.GetTableSize() ? Hex(table.GetTablePtr() + 3 * index, 3) : "??????";
        }
      }
      out += "\n";
    }
    return out;
  }

  static u32 UsedEntries(QvIndexedImage& image) {
    u32 histogram[kQvIndexCount];
    image.CalcHistogram(histogram);
    // The number of distinct indices the pixels use.
    return QvIndexedImage::CountHistogramUsed(histogram, kQvIndexCount);
  }

  // Drops the undo step, then the document.
  static void Close(CGIFDoc* doc) {
    doc->PostAction(nullptr);
    delete doc;
  }

  fs::path Write(const std::string& name, const std::string& bytes) {
    // The file goes in HomeFolder, where the loader can be pointed at it.
    const fs::path path = fs::path(HomeFolder()) / name;
    palettetest::WriteBytes(path, bytes);
    return path;
  }
};

using MakeAction = std::function<CQvKLAction*(CGIFDoc*)>;

TEST_F(PaletteActionsTest, UndoAndRedoGiveBackEveryPaletteAndPixelExactly) {
  struct Case {
    const char* name;
    std::vector<u32> selected;
    MakeAction make;
    bool keepsShownColours;
  } cases[] = {
      {"use local palettes", {0, 1, 2, 3}, [](CGIFDoc* d) { return new CKLUseLocalPalettes(5000, 33, d); }, true},
      {"reduce to 4", {0, 1, 2, 3}, [](CGIFDoc* d) { return new CKLReduceBitDepth(4, 5000, 34, d); }, false},
      {"adjust global", {}, [](CGIFDoc* d) { return new CKLAdjustGlobal(5000, 36, d); }, false},
      {"adjust global, local frame selected", {2}, [](CGIFDoc* d) { return new CKLAdjustGlobal(5000, 36, d); }, false},
      {"force global", {0, 1, 2}, [](CGIFDoc* d) { return new CKLForceGlobal(0, 256, 5000, 37, d); }, false},
      {"force global to 3", {0, 2}, [](CGIFDoc* d) { return new CKLForceGlobal(1, 3, 5000, 37, d); }, false},
      {"collapse", {}, [](CGIFDoc* d) { return new CKLCollapsePalettes(5000, 42, d); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MixedDoc();
    // The selection is set before the action is built, since the selection actions read it.
    Select(doc, c.selected);
    const std::string before = State(doc), shown = Shown(doc);
    doc->PostAction(c.make(doc));
    // Each action must change something, so restoring the snapshot proves undo did real work.
    EXPECT_NE(State(doc), before);
    // Only the two actions that keep every pixel's colour are held to it; quantising ones may
    // shift colours.
    if (c.keepsShownColours) {
      EXPECT_EQ(Shown(doc), shown);
    }
    ExpectUndoAndRedo(doc, before, &State);
    Close(doc);
  }
}

TEST_F(PaletteActionsTest, UseLocalPalettesGivesSelectedGlobalFramesTheirOwnTableOnly) {
  CGIFDoc* doc = MixedDoc();
  // Frame 0 already has a local table, frame 1 is a global one, and frames 2 and 3 are left out.
  Select(doc, {0, 1});
  const std::string frame0 = Hex(Record(doc, 0).mLocalCT), global = Hex(Global(doc).mGlobalCT);
  doc->PostAction(new CKLUseLocalPalettes(5000, 33, doc));
  EXPECT_EQ(Record(doc, 1).mLocalCTFlag, 1);
  EXPECT_EQ(Hex(Record(doc, 1).mLocalCT), Hex(*Frame(doc, 1).GetImagePtr()->GetColorTablePtr()));
  EXPECT_EQ(Hex(Record(doc, 0).mLocalCT), frame0);  // had one already
  EXPECT_EQ(Record(doc, 3).mLocalCTFlag, 0);        // not selected
  EXPECT_EQ(Hex(Global(doc).mGlobalCT), global);
  EXPECT_EQ(UndoText(doc), "Undo Use Local Palettes");
  Close(doc);
}

TEST_F(PaletteActionsTest, WithNothingSelectedTheSelectionActionsChangeNothingYetBecomeAnUndoStep) {
  const MakeAction makers[] = {
      [](CGIFDoc* d) { return new CKLUseLocalPalettes(5000, 33, d); },
      [](CGIFDoc* d) { return new CKLReduceBitDepth(2, 5000, 34, d); },
      [](CGIFDoc* d) { return new CKLForceGlobal(0, 256, 5000, 37, d); },
  };
  for (const MakeAction& make : makers) {
    CGIFDoc* doc = MixedDoc();
    Select(doc, {});
    const std::string before = State(doc);
    doc->PostAction(make(doc));
    EXPECT_EQ(State(doc), before);
    // The action still becomes an undo step, and undoing it leaves the document unchanged.
    EXPECT_NE(UndoText(doc), "Can't Undo");
    Toggle(doc);
    EXPECT_EQ(State(doc), before);
    Close(doc);
  }
}

TEST_F(PaletteActionsTest, ReduceBitDepthRequantisesOnlyWhatUsesTooManyEntries) {
  // Frames use 3 entries each: a local frame with a larger table gets a table of its used entries;
  // a global frame within the count is left alone.
  CGIFDoc* doc = MixedDoc(3);
  Select(doc, {0, 1, 2, 3});
  QvIndexedImage* globalFrame = Frame(doc, 1).GetImagePtr();
  const std::string shown = Shown(doc);
  doc->PostAction(new CKLReduceBitDepth(8, 5000, 34, doc));
  EXPECT_EQ(Frame(doc, 1).GetImagePtr(), globalFrame);
  for (u32 k : {0u, 2u}) {
    QvIndexedImage* image = Frame(doc, k).GetImagePtr();
    EXPECT_EQ(image->GetColorTablePtr()->GetTableSize(), 3u) << k;
    EXPECT_EQ(Hex(Record(doc, k).mLocalCT), Hex(*image->GetColorTablePtr())) << k;
    EXPECT_EQ(Record(doc, k).mLocalCTFlag, 1) << k;
  }
  EXPECT_EQ(Shown(doc), shown);
  Close(doc);

  // Below the number in use every frame is requantised; a global frame keeps the whole table.
  doc = MixedDoc(12);
  Select(doc, {0, 1, 2, 3});
  // Twelve entries in use exceed 4, so every frame is requantised. Local tables shrink to 4
  // entries, while global frames keep the 16-entry global table.
  doc->PostAction(new CKLReduceBitDepth(4, 5000, 34, doc));
  for (u32 k = 0; k < 4; ++k) {
    QvIndexedImage* image = Frame(doc, k).GetImagePtr();
    EXPECT_LE(UsedEntries(*image), 4u) << k;
    EXPECT_EQ(image->GetColorTablePtr()->GetTableSize(), k % 2 ? 16u : 4u) << k;
  }
  EXPECT_EQ(Hex(*Frame(doc, 1).GetImagePtr()->GetColorTablePtr()), Hex(Global(doc).mGlobalCT));
  Close(doc);
}

TEST_F(PaletteActionsTest, AdjustGlobalRebuildsTheGlobalPaletteFromItsFramesAndTheSelection) {
  CGIFDoc* doc = MixedDoc();
  // Frames 1 and 3 are on the global palette and frame 2 is selected, so those three end up
  // sharing it and frame 0 is left alone.
  Select(doc, {2});
  const std::string frame0 = Hex(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr());
  doc->PostAction(new CKLAdjustGlobal(5000, 36, doc));
  const QvGIFGlobalInfo& global = Global(doc);
  EXPECT_EQ(global.mGlobalCTFlag, 1);
  EXPECT_EQ(global.mGlobalCTSizeRead, global.mGlobalCT.GetTableSize());
  for (u32 k : {1u, 2u, 3u}) {
    EXPECT_EQ(Record(doc, k).mLocalCTFlag, 0) << k;
    EXPECT_EQ(Hex(*Frame(doc, k).GetImagePtr()->GetColorTablePtr()), Hex(global.mGlobalCT)) << k;
  }
  // An unselected local frame is not part of it.
  EXPECT_EQ(Record(doc, 0).mLocalCTFlag, 1);
  EXPECT_EQ(Hex(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr()), frame0);
  EXPECT_EQ(UndoText(doc), "Undo Adjust Global Palette");
  Close(doc);
}

TEST_F(PaletteActionsTest, ForceGlobalMapsSelectedLocalFramesOntoTheUnchangedGlobalPalette) {
  CGIFDoc* doc = MixedDoc();
  Select(doc, {0, 1});
  QvIndexedImage* globalFrame = Frame(doc, 1).GetImagePtr();
  // From frame 2 onward the snapshot covers both unselected frames, which must not change.
  const std::string global = Hex(Global(doc).mGlobalCT), frame2 = State(doc).substr(State(doc).find("\nF2"));
  doc->PostAction(new CKLForceGlobal(0, 256, 5000, 37, doc));
  EXPECT_EQ(Record(doc, 0).mLocalCTFlag, 0);
  EXPECT_EQ(Hex(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr()), global);
  EXPECT_EQ(Frame(doc, 1).GetImagePtr(), globalFrame);
  EXPECT_EQ(Hex(Global(doc).mGlobalCT), global);
  EXPECT_EQ(State(doc).substr(State(doc).find("\nF2")), frame2);
  Close(doc);

  // Without a global palette the command is not offered and the action refuses to be made.
  doc = MixedDoc();
  Global(doc).mGlobalCTFlag = 0;
  EXPECT_FALSE(CKLForceGlobal::IsPossible(doc));
  // Building the action without a global palette throws 37.
  EXPECT_EQ(ErrorOf([&] { delete new CKLForceGlobal(0, 256, 5000, 37, doc); }), 37u);
  Global(doc).mGlobalCTFlag = 1;
  // A global palette that is switched on but empty counts as none.
  Global(doc).mGlobalCT.SetTableSize(0);
  EXPECT_FALSE(CKLForceGlobal::IsPossible(doc));
  delete doc;
}

TEST_F(PaletteActionsTest, ACancelledFirstRunLeavesTheDocumentAndALaterRedoStartsAfresh) {
  struct Case {
    const char* name;
    MakeAction make;
    const char* progress;
  } cases[] = {
      {"use local", [](CGIFDoc* d) { return new CKLUseLocalPalettes(5000, 33, d); }, "Changing to local palettes..."},
      {"reduce", [](CGIFDoc* d) { return new CKLReduceBitDepth(4, 5000, 34, d); }, "Changing to local palettes..."},
      {"adjust", [](CGIFDoc* d) { return new CKLAdjustGlobal(5000, 36, d); }, "Adjust global palette..."},
      {"force", [](CGIFDoc* d) { return new CKLForceGlobal(0, 256, 5000, 37, d); }, "Quantizing to global palette..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MixedDoc();
    Select(doc, {0, 1, 2, 3});
    const std::string before = State(doc);
    const SInt32 deactivated = UDesktop::GetDeactivateCount();
    CQvKLAction* action = c.make(doc);
    {
      // Cancelled at the second frame, after the first has been changed.
      CancellingIndicator indicator(2);
      ProgressScope scope(&indicator);
      try {
        doc->PostAction(action);
        ADD_FAILURE() << "not cancelled";
      } catch (ExceptionCode code) {
        // The cancel arrives as an ExceptionCode carrying userCanceledErr.
        EXPECT_EQ(ExceptionValue(code), userCanceledErr);
      }
      ASSERT_FALSE(indicator.texts.empty());
      // The first description shows which progress text each action reports.
      EXPECT_EQ(indicator.texts.front(), c.progress);
    }
    EXPECT_EQ(State(doc), before);
    EXPECT_EQ(UDesktop::GetDeactivateCount(), deactivated);
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(action->GetSaveCount(), 0u);
    // Run again without a cancel, the same action does the whole change, and undo takes it back.
    Toggle(doc);
    const std::string after = State(doc);
    EXPECT_NE(after, before);
    Toggle(doc);
    EXPECT_EQ(State(doc), before);
    Close(doc);
  }
}

TEST_F(PaletteActionsTest, CollapseOnAGlobalPaletteMergesDuplicatesAndKeepsEveryShownColour) {
  CGIFDoc* doc = MixedDoc(6);
  QvGIFGlobalInfo& global = Global(doc);
  // Entry 5 repeats entry 2; both are in use.
  global.mGlobalCT.SetTableColor(5, global.mGlobalCT.GetTableColor(2));
  // The global frames' own tables get the edited table, so they carry the same duplicate.
  for (u32 k : {1u, 3u}) *Frame(doc, k).GetImagePtr()->GetColorTablePtr() = global.mGlobalCT;
  const std::string local0 = Hex(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr());
  const std::string shown = Shown(doc);
  Select(doc, {});  // the selection plays no part
  doc->PostAction(new CKLCollapsePalettes(5000, 42, doc));
  EXPECT_EQ(Shown(doc), shown);
  EXPECT_EQ(global.mGlobalCT.GetTableSize(), 5u);
  // The recorded size follows the table, so nothing reads past it later.
  EXPECT_EQ(Global(doc).mGlobalCTSizeRead, 5u);
  for (u32 k : {1u, 3u}) EXPECT_EQ(Hex(*Frame(doc, k).GetImagePtr()->GetColorTablePtr()), Hex(Global(doc).mGlobalCT));
  // Local palettes are not touched while there is a global one.
  EXPECT_EQ(Hex(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr()), local0);
  EXPECT_EQ(UndoText(doc), "Undo Collapse Palettes");
  Close(doc);
}

TEST_F(PaletteActionsTest, CollapseWithoutFramesOnTheGlobalPaletteEmptiesIt) {
  CGIFDoc* doc = MixedDoc();
  for (u32 k : {1u, 3u}) {
    Record(doc, k).mLocalCTFlag = 1;
    Record(doc, k).mLocalCT = *Frame(doc, k).GetImagePtr()->GetColorTablePtr();
  }
  // Everything after the first newline: the frames' part of the snapshot.
  const std::string frames = State(doc).substr(State(doc).find('\n'));
  doc->PostAction(new CKLCollapsePalettes(5000, 42, doc));
  // With no frame left on it, the global palette is switched off, emptied and recorded as size 0,
  // while the frames stay as they were.
  EXPECT_EQ(Global(doc).mGlobalCTFlag, 0);
  EXPECT_EQ(Global(doc).mGlobalCT.GetTableSize(), 0u);
  EXPECT_EQ(Global(doc).mGlobalCTSizeRead, 0u);
  EXPECT_EQ(State(doc).substr(State(doc).find('\n')), frames);
  Close(doc);

  // Without a global palette every local palette is collapsed, and every shown colour stays.
  doc = MixedDoc(5);
  Global(doc).mGlobalCTFlag = 0;
  for (u32 k : {1u, 3u}) {
    Record(doc, k).mLocalCTFlag = 1;
    Record(doc, k).mLocalCT = *Frame(doc, k).GetImagePtr()->GetColorTablePtr();
  }
  const std::string shown = Shown(doc);
  doc->PostAction(new CKLCollapsePalettes(5000, 42, doc));
  EXPECT_EQ(Shown(doc), shown);
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(Frame(doc, k).GetImagePtr()->GetColorTablePtr()->GetTableSize(), 5u) << k;
    EXPECT_EQ(Hex(Record(doc, k).mLocalCT), Hex(*Frame(doc, k).GetImagePtr()->GetColorTablePtr())) << k;
  }
  Close(doc);
}

TEST_F(PaletteActionsTest, LoadGlobalPaletteFromALUTTFileChangesOnlyTheGlobalRecord) {
  std::string lutt;
  // 256 RGB triples, 768 bytes, which become the global table byte for byte.
  for (u32 i = 0; i < 256; ++i) lutt += {char(i), char(255 - i), char(i / 2)};
  const fs::path path = Write("colours.lut", lutt);
  CGIFDoc* doc = MixedDoc();
  Global(doc).mGlobalCTFlag = 0;
  const std::string before = State(doc), frames = before.substr(before.find('\n'));
  auto* action = new CKLLoadGlobalPalette(5000, 41, doc);
  ASSERT_TRUE(action->SelectPaletteFrom(palettetest::LocationOf(path)));
  doc->PostAction(action);
  EXPECT_EQ(Global(doc).mGlobalCTFlag, 1);
  EXPECT_EQ(Global(doc).mGlobalCTSizeRead, 256u);
  EXPECT_EQ(Bytes(Global(doc).mGlobalCT), lutt);
  // Only the global record changes; every frame's part of the snapshot stays the same.
  EXPECT_EQ(State(doc).substr(State(doc).find('\n')), frames);
  EXPECT_EQ(UndoText(doc), "Undo Load Global Palette");
  Toggle(doc);
  EXPECT_EQ(State(doc), before);
  doc->PostAction(nullptr);

  // A file shorter than 768 bytes is the end-of-file error, and nothing is chosen.
  const fs::path shortFile = Write("short.lut", lutt.substr(0, 700));
  CKLLoadGlobalPalette refused(5000, 41, doc);
  // 700 bytes is short of the 768 needed, so choosing raises 18 and leaves the action with nothing
  // chosen.
  EXPECT_EQ(ErrorOf([&] { refused.SelectPaletteFrom(palettetest::LocationOf(shortFile)); }), 18u);
  EXPECT_FALSE(refused.HasChosen());
  delete doc;
}

TEST_F(PaletteActionsTest, LoadGlobalPaletteFromAGIFTakesTheTableChosenInThePicker) {
  const QvColorTable global = Table(4, 1), local = Table(8, 50);
  // The file holds a 4-entry global table and one 8-entry local table.
  const fs::path path = Write("source.gif", palettetest::GIFBytes(&global, {local}));
  CGIFDoc* doc = MixedDoc();
  const std::string before = State(doc);
  auto* action = new CKLLoadGlobalPalette(5000, 41, doc);
  // The picker opens on the first table, the file's global one; Return takes it.
  PressReturn();
  ASSERT_TRUE(action->SelectPaletteFrom(palettetest::LocationOf(path)));
  doc->PostAction(action);
  EXPECT_EQ(Hex(Global(doc).mGlobalCT), Hex(global));
  Toggle(doc);
  EXPECT_EQ(State(doc), before);
  doc->PostAction(nullptr);

  // Cancelling the picker, or the file chooser before it, chooses nothing and says nothing.
  CKLLoadGlobalPalette cancelled(5000, 41, doc);
  // Escape is queued to cancel the picker; SelectPaletteFrom then returns false.
  PressEscape();
  EXPECT_FALSE(cancelled.SelectPaletteFrom(palettetest::LocationOf(path)));
  // The file chooser opens in HomeFolder, and Escape cancels it. The start folder is reset to
  // empty afterwards.
  NavSetStartFolderForTesting(HomeFolder());
  PressEscape();
  EXPECT_FALSE(cancelled.SelectPalette());
  NavSetStartFolderForTesting("");
  EXPECT_FALSE(cancelled.HasChosen());
  EXPECT_TRUE(ShownAlerts().empty());
  delete doc;
}

}  // namespace
