// Crop, resize and flips: the new frame's pixels, place and size, what it keeps of the old frame,
// undo giving back the old frame itself, and refused rectangles and sizes changing nothing.

#include <memory>
#include <string>

#include "ActionTestSupport.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CResizeAction.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"

using namespace actiontest;

namespace {

class GeometryActionsTest : public ActionTest {
 protected:
  // Frame 0 of a one-frame document replaced by a w x h frame at (left, top) whose pixel (x, y) is
  // (x + y) mod 16, with a transparent corner, delay 42 and disposal 2.
  CGIFDoc* MakeGradientDoc(u32 w, u32 h, u16 left, u16 top) {
    // Only frame 0 of the document is replaced. The old frame handed back by Swap is deleted here,
    // so the document holds just the new one.
    CGIFDoc* doc = MakeDoc(1);
    QvGIFFrame* frame = MakeFrame(0, w, h, left, top);
    {
      QvImageLock lock(*frame->GetImagePtr());
      // Rows are indexed by GetRowBytes rather than w, so any padding at a row's end is skipped.
      // For example, pixel (3, 4) gets 7 and pixel (10, 9) gets 19 mod 16 = 3.
      for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) lock.Pixels()[y * frame->GetImagePtr()->GetRowBytes() + x] = u8((x + y) % 16);
    }
    PaintMask(*frame, "1");
    Record(*frame).mDelay = 42;
    Record(*frame).mDisposal = kGIFDisposalBackground;
    delete doc->GetAnimPtr()->Swap(0, frame);
    return doc;
  }
};

TEST_F(GeometryActionsTest, ACropKeepsTheCroppedAreaInPlaceAndUndoGivesBackTheOldFrame) {
  CGIFDoc* doc = MakeGradientDoc(30, 20, 10, 20);
  QvImage* old = doc->GetAnimPtr()->GetFrame(0);
  // The rectangle is read as top 5, left 5, bottom 15, right 25. That gives 20 columns and 10 rows
  // starting at (5, 5) of the frame.
  auto* action = new CCropAction(0, doc, QvUnsRect32{5, 5, 15, 25});
  doc->PostAction(action);
  QvGIFFrame& cropped = Frame(doc, 0);
  EXPECT_EQ(cropped.GetWidth(), 20u);
  EXPECT_EQ(cropped.GetHeight(), 10u);
  const QvGIFFrameInfo& record = Record(cropped);
  // The record moves by the crop's origin: left 10 + 5 = 15, top 20 + 5 = 25.
  EXPECT_EQ(record.mLeft, 15);
  EXPECT_EQ(record.mTop, 25);
  EXPECT_EQ(record.mWidth, 20);
  EXPECT_EQ(record.mHeight, 10);
  EXPECT_EQ(record.mDelay, 42);
  EXPECT_EQ(record.mDisposal, kGIFDisposalBackground);
  EXPECT_EQ(cropped.GetImagePtr()->GetColorTablePtr()->GetTableSize(), 16u);
  EXPECT_EQ(Pixels(cropped)[0], 10) << "pixel (5, 5) of the old frame";
  // Pixel 19 is the last one of the first cropped row, old (24, 5): 29 mod 16 = 13.
  EXPECT_EQ(Pixels(cropped)[19], 29 % 16);
  EXPECT_EQ(action->GetSaveCount(), 1u);

  Toggle(doc);
  // Undo puts back the very same frame object, not a copy, so the old place, width and mask come
  // back with it.
  EXPECT_EQ(doc->GetAnimPtr()->GetFrame(0), old);
  EXPECT_EQ(Record(doc, 0).mLeft, 10);
  EXPECT_EQ(Record(doc, 0).mWidth, 30);
  EXPECT_EQ(MaskBits(Frame(doc, 0))[0], '1');
  Toggle(doc);
  EXPECT_EQ(Frame(doc, 0).GetWidth(), 20u);
}

TEST_F(GeometryActionsTest, CropRectanglesThatAreEmptyOrReachOutsideTheFrameAreRefused) {
  // Each case is printed as left, top, bottom, right, while the braces give top, left, bottom,
  // right.
  const QvUnsRect32 refused[] = {
      {0, 0, 21, 10},   // past the bottom
      {0, 0, 10, 31},   // past the right
      {10, 0, 10, 5},   // right before left
      {0, 12, 10, 12},  // bottom above top
      {3, 3, 3, 9},     // no rows
      {40, 0, 5, 50},   // wholly outside
  };
  for (const QvUnsRect32& r : refused) {
    SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.bottom << "," << r.right);
    // Every case starts from a fresh document, so a refused rectangle can be checked against an
    // untouched 30 x 20 frame.
    CGIFDoc* doc = MakeGradientDoc(30, 20, 10, 20);
    QvImage* old = doc->GetAnimPtr()->GetFrame(0);
    auto* action = new CCropAction(0, doc, r);
    // A refused rectangle surfaces as error 21 from PostAction and leaves the frame object in
    // place.
    EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 21u);
    EXPECT_EQ(doc->GetAnimPtr()->GetFrame(0), old);
    EXPECT_EQ(Frame(doc, 0).GetWidth(), 30u);
    // Nothing is saved for undo, unlike the count of 1 after the crop that was done.
    EXPECT_EQ(action->GetSaveCount(), 0u);
    delete doc;
  }
}

TEST_F(GeometryActionsTest, AResizedFrameStaysInsideTheScreenAndItsRecordMatchesItsSize) {
  struct Case {
    long w, h;
    u16 left, top;
  };
  // Each expected place keeps the frame within 100 by 100. A 40-wide frame at left 80 would reach
  // 120, so it moves to 60. A 10-wide frame fits and stays at 80.
  const Case cases[] = {{40, 40, 60, 0}, {10, 10, 80, 0}, {100, 100, 0, 0}, {20, 90, 80, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    CGIFDoc* doc = MakeGradientDoc(20, 20, 80, 0);
    // Starting at top 30, a 90-high frame would reach 120, so it is expected to move up to 10.
    // Left 80 stays, since 80 + 20 = 100.
    if (c.h == 90) Record(doc, 0).mTop = 30;
    QvImage* old = doc->GetAnimPtr()->GetFrame(0);
    doc->PostAction(new CResizeAction(0, doc, c.w, c.h));
    QvGIFFrame& resized = Frame(doc, 0);
    EXPECT_EQ(resized.GetWidth(), u32(c.w));
    EXPECT_EQ(resized.GetHeight(), u32(c.h));
    EXPECT_EQ(Record(resized).mWidth, c.w);
    EXPECT_EQ(Record(resized).mHeight, c.h);
    EXPECT_EQ(Record(resized).mLeft, c.left);
    EXPECT_EQ(Record(resized).mTop, c.top);
    EXPECT_EQ(Record(resized).mDelay, 42);
    Toggle(doc);
    EXPECT_EQ(doc->GetAnimPtr()->GetFrame(0), old);
    EXPECT_EQ(Record(doc, 0).mWidth, 20);
    delete doc;
  }
}

TEST_F(GeometryActionsTest, SizesOfNothingOrLargerThanTheScreenAreRefused) {
  // Zero, negative and 101 are refused on either axis, each again with error 21.
  const long sizes[][2] = {{0, 10}, {10, 0}, {-5, 10}, {101, 10}, {10, 101}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
    CGIFDoc* doc = MakeGradientDoc(20, 20, 80, 0);
    auto* action = new CResizeAction(0, doc, size[0], size[1]);
    EXPECT_EQ(ErrorOf([&] { doc->PostAction(action); }), 21u);
    EXPECT_EQ(Frame(doc, 0).GetWidth(), 20u);
    EXPECT_EQ(Record(doc, 0).mLeft, 80);
    delete doc;
  }
}

TEST_F(GeometryActionsTest, FlippingTwiceGivesBackThePixelsAndUndoingTheSecondGivesTheOnceFlippedFrame) {
  CGIFDoc* doc = MakeGradientDoc(5, 3, 7, 8);
  const Bytes original = Pixels(Frame(doc, 0));
  doc->PostAction(new CKLFlipImage(5000, 4, 0, doc, kQvKLFlipHorizontal));
  const Bytes once = Pixels(Frame(doc, 0));
  EXPECT_NE(once, original);
  // The frame is 5 wide, so pixel 0 of row 0 takes the old pixel 4. The transparent corner moves
  // from mask bit 0 to bit 4.
  EXPECT_EQ(once[0], original[4]);
  EXPECT_EQ(MaskBits(Frame(doc, 0))[4], '1') << "the mask is mirrored too";
  EXPECT_EQ(Record(doc, 0).mLeft, 7);
  EXPECT_EQ(Record(doc, 0).mDelay, 42);
  doc->PostAction(new CKLFlipImage(5000, 4, 0, doc, kQvKLFlipHorizontal));
  EXPECT_EQ(Pixels(Frame(doc, 0)), original);
  // Undo reverts only the second flip, back to the once-flipped pixels.
  Toggle(doc);
  EXPECT_EQ(Pixels(Frame(doc, 0)), once);

  doc->PostAction(new CKLFlipImage(5000, 4, 0, doc, kQvKLFlipVertical));
  // Pixel 10 is the first of the last row of a 5 x 3 frame, so a vertical flip brings it to pixel
  // 0.
  EXPECT_EQ(Pixels(Frame(doc, 0))[0], once[10]);
}

TEST_F(GeometryActionsTest, FlipFramesFlipsExactlyTheSelectedFrames) {
  CGIFDoc* doc = MakeDoc(3);
  QvAnimation* animation = doc->GetAnimPtr();
  for (u32 k = 0; k < 3; ++k) PaintMask(Frame(doc, k), "1");
  QvImage* before[3] = {animation->GetFrame(0), animation->GetFrame(1), animation->GetFrame(2)};
  Select(doc, {0, 2});
  doc->PostAction(new CKLFlipFrames(5000, 4, 0, doc, kQvKLFlipVertical));
  // Bit 0 moving to bit 8 is what a mask four wide and three rows high gives when flipped
  // vertically.
  EXPECT_EQ(MaskBits(Frame(doc, 0)), "000000001000");
  EXPECT_EQ(MaskBits(Frame(doc, 1)), "100000000000");
  EXPECT_EQ(MaskBits(Frame(doc, 2)), "000000001000");
  // Frame 1 is not selected, so it keeps the same object and its corner bit.
  EXPECT_EQ(animation->GetFrame(1), before[1]);
  Toggle(doc);
  // One undo restores every selected frame object together.
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(animation->GetFrame(k), before[k]);
  EXPECT_EQ(MaskBits(Frame(doc, 2)), "100000000000");
}

}  // namespace
