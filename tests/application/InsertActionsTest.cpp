// Inserting new frames: where they go and what is selected, the palettes every choice gives (checked
// against the source images), the logical screen, one undo step per insertion, cancels and failures
// that leave the document as it was, and importing image files of every format.

#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "InsertTestSupport.h"
#include "ListElementFailure.h"
#include "application/actions/CKLImportPTX.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/KLSavedPalettes.h"
#include "application/dialogs/QvKLQuantOpDialog.h"
#include "lattice_lib/VFile.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacErrors.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvGrayscaleImage.h"
#include "qvcode2/image/QvImgFmtGlobalInfo.h"
#include "support/Corpus.h"

namespace {

using namespace inserttest;
using InsertActionsTest = InsertTest;

// Each case starts from six frames and inserts two, so the count becomes 8. The insertion point is
// the index just after the first run of consecutive selected frames, or the end when nothing is
// selected. For example, selection {1, 2, 3, 5} ends its first run at 3, so the new frames take
// indexes 4 and 5, and frame 5 of the selection is ignored.
TEST_F(InsertActionsTest, NewFramesGoToTheInsertionPointSelectedAndMakeOneUndoStep) {
  struct Case {
    const char* name;
    std::vector<u32> selected;
    u32 expectedAt;
  } cases[] = {
      {"no selection: at the end", {}, 6},
      {"frames 2-4 selected: before the fifth", {1, 2, 3}, 4},
      {"a later selection does not count", {1, 2, 3, 5}, 4},
      {"selection to the end", {4, 5}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(6);
    Select(doc, c.selected);
    // The state is taken before the insertion so that undo can be compared with it and redo can be
    // compared with the state after.
    const std::string before = State(doc);
    // The second new frame is 5 wide and the first is 4 wide, so a width of 5 at expectedAt + 1
    // shows that the new frames keep their order.
    ASSERT_TRUE(Insert(doc, new FedInsert({Gradient(4, 3), Gradient(5, 2)}, doc)));
    QvAnimation* animation = doc->GetAnimPtr();
    ASSERT_EQ(animation->GetCount(), 8u);
    // Only the inserted frames stay selected, listed by index and separated by a space.
    EXPECT_EQ(Selected(doc), std::to_string(c.expectedAt) + " " + std::to_string(c.expectedAt + 1));
    EXPECT_EQ(Frame(doc, c.expectedAt + 1).GetWidth(), 5u);
    EXPECT_TRUE(doc->IsModified());
    ExpectUndoAndRedo(doc, before);
    Close(doc);
  }
}

// The action is built and run through InsertFrames directly rather than through Insert, so the
// test deletes it itself.
TEST_F(InsertActionsTest, AnInsertionOfNothingLeavesNoFrameSelected) {
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {1});
  auto* action = new FedInsert({}, doc);
  action->InsertFrames();
  EXPECT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  // Frame 1 was selected before the run. An insertion that adds no frames still clears the
  // selection instead of keeping the old one.
  EXPECT_EQ(Selected(doc), "");
  delete action;
  Close(doc);
}

// Images of every kind the readers give, each a frame afterwards whose palette and pixels follow
// the choice made.
TEST_F(InsertActionsTest, ImportedFilesOfEveryFormatGetThePaletteTheChoiceAsksFor) {
  // Every file below comes from this corpus directory tree.
  KINO_REQUIRE_CORPUS("bmp/pillow/g");
  const std::vector<std::string> names = {
      "bmp/pillow/g/pal1.bmp",     "bmp/pillow/g/pal8.bmp",       "bmp/pillow/g/rgb24.bmp",
      "jpeg/pillow/hopper.jpg",    "jpeg/pillow/hopper_gray.jpg", "pcx/pillow/pil184.pcx",
      "png/pngsuite/basn0g01.png", "png/pngsuite/basn3p04.png",   "png/pngsuite/basn2c08.png",
      "psd/oiio/psd_bitmap.psd",   "psd/oiio/psd_rgb_8.psd",      "tga/oiio/CTC24.TGA",
      "tga/oiio/CBW8.TGA",         "tiff/oiio/smallliz.tif",      "gif/pygif/255-codes.gif",
  };
  std::vector<fs::path> paths;
  std::vector<std::unique_ptr<QvRGBImage>> sources;
  for (const std::string& name : names) {
    paths.push_back(corpus::Root() / name);
    QvImgFmtGlobalInfo* global = nullptr;
    // The reader also gives back global format information through the out-parameter, which this
    // test does not use and deletes at once.
    std::unique_ptr<QvImage> image(ReadImage(palettetest::LocationOf(paths.back()), &global));
    delete global;
    ASSERT_NE(image, nullptr) << name;
    // The RGB rendering of each source is kept as the reference for the PSNR check on the matching
    // new frame.
    sources.push_back(Shown(image.get()));
  }
  // The table is copied out of the owned pointer. The unique_ptr frees the original at the end of
  // the statement, and the copy is compared with frame palettes later.
  const QvColorTable netscape = *std::unique_ptr<QvColorTable>(KLGetPaletteByName("Netscape"));

  // The four kinds map onto preference flags below. kLocal sets pal1 only, and kFixed sets pal1
  // and pal2. kAdjust leaves pal1, pal2 and pal4 at 0, and kForce sets pal4 only.
  enum Kind { kLocal, kFixed, kAdjust, kForce };
  struct Choice {
    const char* name;
    Kind kind;
    i32 depth, dither;
    u32 colours;
    // In every row, colours is 2 raised to the depth (8 gives 256, 6 gives 64, 5 gives 32).
    // minPsnr is the least quality each frame must reach against its source.
    double minPsnr;
  } choices[] = {
      {"local palettes, 256, dithered", kLocal, 8, 1, 256, 28},
      {"local palettes, 256, not dithered", kLocal, 8, 0, 256, 28},
      {"local palettes, 32", kLocal, 5, 1, 32, 20},
      {"a saved palette, dithered", kFixed, 8, 1, 256, 20},
      {"a saved palette, 64 entries, not dithered", kFixed, 6, 0, 64, 16},
      {"global, adjusted", kAdjust, 8, 1, 256, 16},
      {"global, forced onto 64 entries", kForce, 6, 1, 64, 14},
      {"global, forced, not dithered", kForce, 8, 0, 256, 18},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.name);
    SetPref("bitd", c.depth);
    SetPref("dthr", c.dither);
    SetPref("pal1", c.kind == kLocal || c.kind == kFixed ? 1 : 0);
    SetPref("pal2", c.kind == kFixed ? 1 : 0);
    SetPref("pal3", 3);  // Netscape, third by name
    SetPref("pal4", c.kind == kForce ? 1 : 0);
    CGIFDoc* doc = MakeDoc(2);
    // The flag is remembered so that local and fixed choices can be shown to leave the global
    // table flag as it was.
    const u8 globalFlag = Global(doc).mGlobalCTFlag;
    // Forcing needs a global palette to force onto, so one is installed with the Netscape table
    // and all 256 entries recorded as read.
    if (c.kind == kForce) {
      Global(doc).mGlobalCTFlag = 1;
      Global(doc).mGlobalCT = netscape;
      Global(doc).mGlobalCTSizeRead = 256;
    }
    ASSERT_TRUE(Insert(doc, new CKLImportPTX(Files(paths), 5000, CKLImportPTX::kItem, doc)));
    QvAnimation* animation = doc->GetAnimPtr();
    // The two starting frames plus one new frame per file: 2 + 15 = 17.
    ASSERT_EQ(animation->GetCount(), 2 + names.size());
    const QvGIFGlobalInfo& global = Global(doc);
    // The new frames follow the two existing ones in the same order as names, so file k becomes
    // frame 2 + k.
    for (u32 k = 0; k < names.size(); ++k) {
      SCOPED_TRACE(names[k]);
      QvGIFFrame& frame = Frame(doc, 2 + k);
      const QvGIFFrameInfo& record = Record(frame);
      QvIndexedImage& image = *frame.GetImagePtr();
      const QvColorTable& palette = *image.GetColorTablePtr();
      EXPECT_TRUE(animation->FrameIsSelected(2 + k));
      ASSERT_EQ(frame.GetWidth(), sources[k]->GetWidth());
      ASSERT_EQ(frame.GetHeight(), sources[k]->GetHeight());
      // Every pixel index must point inside the frame's palette, whatever format or depth the
      // source had.
      EXPECT_TRUE(IndexesInPalette(image));
      EXPECT_LE(UsedEntries(image), c.colours);
      switch (c.kind) {
        case kLocal:
          // A local choice stores a per-frame table, no larger than the colour count, in both the
          // frame record and the image.
          EXPECT_EQ(record.mLocalCTFlag, 1);
          EXPECT_TRUE(record.mLocalCT == palette);
          EXPECT_LE(palette.GetTableSize(), c.colours);
          break;
        case kFixed:
          EXPECT_EQ(record.mLocalCTFlag, 1);
          // A fixed choice gives every frame the saved Netscape table itself, not a reduced copy.
          EXPECT_TRUE(palette == netscape);
          EXPECT_TRUE(record.mLocalCT == palette);
          break;
        case kAdjust:
        case kForce:
          // Global choices leave the record with no local table, and the image shares the
          // document's global table.
          EXPECT_EQ(record.mLocalCTFlag, 0);
          EXPECT_EQ(record.mLocalCT.GetTableSize(), 0u);
          EXPECT_TRUE(palette == global.mGlobalCT);
          break;
      }
      const double psnr = Psnr(*sources[k], *Shown(&frame));
      EXPECT_GE(psnr, c.minPsnr);
    }
    // Only the two global kinds turn the global table on. The local and fixed kinds keep the flag
    // read before the insertion.
    EXPECT_EQ(global.mGlobalCTFlag, c.kind == kAdjust || c.kind == kForce ? 1 : globalFlag);
    if (c.kind == kForce) {
      EXPECT_TRUE(global.mGlobalCT == netscape);
    }
    if (c.kind == kAdjust) {
      // An adjusted global table records as read exactly as many entries as it holds.
      EXPECT_EQ(global.mGlobalCTSizeRead, global.mGlobalCT.GetTableSize());
      EXPECT_LE(global.mGlobalCT.GetTableSize(), 256u);
    }
    // One undo step takes every frame out again.
    Toggle(doc);
    EXPECT_EQ(animation->GetCount(), 2u);
    Close(doc);
  }
}

// With sqdi set to 1, the colour reduction dialog opens during the insertion, and its answer
// decides the outcome.
TEST_F(InsertActionsTest, TheColourReductionDialogDecidesWhenThePreferencesAskForIt) {
  SetPref("sqdi", 1);
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool posted;
  } cases[] = {
      {"16 colours chosen", {[] { DialogAnswers::Click(quantop::kDepthRadios[4]); }, [] { Return(); }}, true},
      {"cancelled", {[] { Escape(); }}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(1);
    const std::string before = State(doc);
    Answer(c.steps);
    // Insert reports whether the step was posted. A cancelled dialog must post nothing.
    EXPECT_EQ(Insert(doc, new FedInsert({Gradient(40, 40)}, doc)), c.posted);
    ExpectClosed(c.name);
    if (c.posted) {
      // The single new frame goes after frame 0 because nothing is selected. It gets a local table
      // of at most 16 used entries.
      EXPECT_LE(UsedEntries(*Frame(doc, 1).GetImagePtr()), 16u);
      EXPECT_EQ(Record(doc, 1).mLocalCTFlag, 1);
    } else {
      // On cancel the document is compared whole with its state from before the attempt.
      EXPECT_EQ(State(doc), before);
    }
    Close(doc);
  }
}

// The three-frame document has a 100 x 100 screen, with frame 1 at (1, 2). Each case inserts a
// frame w wide and a frame h high, and the screen grows to the larger of each size. With align 8,
// the old content moves by the growth: 150 x 120 grows by (50, 20), so frame 1 goes from (1, 2) to
// (51, 22). With align 0 it stays put.
TEST_F(InsertActionsTest, TheLogicalScreenGrowsToHoldTheNewFramesAndUndoPutsItBack) {
  struct Case {
    const char* name;
    u32 w, h;
    i32 align;
    u32 screenW, screenH;
    u16 movedLeft, movedTop;  // frame 1, at (1, 2) before
  } cases[] = {
      {"wider only, kept at the top left", 130, 20, 0, 130, 100, 1, 2},
      {"both, kept at the bottom right", 150, 120, 8, 150, 120, 51, 22},
      {"fits: nothing changes", 100, 100, 8, 100, 100, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPref("algn", c.align);
    CGIFDoc* doc = MakeDoc(3);
    const std::string before = State(doc);
    ASSERT_TRUE(Insert(doc, new FedInsert({Gradient(c.w, 10), Gradient(10, c.h)}, doc)));
    QvAnimation* animation = doc->GetAnimPtr();
    EXPECT_EQ(animation->GetGlobalWidth(), c.screenW);
    EXPECT_EQ(animation->GetGlobalHeight(), c.screenH);
    EXPECT_EQ(Record(doc, 1).mLeft, c.movedLeft);
    EXPECT_EQ(Record(doc, 1).mTop, c.movedTop);
    // One undo restores both the screen size and the moved frame positions, as the whole-state
    // comparison checks.
    Toggle(doc);
    EXPECT_EQ(State(doc), before);
    Close(doc);
  }
}

// The size dialog an insertion opens proposes a screen that holds the new frames and never takes a
// smaller one: below the proposal it refuses as it does below the existing frames' minimum.
TEST_F(InsertActionsTest, TheSizeDialogOfAnInsertionRefusesAScreenTooSmallForTheNewFrames) {
  // With sldi set to 1, the screen size dialog opens. Field 22 holds the width and field 23 the
  // height. The single new 200 x 150 frame makes 200 x 150 the proposal, and the dialog refuses
  // anything below it in either direction, even by one pixel.
  const std::string kBelow = "Width and/or height values are below minimum values";
  struct Case {
    const char* name;
    const char* width;
    const char* height;
    bool refused;
    u32 screenW, screenH;  // after the refusal, if any, the fields are set to 200 x 150
  } cases[] = {
      {"smaller both ways", "120", "120", true, 200, 150},
      {"one pixel too narrow", "199", "150", true, 200, 150},
      {"one pixel too short", "200", "149", true, 200, 150},
      {"the proposal", "200", "150", false, 200, 150},
      {"larger", "250", "160", false, 250, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPref("sldi", 1);
    CGIFDoc* doc = MakeDoc(3);
    std::string proposedW, proposedH;
    const std::string w = c.width, h = c.height;
    // The first step only reads the proposal, capturing by reference so the strings outlive the
    // step. The second step captures its values by copy and types the case's size.
    std::vector<DialogAnswers::Step> steps = {[&] { proposedW = Text(22), proposedH = Text(23); },
                                              [w, h, refused = c.refused] {
                                                SetText(22, w), SetText(23, h);
                                                // A refused size must raise an alert rather than
                                                // close the dialog. An accepted size is confirmed
                                                // with Return.
                                                refused ? RefusedByAlert() : Return();
                                              }};
    // After a refusal the dialog is still open, so a third step enters the proposal and closes it.
    if (c.refused) steps.push_back([] { SetText(22, "200"), SetText(23, "150"), Return(); });
    Answer(steps);
    ASSERT_TRUE(Insert(doc, new FedInsert({Gradient(200, 150)}, doc)));
    EXPECT_EQ(proposedW, "200");
    EXPECT_EQ(proposedH, "150");
    // A refusal shows exactly one alert with the below-minimum text. An accepted size shows none.
    EXPECT_EQ(Alerts(), c.refused ? std::vector<std::string>{kBelow} : std::vector<std::string>{});
    EXPECT_EQ(doc->GetAnimPtr()->GetGlobalWidth(), c.screenW);
    EXPECT_EQ(doc->GetAnimPtr()->GetGlobalHeight(), c.screenH);
    // sldi is put back so the dialog does not open in later runs.
    SetPref("sldi", 0);
    Close(doc);
  }
}

// pal1 at 0 selects a global palette. The document starts with a 16-entry global setup from
// UseGlobal. After the insertion, frames 1 and 3 and the new frame 4 all share the global table.
// Frame 0's own table stays byte for byte as it was.
TEST_F(InsertActionsTest, GlobalAdjustmentRequantisesFramesOnTheGlobalPaletteAndUndoGivesThemBack) {
  SetPref("pal1", 0);
  CGIFDoc* doc = MakeDoc(4);
  UseGlobal(doc, 16);
  const std::string before = State(doc);
  const std::string localFrame = palettetest::Bytes(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr());
  ASSERT_TRUE(Insert(doc, new FedInsert({Gradient(20, 20)}, doc)));
  const QvGIFGlobalInfo& global = Global(doc);
  EXPECT_EQ(global.mGlobalCTFlag, 1);
  for (u32 k : {1u, 3u, 4u}) EXPECT_TRUE(*Frame(doc, k).GetImagePtr()->GetColorTablePtr() == global.mGlobalCT) << k;
  EXPECT_EQ(palettetest::Bytes(*Frame(doc, 0).GetImagePtr()->GetColorTablePtr()), localFrame);
  // Undo must give the requantised frames back their earlier tables, and redo must apply the
  // requantisation again.
  ExpectUndoAndRedo(doc, before);
  Close(doc);
}

// In the first case the progress indicator cancels the run titled "Creating palette...". In the
// second case the size dialog that follows the palette adjustment is escaped instead. Either way,
// nothing may remain of the insertion.
TEST_F(InsertActionsTest, ACancelOrARefusalLeavesTheDocumentAsItWasWithoutAnUndoStep) {
  SetPref("pal1", 0);
  struct Case {
    const char* name;
    const char* cancelledRun;
    std::function<void(InsertActionsTest&)> arrange;
  } cases[] = {
      {"cancel while creating the palette", "Creating palette...", [](InsertActionsTest&) {}},
      {"cancel of the size dialog after the adjustment", "",
       [](InsertActionsTest& test) {
         SetPref("sldi", 1);
         test.Answer({[] { Escape(); }});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(4);
    UseGlobal(doc, 16);
    // The modified flag is cleared first, so the later check shows the failed insertion did not
    // set it.
    doc->SetModified(false);
    const std::string before = State(doc);
    CancellingIndicator indicator(c.cancelledRun);
    ProgressScope scope(&indicator);
    c.arrange(*this);
    ClearShownAlerts();
    EXPECT_FALSE(Insert(doc, new FedInsert({Gradient(200, 150)}, doc)));
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    // A cancel is silent. No alert is shown, the desktop is not deactivated, and no progress
    // window is left up.
    EXPECT_TRUE(ShownAlerts().empty());
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
    EXPECT_FALSE(QvProgress::IsUp());
    SetPref("sldi", 0);
    Close(doc);
  }
}

// Settings and images that would otherwise reach the quantiser out of range or leave something
// other than a frame: each is brought into range and the insertion goes through.
TEST_F(InsertActionsTest, OutOfRangeSettingsAndOneBitImagesStillGiveProperFrames) {
  // Each case sets up preferences or an image that would otherwise be out of range. maxEntries
  // bounds the used palette entries, global says whether the frame must share the global table,
  // and minPsnr sets a quality floor (0 skips it).
  struct Case {
    const char* name;
    std::function<void(CGIFDoc*)> arrange;
    std::function<QvImage*()> image;
    u32 maxEntries;
    bool global;
    double minPsnr;  // 0: not compared
  } cases[] = {
      // A count outside 1..256 and a depth the preferences do not know mean 256 colours: the 64
      // colours of the image all stay.
      {"colour count 0",
       [](CGIFDoc*) {
         SetPref("bitd", 0);
         SetPref("clrs", 0);
       },
       [] { return Gradient(8, 8); }, 256, false, 40},
      {"a negative colour count",
       [](CGIFDoc*) {
         SetPref("bitd", 0);
         SetPref("clrs", -5);
       },
       [] { return Gradient(8, 8); }, 256, false, 40},
      {"colour count beyond 256",
       [](CGIFDoc*) {
         SetPref("bitd", 0);
         SetPref("clrs", 5000);
       },
       [] { return Gradient(30, 30); }, 256, false, 30},
      {"an unknown depth",
       [](CGIFDoc*) {
         SetPref("bitd", 9);
         SetPref("clrs", 0);
       },
       [] { return Gradient(8, 8); }, 256, false, 40},
      {"a depth of 5 and a count of 0",
       [](CGIFDoc*) {
         SetPref("bitd", 5);
         SetPref("clrs", 0);
       },
       [] { return Gradient(8, 8); }, 32, false, 0},
      {"a saved palette past the list does not matter for a global palette",
       [](CGIFDoc*) {
         SetPref("pal1", 0);
         SetPref("pal2", 1);
         SetPref("pal3", 99);
       },
       [] { return Gradient(16, 16); }, 256, true, 30},
      {"a 1-bit image", [](CGIFDoc*) {},
       [] {
         auto* bitmap = new QvBitmapImage(9, 5, QvDefaultRowBytesProc, nullptr, 1);
         QvImageLock lock(*bitmap);
         QvBitmapImage::SetPixel(lock.Pixels(), bitmap->GetRowBytes(), 3, 2, 1);
         // A 9 x 5 one-bit image with only pixel (3, 2) set has two colours. It must map onto at
         // most 2 entries, and with PSNR at least 99 it must be reproduced almost exactly.
         return bitmap;
       },
       2, false, 99},
      {"a greyscale image", [](CGIFDoc*) {},
       [] {
         std::unique_ptr<QvRGBImage> rgb(Gradient(6, 6));
         // The 6 x 6 gradient is turned into a greyscale image, so the quantiser receives a
         // non-RGB source.
         return new QvGrayscaleImage(*rgb, QvDefaultRowBytesProc, nullptr);
       },
       256, false, 99},
      {"forced onto a table whose recorded size is 0",
       [](CGIFDoc* doc) {
         SetPref("pal1", 0);
         SetPref("pal4", 1);
         SetPref("bitd", 4);
         Global(doc).mGlobalCTFlag = 1;
         Global(doc).mGlobalCT = palettetest::Table(32, 9);
         // The global table holds 32 entries, but 0 are recorded as read. With depth 4, the forced
         // frame may use at most 16 entries.
         Global(doc).mGlobalCTSizeRead = 0;
       },
       [] { return Gradient(16, 16); }, 16, true, 0},
      {"force asked without a global palette: adjusted",
       [](CGIFDoc*) {
         SetPref("pal1", 0);
         SetPref("pal4", 1);
       },
       [] { return Gradient(16, 16); }, 256, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Palettes and insertion preferences are reset for each case, so one case's settings never
    // carry into the next.
    KLDefaultPalettesPref();
    DefaultInsertPrefs();
    CGIFDoc* doc = MakeDoc(1);
    c.arrange(doc);
    QvImage* image = c.image();
    // The reference rendering is taken before the image is handed to the insertion.
    std::unique_ptr<QvRGBImage> source = Shown(image);
    ClearShownAlerts();
    ASSERT_TRUE(Insert(doc, new FedInsert({image}, doc)));
    EXPECT_TRUE(ShownAlerts().empty());
    QvGIFFrame& frame = Frame(doc, 1);
    EXPECT_TRUE(IndexesInPalette(*frame.GetImagePtr()));
    EXPECT_LE(UsedEntries(*frame.GetImagePtr()), c.maxEntries);
    EXPECT_EQ(Record(frame).mLocalCTFlag, c.global ? 0 : 1);
    if (c.global) {
      EXPECT_EQ(Global(doc).mGlobalCTFlag, 1);
      EXPECT_TRUE(*frame.GetImagePtr()->GetColorTablePtr() == Global(doc).mGlobalCT);
    }
    if (c.minPsnr > 0) {
      EXPECT_GE(Psnr(*source, *Shown(&frame)), c.minPsnr);
    }
    Close(doc);
  }
}

// A fixed palette the preferences name that is no longer saved: the insertion is refused with an
// alert that names what is missing, and the document stays as it was without an undo step.
TEST_F(InsertActionsTest, AFixedPaletteThatNoLongerExistsRefusesTheInsertion) {
  // The default saved palettes are three, Netscape being third by name. Position 99 is past the
  // list. Deleting Mac System leaves two, so position 3 is gone. Deleting all three leaves no
  // palette even for position 1.
  struct Case {
    const char* name;
    i32 position;
    std::vector<const char*> deleted;
    std::string alert;
  } cases[] = {
      {"past the list", 99, {}, "The saved palette number 99 chosen in the preferences no longer exists."},
      {"the third, after one was deleted", 3, {"Mac System"},
       "The saved palette number 3 chosen in the preferences no longer exists."},
      {"no saved palettes at all", 1, {"Grayscale", "Mac System", "Netscape"},
       "The saved palette number 1 chosen in the preferences no longer exists."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KLDefaultPalettesPref();
    for (const char* name : c.deleted) KLDeletePalette(name);
    // pal2 set to 1 asks for a fixed saved palette, and pal3 names its position in the list.
    SetPref("pal2", 1);
    SetPref("pal3", c.position);
    CGIFDoc* doc = MakeDoc(2);
    doc->SetModified(false);
    const std::string before = State(doc);
    AnswerAlerts(&c == &cases[0] ? "alert_saved_palette_missing" : "");
    ClearShownAlerts();
    EXPECT_FALSE(Insert(doc, new FedInsert({Gradient(8, 8)}, doc)));
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    // The refusal happens before anything is posted, so the undo command stays unavailable.
    EXPECT_EQ(UndoText(doc), "Can't Undo");
    ASSERT_EQ(ShownAlerts().size(), 1u);
    EXPECT_EQ(ShownAlerts()[0].alertID, kQvAlertStringID);
    // The single alert is the generic string alert, and its text names the missing position.
    EXPECT_EQ(ShownAlerts()[0].texts, std::vector<std::string>{c.alert});
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0);
    Close(doc);
  }
  // The deleted palettes are restored so that later tests find the default list.
  KLDefaultPalettesPref();
}

// The bad file sits between two good ones. Reading stops at it, so not even the first good file's
// frame is inserted. The alert names the bad file by its base name only.
TEST_F(InsertActionsTest, AnUnreadableOrUnknownFileIsReportedByNameAndNothingIsInserted) {
  KINO_REQUIRE_CORPUS("pcx/pillow");
  const fs::path text = fs::path(HomeFolder()) / "notes.txt";
  // A text file with the extension of a text file, which no reader accepts.
  palettetest::WriteBytes(text, "These are not the pixels you are looking for.");
  const fs::path good = corpus::Root() / "bmp/pillow/g/pal8.bmp";
  struct Case {
    const char* name;
    fs::path bad;
    std::string shownName;
  } cases[] = {
      {"damaged file", corpus::Root() / "pcx/pillow/01r_00.pcx", "01r_00.pcx"},
      {"not an image", text, "notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(2);
    doc->SetModified(false);
    const std::string before = State(doc);
    AnswerAlerts();
    ClearShownAlerts();
    EXPECT_FALSE(Insert(doc, new CKLImportPTX(Files({good, c.bad, good}), 5000, CKLImportPTX::kItem, doc)));
    desk::SetPresentHook(nullptr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    std::string texts;
    for (const std::string& t : ShownAlerts()[0].texts) texts += t + "\n";
    EXPECT_NE(texts.find(c.shownName), std::string::npos) << texts;
    EXPECT_EQ(State(doc), before);
    EXPECT_FALSE(doc->IsModified());
    Close(doc);
  }
}

// A GIF frame: its place, delay and disposal come along.
TEST_F(InsertActionsTest, AGIFFileGivesItsFirstFrameWithItsPlaceDelayAndDisposal) {
  // The bytes form a small GIF written to disk so the import reads it as a file. The expectations
  // below compare the new frame's place, delay and disposal with those encoded here.
  std::string gif = "GIF89a";
  gif += std::string("\x0A\x00\x08\x00\x80\x00\x00", 7);
  gif += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  // Graphic control: disposal 2, delay 7.
  gif += std::string("\x21\xF9\x04\x08\x07\x00\x00\x00", 8);
  gif += std::string("\x2C\x03\x00\x02\x00\x01\x00\x01\x00\x00", 10);
  gif += std::string("\x02\x02\x44\x01\x00", 5);
  gif += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
  gif += std::string("\x02\x02\x44\x01\x00", 5);
  gif += ';';
  const fs::path path = fs::path(HomeFolder()) / "placed.gif";
  palettetest::WriteBytes(path, gif);
  CGIFDoc* doc = MakeDoc(1);
  // The file is imported like the corpus files above. The count of 2 below shows that it gives
  // only one frame.
  ASSERT_TRUE(Insert(doc, new CKLImportPTX(Files({path}), 5000, CKLImportPTX::kItem, doc)));
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 2u);
  const QvGIFFrameInfo& record = Record(doc, 1);
  EXPECT_EQ(record.mLeft, 3);
  EXPECT_EQ(record.mTop, 2);
  EXPECT_EQ(record.mDelay, 7);
  // Disposal 2 in the control block arrives as the background disposal.
  EXPECT_EQ(record.mDisposal, kGIFDisposalBackground);
  Close(doc);
}

TEST_F(InsertActionsTest, AFailedInsertionOrRedoKeepsTheFramesAndLeavesTheDocumentAsItWas) {
  CGIFDoc* doc = MakeDoc(1);
  // The failing animation starts with three 4 x 3 frames on a 100 x 100 screen. Its
  // insertsBeforeFailure lets that many inserts succeed before one raises.
  FailingAnimation animation;
  animation.SetGlobalSize(100, 100);
  for (u32 k = 0; k < 3; ++k) animation.Append(MakeFrame(u8(k), 4, 3, 0, 0), 0);

  // The first run fails at the third new frame: no frame stays, nothing to post, one report.
  AnswerAlerts();
  ClearShownAlerts();
  animation.insertsBeforeFailure = 2;
  // The frame order is recorded so a failed run can be shown to have removed every frame it added.
  const std::string order = Order(&animation);
  EXPECT_FALSE(
      Insert(doc, new FedInsert({Gradient(4, 3), Gradient(4, 3), Gradient(4, 3), Gradient(4, 3)}, doc, &animation)));
  EXPECT_EQ(Order(&animation), order);
  EXPECT_EQ(ShownAlerts().size(), 1u);

  // A redo that fails part-way takes its frames back; the next redo puts all four in.
  auto* action = new FedInsert({Gradient(4, 3), Gradient(5, 3), Gradient(6, 3), Gradient(7, 3)}, doc, &animation);
  ASSERT_TRUE(Insert(doc, action));
  // Undo first, leaving the original three frames, so the next toggle is a redo that can be made
  // to fail.
  Toggle(doc);
  EXPECT_EQ(animation.GetCount(), 3u);
  animation.insertsBeforeFailure = 2;
  // The redo raises after two of its four frames are in. Those two are taken out again, so the
  // order matches the original.
  EXPECT_EQ(ErrorOf([&] { Toggle(doc); }), 2u);
  EXPECT_EQ(Order(&animation), order);
  Toggle(doc);
  ASSERT_EQ(animation.GetCount(), 7u);
  // The retried redo puts all four frames in at indexes 3 to 6, in order, with widths 4, 5, 6 and
  // 7.
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(animation.GetFrame(3 + k)->GetWidth(), 4 + k);
  desk::SetPresentHook(nullptr);
  Close(doc);
}

// The windows cannot follow an insertion whose frames are in: the update afterwards raises.
class UpdateFailingInsert : public FedInsert {
 public:
  // The three failure kinds are a library error, a framework error code and a standard
  // out-of-memory exception. Each is raised by the first look at the animation once the frames are
  // in.
  enum Failure { kLibraryError, kFrameworkCode, kNoMemory };
  UpdateFailingInsert(Failure failure, std::vector<QvImage*> images, CGIFDoc* doc)
      : FedInsert(std::move(images), doc), mFailure(failure) {}
  // Armed only after the frames are selected, the override raises once and disarms. Later calls,
  // such as those of the undo in the test, reach the real animation.
  QvAnimation* GetAnimPtr() override {
    if (mArmed) {
      mArmed = false;
      if (mFailure == kLibraryError) QV_THROW(kQvErrInternal);
      if (mFailure == kFrameworkCode) throw MakeExceptionCode(memFullErr);
      throw std::bad_alloc();
    }
    return FedInsert::GetAnimPtr();
  }

 protected:
  // The next look at the animation is the update's.
  void SelectInsertedFrames() override {
    FedInsert::SelectInsertedFrames();
    mArmed = true;
  }

 private:
  Failure mFailure;
  // Stays false until SelectInsertedFrames has run, so the insertion itself is never interrupted.
  bool mArmed = false;
};

TEST_F(InsertActionsTest, AFailedUpdateAfterTheFramesAreInIsReportedAndTheStepIsKept) {
  struct Case {
    const char* name;
    UpdateFailingInsert::Failure failure;
  } cases[] = {
      {"a library error", UpdateFailingInsert::kLibraryError},
      {"a framework code", UpdateFailingInsert::kFrameworkCode},
      {"no memory", UpdateFailingInsert::kNoMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGIFDoc* doc = MakeDoc(2);
    const std::string before = State(doc);
    AnswerAlerts();
    ClearShownAlerts();
    // KLRunInsertion must catch each of the three kinds itself and report it with one alert,
    // rather than let it escape.
    EXPECT_NO_THROW(KLRunInsertion(*doc, new UpdateFailingInsert(c.failure, {Gradient(4, 3), Gradient(5, 3)}, doc)));
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(ShownAlerts().size(), 1u);
    ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 4u);
    // The two frames went in after the existing two, at indexes 2 and 3, and remain selected
    // despite the failed update.
    EXPECT_EQ(Selected(doc), "2 3");
    EXPECT_TRUE(doc->IsModified());
    // Posted: the step is there to take back.
    Toggle(doc);
    EXPECT_EQ(State(doc), before);
    Close(doc);
  }
}

// The insertion uses a new global palette, so its undo has a palette step as well as three frame
// removals. Each run refuses the list element at one of places 1, 2 or 3. The undo must then
// raise, move nothing, and leave a later undo able to take everything back.
TEST_F(InsertActionsTest, AnUndoThatRunsOutOfMemoryMovesNothingAndALaterUndoTakesAllBack) {
  // On a new global palette the undo has the palette step to take back as well as the frames.
  SetPref("pal1", 0);
  const u32 refusals[] = {1, 2, 3};  // each of the three frames' places
  for (u32 refused : refusals) {
    SCOPED_TRACE("place " + std::to_string(refused) + " refused");
    CGIFDoc* doc = MakeDoc(2);
    const std::string before = State(doc);
    ASSERT_TRUE(Insert(doc, new FedInsert({Gradient(4, 3), Gradient(5, 3), Gradient(6, 3)}, doc)));
    const std::string after = State(doc);
    {
      // The refusal lasts only for this scope, so the undo and redo that follow run normally.
      FailListElement refuse(refused);
      EXPECT_EQ(ErrorOf([&] { Toggle(doc); }), 2u);
      EXPECT_TRUE(FailListElement::Refused());
    }
    // After the failed undo the document is still exactly as the insertion left it.
    EXPECT_EQ(State(doc), after);
    ExpectUndoAndRedo(doc, before);
    Close(doc);
  }
}

}  // namespace
