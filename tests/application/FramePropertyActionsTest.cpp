// Delay, disposal, interlacing and looping run on a document alone, with no application object and
// no window: what each run changes, that undo gives back the whole saved record, that a run failing
// part-way changes nothing, and what the document tells its observers each time. Transparency
// removal runs in the application.

#include <string>

#include "ActionTestSupport.h"
#include "DocModelTestSupport.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLDisposalAction.h"
#include "application/actions/CKLInterlaceAction.h"
#include "application/actions/CKLLoopingAction.h"
#include "application/actions/CKLRemoveTrans.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

namespace {

using actiontest::ErrorOf;

// Each test runs on a bare document. The checks show that MakeDoc's frames start with delays 10,
// 11 and 12 by index, and with no disposal and no interlacing. The first Toggle undoes the last
// action and the second redoes it.
class FramePropertyActionsTest : public docmodel::DocModelTest {};

// What every run, undo and redo of a property action tells the observers: the document is marked
// modified, the background colour is shown again and the frame list is refreshed.
const std::string kPropertyStep = "modified background frames(list)";

// Frames 0 and 2 are selected, and frame 0 has no graphic control extension. A delay of 0 still
// turns that extension on, while frame 1 keeps its 11. Undo brings back both the delays (10 and
// 12) and the missing extension, so the saved record is the whole frame record, not only the
// delay.
TEST_F(FramePropertyActionsTest, ADelayOfZeroStillGivesEverySelectedFrameAGraphicControlExtension) {
  CGIFDoc* doc = MakeDoc(3);
  Record(doc, 0).mHasGraphicControl = 0;
  Select(doc, {0, 2});
  doc->PostAction(new CKLDelayAction(0, 5000, 5, 0, doc));
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "run";
  EXPECT_EQ(Record(doc, 0).mDelay, 0);
  EXPECT_EQ(Record(doc, 0).mHasGraphicControl, 1);
  EXPECT_EQ(Record(doc, 1).mDelay, 11) << "not selected";
  EXPECT_EQ(Record(doc, 2).mDelay, 0);
  Toggle(doc);
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "undo";
  EXPECT_EQ(Record(doc, 0).mDelay, 10);
  EXPECT_EQ(Record(doc, 0).mHasGraphicControl, 0);
  EXPECT_EQ(Record(doc, 2).mDelay, 12);
  Toggle(doc);
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "redo";
  EXPECT_EQ(Record(doc, 2).mDelay, 0);
}

TEST_F(FramePropertyActionsTest, DisposalAndInterlaceChangeOnlyTheirFieldsAndUndoRemovesAnAddedExtension) {
  CGIFDoc* doc = MakeDoc(2);
  Record(doc, 1).mHasGraphicControl = 0;
  Select(doc, {1});
  // Only frame 1 is selected, and it has no extension. The run sets the disposal and the user
  // input flag together and adds the extension, and undo takes the extension away again.
  doc->PostAction(new CKLDisposalAction(kGIFDisposalPrevious, 1, 5000, 6, 0, doc));
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "disposal";
  EXPECT_EQ(Record(doc, 1).mDisposal, kGIFDisposalPrevious);
  EXPECT_EQ(Record(doc, 1).mUserInputFlag, 1);
  EXPECT_EQ(Record(doc, 1).mHasGraphicControl, 1);
  EXPECT_EQ(Record(doc, 0).mDisposal, kGIFDisposalNone);
  Toggle(doc);
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "disposal undone";
  EXPECT_EQ(Record(doc, 1).mDisposal, kGIFDisposalNone);
  EXPECT_EQ(Record(doc, 1).mUserInputFlag, 0);
  EXPECT_EQ(Record(doc, 1).mHasGraphicControl, 0);

  // After the undo above, frame 1 again has no extension. This run shows that interlacing, unlike
  // delay and disposal, does not add one.
  doc->PostAction(new CKLInterlaceAction(1, 5000, 43, 0, doc));
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "interlace";
  EXPECT_EQ(Record(doc, 1).mInterlaceFlag, 1);
  EXPECT_EQ(Record(doc, 1).mHasGraphicControl, 0) << "interlacing leaves the extension alone";
  Toggle(doc);
  EXPECT_EQ(mObserver.Take(), kPropertyStep) << "interlace undone";
  EXPECT_EQ(Record(doc, 1).mInterlaceFlag, 0);
}

TEST_F(FramePropertyActionsTest, LoopingSettingsStoreTheirFlagAndCount) {
  struct Case {
    QvLoopSetting setting;
    u16 count;
    u8 flag;
    u16 stored;
  };
  // Each row gives the setting, the count passed in, and the flag and count expected afterwards.
  // Forever sets the flag with count 0, a count stores the 7 given, and once clears the flag and
  // keeps the earlier count of 4.
  const Case cases[] = {{kQvLoopForever, 7, 1, 0}, {kQvLoopCount, 7, 1, 7}, {kQvLoopOnce, 7, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.setting));
    // Each case gets a fresh document that starts with flag 1 and count 4, so undo has the same
    // values to restore every time.
    CGIFDoc* doc = MakeDoc(1);
    Global(doc).mLoopingFlag = 1;
    Global(doc).mLoopCount = 4;
    doc->PostAction(new CKLLoopingAction(c.setting, c.count, 5000, 7, 0, doc));
    EXPECT_EQ(mObserver.Take(), kPropertyStep) << "run";
    EXPECT_EQ(Global(doc).mLoopingFlag, c.flag);
    EXPECT_EQ(Global(doc).mLoopCount, c.stored);
    Toggle(doc);
    EXPECT_EQ(mObserver.Take(), kPropertyStep) << "undo";
    EXPECT_EQ(Global(doc).mLoopingFlag, 1);
    EXPECT_EQ(Global(doc).mLoopCount, 4);
    Toggle(doc);
    EXPECT_EQ(mObserver.Take(), kPropertyStep) << "redo";
    EXPECT_EQ(Global(doc).mLoopCount, c.stored);
  }
}

TEST_F(FramePropertyActionsTest, LoopingWithoutAGlobalRecordIsRefusedAndLeavesNothingHeldOrTold) {
  CGIFDoc* doc = MakeDoc(1);
  // ReleaseFormatInfoPtr hands the global record to the test, which deletes it, so the animation
  // has none when the action runs.
  delete doc->GetAnimPtr()->ReleaseFormatInfoPtr();
  auto* action = new CKLLoopingAction(kQvLoopForever, 0, 5000, 7, 0, doc);
  // ErrorOf runs the post and returns the thrown code. The pointer staying null shows that no
  // record was put back.
  EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 27u);
  EXPECT_FALSE(action->IsDone());
  EXPECT_EQ(doc->GetAnimPtr()->GetFormatInfoPtr(), nullptr);
  EXPECT_EQ(mObserver.Take(), "");
}

TEST_F(FramePropertyActionsTest, WithNoFrameSelectedAPropertyActionSavesAndChangesNothing) {
  CGIFDoc* doc = MakeDoc(2);
  auto* action = new CKLDelayAction(50, 5000, 5, 0, doc);
  // With no frame selected, the run saves no record and leaves delays 10 and 11 as they were.
  doc->PostAction(action);
  // Nothing changed, but the step is there to undo, and it says so like any other.
  EXPECT_EQ(mObserver.Take(), kPropertyStep);
  EXPECT_EQ(action->GetSaveCount(), 0u);
  EXPECT_EQ(Record(doc, 0).mDelay, 10);
  // Undo and redo of this empty step find nothing saved and change no frame.
  Toggle(doc);
  Toggle(doc);
  EXPECT_EQ(Record(doc, 1).mDelay, 11);
}

// A frame record of some other file format.
class ForeignRecord : public QvImgFmtFrameInfo {
 public:
  // Writes only a terminator. The class exists so that a GIF action meets a frame record of
  // another type.
  void GetFormatName(char* name) const override { name[0] = 0; }
  // The copy is again a ForeignRecord, so duplicating it never yields a GIF record.
  QvImgFmtFrameInfo* Duplicate() const override { return new ForeignRecord; }
};

TEST_F(FramePropertyActionsTest, APropertyActionFailingOnOneFrameChangesNoneAndCanRunAgain) {
  CGIFDoc* doc = MakeDoc(3);
  Select(doc, {0, 1, 2});
  // Frame 2 gets the foreign record, and SwapFormatInfo hands back the frame's own record, which
  // is kept for later. With all three frames selected, the run meets the foreign record on frame
  // 2.
  QvImgFmtFrameInfo* own = Frame(doc, 2).SwapFormatInfo(new ForeignRecord);
  auto* action = new CKLDelayAction(77, 5000, 5, 0, doc);
  EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 27u);
  EXPECT_EQ(mObserver.Take(), "") << "a failed run tells nobody";
  // Frames 0 and 1 keep 10 and 11 and no record is saved, so the failed run leaves the document as
  // it found it.
  EXPECT_EQ(Record(doc, 0).mDelay, 10);
  EXPECT_EQ(Record(doc, 1).mDelay, 11);
  EXPECT_EQ(action->GetSaveCount(), 0u);

  // Swapping the GIF record back returns the foreign one, which the test deletes.
  delete Frame(doc, 2).SwapFormatInfo(own);
  Toggle(doc);  // the held action runs its first run again
  EXPECT_EQ(mObserver.Take(), kPropertyStep);
  // This time all three selected frames are saved and changed, and the undo after it restores 10
  // and 12.
  EXPECT_EQ(action->GetSaveCount(), 3u);
  EXPECT_EQ(Record(doc, 2).mDelay, 77);
  Toggle(doc);
  EXPECT_EQ(Record(doc, 0).mDelay, 10);
  EXPECT_EQ(Record(doc, 2).mDelay, 12);
}

// ---- in the application

class RemoveTransparencyTest : public actiontest::ActionTest {};

// Frame 0 gets two masked pixels and transparent index 5, frame 1 gets no mask, and frame 2 gets a
// mask but stays unselected. Both selected frames are saved (count 2), even frame 1, which was
// already opaque. Undo restores frame 0's mask bits and its flag, and leaves frame 1 opaque.
TEST_F(RemoveTransparencyTest, RemovingTransparencyMakesSelectedFramesOpaqueAndUndoGivesBackTheMasks) {
  CGIFDoc* doc = MakeDoc(3);
  QvGIFFrame& zero = Frame(doc, 0);
  PaintMask(zero, "100000000001");
  Record(zero).mTransparentIndex = 5;
  ASSERT_EQ(zero.GetTransparencyFlag(), 1);
  PaintMask(Frame(doc, 2), "010000000000");
  Select(doc, {0, 1});
  auto* action = new CKLRemoveTrans(5000, 31, doc);
  doc->PostAction(action);
  EXPECT_EQ(MaskBits(Frame(doc, 0)), "000000000000");
  EXPECT_EQ(Frame(doc, 0).GetTransparencyFlag(), 0);
  EXPECT_EQ(Frame(doc, 0).GetTransparencyIndex(), 5) << "the transparent index stays";
  EXPECT_EQ(MaskBits(Frame(doc, 1)), "000000000000") << "already opaque";
  EXPECT_EQ(MaskBits(Frame(doc, 2)), "010000000000") << "not selected";
  EXPECT_EQ(action->GetSaveCount(), 2u);
  Toggle(doc);
  EXPECT_EQ(MaskBits(Frame(doc, 0)), "100000000001");
  EXPECT_EQ(Frame(doc, 0).GetTransparencyFlag(), 1);
  EXPECT_EQ(Frame(doc, 1).GetTransparencyFlag(), 0);
  Toggle(doc);
  EXPECT_EQ(Frame(doc, 0).GetTransparencyFlag(), 0);
}

}  // namespace
