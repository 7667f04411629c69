/*
 * Tests drawing and derived-frame operations of QvGIFFrame, which pairs an indexed image with a
 * bitmap transparency mask and a record of placement, size, delay and disposal. Most tests build
 * the 4 x 2 frame from Frame(), paint a mask string with PaintMask, run one operation, and compare
 * the result through Pixels, MaskBits, Record, or the letter map of a Canvas the frame drew into.
 * Drawing goes through DrawGIF, DrawAsRGB and BlendAsRGBAtRatio into caller byte buffers described
 * by row bytes, pixel bytes and channel offsets. Derived frames come from Get, GetVisiblePortion,
 * the flips, Resize and CreateIcon. Refusals are checked as ErrorOf codes, and many tests also
 * check that the state left behind is what it was before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/ImageTestSupport.h"
#include "qvcode2/image/QvImageConverter.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// Four colours far from each other and from the canvas and background below.
QvColorTable Colours() {
  // Entry numbers double as the digits Picture prints, so a table of 4 keeps every palette letter
  // a single digit.
  QvColorTable table(4);
  table.SetTableColor(0, 200, 10, 10);
  table.SetTableColor(1, 10, 200, 10);
  table.SetTableColor(2, 10, 10, 200);
  table.SetTableColor(3, 250, 250, 250);
  return table;
}

// kCanvas fills every fresh Canvas and kBackground is the frame's background colour; both differ
// from all four entries, so Picture can tell them apart.
constexpr QvRGBColor kCanvas = {50, 60, 70};
constexpr QvRGBColor kBackground = {1, 2, 3};
// Written into byte 0 of every canvas pixel; PadsUntouched fails if a draw writes outside the
// three colour offsets.
constexpr u8 kPad = 0xEE;

// 4 x 2, index = position in the row plus the row, masked by `mask` ('1' transparent), at 3,4.
std::unique_ptr<QvGIFFrame> Frame(const std::string& mask = "00000000") {
  const QvColorTable palette = Colours();
  // Row 0 holds 0,1,2,3 and row 1 holds 1,2,3,0, so each entry appears once per row and any flip
  // or cut shows in the index order.
  auto image = MakeIndexed(4, 2, {0, 1, 2, 3, 1, 2, 3, 0}, palette);
  auto frame = std::make_unique<QvGIFFrame>(image.get());
  // The mask string is read row by row, 4 characters per row; "10010110" makes x 0 and 3 of row 0
  // and x 1 and 2 of row 1 transparent.
  PaintMask(*frame, mask);
  frame->SetBackgroundColor(kBackground);
  // Non-zero placement and delay let tests see whether derived frames copy, shift or resize the
  // record.
  Record(*frame)->mLeft = 3;
  Record(*frame)->mTop = 4;
  Record(*frame)->mDelay = 25;
  return frame;
}

// A w x h destination of pad-R-G-B pixels, the layout of the canvas and the transitions.
struct Canvas {
  u32 w, h;
  std::vector<u8> bytes;
  // The size_t product keeps width times height from wrapping in 32 bits before the multiply by 4.
  Canvas(u32 width, u32 height) : w(width), h(height), bytes(size_t(width) * height * 4) {
    for (size_t i = 0; i < bytes.size(); i += 4) {
      bytes[i] = kPad;
      bytes[i + 1] = kCanvas.red;
      bytes[i + 2] = kCanvas.green;
      bytes[i + 3] = kCanvas.blue;
    }
  }
  // Four bytes per pixel with no row padding.
  u32 RowBytes() const { return w * 4; }
  QvRGBColor At(u32 x, u32 y) const {
    // Pixel (x, y) starts at (y * w + x) * 4; the colour sits at offsets 1 to 3 after the pad
    // byte.
    const u8* p = &bytes[(size_t(y) * w + x) * 4];
    return {p[1], p[2], p[3]};
  }
  // Each pixel as one letter: 'c' canvas, 'b' background, a digit the palette entry it shows, '?'
  // anything else.
  std::string Picture(const QvColorTable& palette) const {
    std::string out;
    for (u32 y = 0; y < h; ++y) {
      if (y) out += '/';
      for (u32 x = 0; x < w; ++x) {
        const QvRGBColor c = At(x, y);
        char letter = '?';
        // Later matches overwrite earlier ones, so a palette digit would win over 'b' and 'c' if
        // colours ever coincided.
        if (Same(c, kCanvas)) letter = 'c';
        if (Same(c, kBackground)) letter = 'b';
        for (u32 i = 0; i < palette.GetTableSize(); ++i)
          if (Same(c, palette.GetTableColor(i))) letter = char('0' + i);
        out += letter;
      }
    }
    return out;
  }
  bool PadsUntouched() const {
    for (size_t i = 0; i < bytes.size(); i += 4)
      if (bytes[i] != kPad) return false;
    return true;
  }
  static bool Same(QvRGBColor a, QvRGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }
};

// Passes 4 bytes per pixel with red, green and blue at offsets 1, 2 and 3, matching the Canvas
// layout and leaving offset 0 alone.
void Draw(const QvGIFFrame& frame, u8 fill, QvUnsRect32 src, QvUnsPoint32 at, Canvas& canvas) {
  frame.DrawGIF(fill, src, at, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
}

// Rectangles are read as left, top, bottom, right, as the expected sizes in these tests show; this
// one is the whole 4 x 2 frame.
constexpr QvUnsRect32 kWhole = {0, 0, 2, 4};

}  // namespace

TEST(QvGIFFrameDraw, DrawingWithAndWithoutTheBackgroundFill) {
  const QvColorTable palette = Colours();
  struct Case {
    const char* name;
    std::string mask;
    u8 fill;
    std::string picture;
  };
  // Each case draws the whole frame at x 1 of a 6 x 2 canvas; rows of the picture are joined by
  // '/'.
  const Case cases[] = {
      // Without the flag every pixel is drawn and the background shows nowhere, fill or not.
      {"opaque, fill", "00000000", 1, "c0123c/c1230c"},
      {"opaque, no fill", "00000000", 0, "c0123c/c1230c"},
      {"transparent, fill", "10010110", 1, "cb12bc/c1bb0c"},
      // The canvas and transition path: what lies under transparent pixels stays.
      {"transparent, no fill", "10010110", 0, "cc12cc/c1cc0c"},
      {"all transparent, fill", "11111111", 1, "cbbbbc/cbbbbc"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto frame = Frame(t.mask);
    Canvas canvas(6, 2);
    // Columns 0 and 5 lie outside the frame's four columns, so they must stay 'c'.
    Draw(*frame, t.fill, kWhole, {1, 0}, canvas);
    EXPECT_EQ(canvas.Picture(palette), t.picture);
    // Checked per case because a no-fill draw skips pixels while a fill draw writes them, and
    // neither may touch the pad byte.
    EXPECT_TRUE(canvas.PadsUntouched());
  }
}

TEST(QvGIFFrameDraw, DrawsPartOfTheFrameWhereAsked) {
  const QvColorTable palette = Colours();
  auto frame = Frame("10010110");
  Canvas canvas(4, 3);
  // Left 1, top 1, bottom 2, right 4 picks indices 2, 3, 0 with mask 1, 1, 0, so the fill draw
  // gives background, background, entry 0 at x 0 to 2 of row 2.
  Draw(*frame, 1, {1, 1, 2, 4}, {0, 2}, canvas);  // the second row's last three pixels
  EXPECT_EQ(canvas.Picture(palette), "cccc/cccc/bb0c");

  // DrawAsRGB is the filled form, and tiles of any size draw the same.
  frame->SetOperationBufferSize({1, 1});
  // A second canvas with the same start lets the byte vectors be compared whole, pads included.
  Canvas tiled(4, 3);
  frame->DrawAsRGB({1, 1, 2, 4}, {0, 2}, tiled.RowBytes(), 4, 1, 2, 3, tiled.bytes.data());
  EXPECT_EQ(tiled.bytes, canvas.bytes);

  // Packed R, G, B works as well as the padded layout.
  u8 packed[6] = {};
  // Six-byte rows of three-byte pixels with red at 0: left 1, right 3 of row 0 gives entries 1 and
  // 2, both opaque in "1001", hence (10, 200, 10) then (10, 10, 200).
  frame->DrawGIF(0, {1, 0, 1, 3}, {0, 0}, 6, 3, 0, 1, 2, packed);
  EXPECT_EQ(std::vector<u8>(packed, packed + 6), std::vector<u8>({10, 200, 10, 10, 10, 200}));
}

TEST(QvGIFFrameDraw, DrawingRefusesRectanglesOutsideTheFrameBeforeTouchingTheBuffer) {
  auto frame = Frame("10010110");
  // Right past 4, bottom past 2, left after right, top after bottom: each must be refused.
  const QvUnsRect32 outside[] = {{0, 0, 2, 5}, {0, 0, 3, 4}, {3, 0, 2, 2}, {0, 2, 1, 4}};
  for (const QvUnsRect32& r : outside) {
    Canvas canvas(8, 4);
    const std::vector<u8> before = canvas.bytes;
    // Both fill settings are tried because each draw path must check the rectangle.
    EXPECT_EQ(ErrorOf([&] { Draw(*frame, 1, r, {0, 0}, canvas); }), 21);
    EXPECT_EQ(ErrorOf([&] { Draw(*frame, 0, r, {0, 0}, canvas); }), 21);
    // The buffer must be byte-identical, so the check has to come before any pixel is written.
    EXPECT_EQ(canvas.bytes, before);
  }
}

TEST(QvGIFFrameDraw, OnionBlendMovesOpaquePixelsTowardTheFrameByTheRatio) {
  // One row: entry 0 (200, 10, 10) opaque, then transparent.
  const QvColorTable palette = Colours();
  auto image = MakeIndexed(2, 1, {0, 0}, palette);
  QvGIFFrame frame(image.get());
  PaintMask(frame, "01");

  Canvas canvas(2, 1);
  for (u32 x = 0; x < 2; ++x) {
    canvas.bytes[x * 4 + 1] = 0;
    canvas.bytes[x * 4 + 2] = 255;
    canvas.bytes[x * 4 + 3] = 10;
  }
  // Left 0, top 0, bottom 1, right 2 covers the whole 2 x 1 frame; the transparent second pixel
  // must keep (0, 255, 10).
  frame.BlendAsRGBAtRatio(0.55f, {0, 0, 1, 2}, {0, 0}, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
  // 0.55 is a weight of 140/256: up 0 + (200 x 140 + 128) / 256 = 109, down 255 - (245 x 140 + 128)
  // / 256 = 121; equal channels stay.
  EXPECT_TRUE(Canvas::Same(canvas.At(0, 0), {109, 121, 10}));
  EXPECT_TRUE(Canvas::Same(canvas.At(1, 0), {0, 255, 10}));
  EXPECT_TRUE(canvas.PadsUntouched());

  // The end points: 0 keeps the destination, 1 replaces it.
  Canvas keep(2, 1), replace(2, 1);
  // Fresh canvases hold kCanvas everywhere, so 'c' marks an untouched pixel and a digit a replaced
  // one.
  frame.BlendAsRGBAtRatio(0.0f, {0, 0, 1, 2}, {0, 0}, keep.RowBytes(), 4, 1, 2, 3, keep.bytes.data());
  frame.BlendAsRGBAtRatio(1.0f, {0, 0, 1, 2}, {0, 0}, replace.RowBytes(), 4, 1, 2, 3, replace.bytes.data());
  EXPECT_EQ(keep.Picture(palette), "cc");
  EXPECT_EQ(replace.Picture(palette), "0c");

  // NaN fails every comparison, so it must be refused with 21 rather than reach the weight
  // arithmetic.
  EXPECT_EQ(ErrorOf([&] {
              frame.BlendAsRGBAtRatio(std::numeric_limits<float>::quiet_NaN(), {0, 0, 1, 2}, {0, 0}, 8, 4, 1, 2, 3,
                                      canvas.bytes.data());
            }),
            21);
}

TEST(QvGIFFrameDraw, EveryOperationNeedsImageAndMask) {
  // OrphanMaskPtr and OrphanImagePtr hand the part to the caller, who deletes it, leaving a frame
  // without that part.
  auto noMask = Frame();
  delete noMask->OrphanMaskPtr();
  auto noImage = Frame();
  delete noImage->OrphanImagePtr();
  u8 buffer[64] = {};
  // other is a complete frame, so the two Set calls try the incomplete frame both as source and as
  // destination.
  for (QvGIFFrame* f : {noMask.get(), noImage.get()}) {
    auto other = Frame();
    EXPECT_EQ(ErrorOf([&] { f->DrawGIF(0, {0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer); }), 27);
    EXPECT_EQ(ErrorOf([&] { f->DrawAsRGB({0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer); }), 27);
    EXPECT_EQ(ErrorOf([&] { f->BlendAsRGBAtRatio(0.5f, {0, 0, 1, 1}, {0, 0}, 12, 3, 0, 1, 2, buffer); }), 27);
    // Calls returning new objects are wrapped in delete so a call that does not fail leaks
    // nothing.
    EXPECT_EQ(ErrorOf([&] { delete f->Get({0, 0, 1, 1}); }), 27);
    EXPECT_EQ(ErrorOf([&] { delete f->GetVisiblePortion(); }), 27);
    EXPECT_EQ(ErrorOf([&] { delete f->FlipHoriz(); }), 27);
    EXPECT_EQ(ErrorOf([&] { delete f->FlipVert(); }), 27);
    EXPECT_EQ(ErrorOf([&] { delete f->Resize(2, 2); }), 27);
    EXPECT_EQ(ErrorOf([&] { delete f->CreateIcon(2, 2); }), 27);
    EXPECT_EQ(ErrorOf([&] { f->SetSize(2, 2); }), 27);
    EXPECT_EQ(ErrorOf([&] { f->Set({0, 0}, other.get()); }), 27);
    EXPECT_EQ(ErrorOf([&] { other->Set({0, 0}, f); }), 27);
  }
  EXPECT_EQ(ErrorOf([&] { noImage->GetPreviewEntropy(); }), 27);
}

TEST(QvGIFFrameDraw, GetCutsImageAndMaskAndKeepsTheRecord) {
  auto frame = Frame("10010110");
  // Left 1, top 0, bottom 2, right 3 is the 2 x 2 block of columns 1 and 2: indices 1, 2 / 2, 3
  // and mask 0, 0 / 1, 1.
  std::unique_ptr<QvGIFFrame> piece(frame->Get({1, 0, 2, 3}));
  EXPECT_EQ(piece->GetWidth(), 2u);
  EXPECT_EQ(piece->GetHeight(), 2u);
  EXPECT_EQ(Pixels(*piece), Bytes({1, 2, 2, 3}));
  EXPECT_EQ(MaskBits(*piece), "0011");
  EXPECT_EQ(piece->GetTransparencyFlag(), 1);
  EXPECT_TRUE(Canvas::Same(piece->GetBackgroundColor(), kBackground));
  // The record is the frame's as it was: callers place the piece themselves.
  EXPECT_EQ(Record(*piece)->mLeft, 3);
  EXPECT_EQ(Record(*piece)->mWidth, 4);
  EXPECT_EQ(Record(*piece)->mDelay, 25);
  // Different pointers show the piece holds its own format info rather than sharing the frame's.
  EXPECT_NE(piece->GetFormatInfo(), frame->GetFormatInfo());

  // A piece without transparent pixels says so.
  std::unique_ptr<QvGIFFrame> opaque(frame->Get({1, 0, 1, 3}));
  EXPECT_EQ(opaque->GetTransparencyFlag(), 0);

  // The frame itself is left alone.
  EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 0}));
  EXPECT_EQ(MaskBits(*frame), "10010110");
}

TEST(QvGIFFrameDraw, GetRefusesRectanglesOutsideTheFrame) {
  auto frame = Frame();
  // The last rectangle's left of 4 is on the edge but its right of 5 is past it.
  const QvUnsRect32 outside[] = {{0, 0, 2, 5}, {0, 0, 3, 4}, {3, 0, 2, 2}, {0, 2, 1, 4}, {4, 0, 2, 5}};
  for (const QvUnsRect32& r : outside) EXPECT_EQ(ErrorOf([&] { delete frame->Get(r); }), 21);
  // An empty rectangle on the edge is inside.
  std::unique_ptr<QvGIFFrame> empty(frame->Get({4, 2, 2, 4}));
  EXPECT_EQ(empty->GetWidth(), 0u);
  EXPECT_EQ(empty->GetHeight(), 0u);
}

TEST(QvGIFFrameDraw, VisiblePortionIsTheBoxOfOpaquePixels) {
  struct Case {
    const char* name;
    u32 w, h;
    std::vector<std::pair<u32, u32>> opaque;  // every other pixel is transparent
    QvUnsRect32 box;
  };
  // With no opaque pixel the expected box is 1 x 1 at the origin, not an empty one.
  const Case cases[] = {
      {"fully transparent", 10, 10, {}, {0, 0, 1, 1}},
      {"a run in one row", 10, 10, {{2, 7}, {3, 7}, {4, 7}}, {2, 7, 8, 5}},
      {"corners", 10, 10, {{9, 0}, {0, 9}}, {0, 0, 10, 10}},
      // Rows wider than a byte, runs across byte boundaries, padding bits in the last byte.
      {"across bytes", 21, 3, {{7, 1}, {8, 1}, {17, 2}}, {7, 1, 3, 18}},
      {"last column", 21, 3, {{20, 0}}, {20, 0, 1, 21}},
      {"single pixel wide", 1, 4, {{0, 2}}, {0, 2, 3, 1}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    QvGIFFrame frame(t.w, t.h);
    // Starts all transparent; only listed pixels are set to '0' at index y * w + x.
    std::string mask(size_t(t.w) * t.h, '1');
    for (auto [x, y] : t.opaque) mask[size_t(y) * t.w + x] = '0';
    PaintMask(frame, mask);
    frame.SetBackgroundColor(kBackground);
    Record(frame)->mLeft = 10;
    Record(frame)->mTop = 20;
    Record(frame)->mDelay = 7;

    std::unique_ptr<QvGIFFrame> portion(frame.GetVisiblePortion());
    const u32 bw = t.box.right - t.box.left, bh = t.box.bottom - t.box.top;
    EXPECT_EQ(portion->GetWidth(), bw);
    EXPECT_EQ(portion->GetHeight(), bh);
    const QvGIFFrameInfo* record = Record(*portion);
    EXPECT_EQ(record->mLeft, 10 + t.box.left);
    EXPECT_EQ(record->mTop, 20 + t.box.top);
    EXPECT_EQ(record->mWidth, bw);
    EXPECT_EQ(record->mHeight, bh);
    EXPECT_EQ(record->mDelay, 7);
    EXPECT_TRUE(Canvas::Same(portion->GetBackgroundColor(), kBackground));
    // Expected set when the box holds a transparent pixel: "a run in one row" has 3 opaque pixels
    // in a 3 x 1 box, so 0; "corners" has 2 in 10 x 10, so 1; the fully transparent case is 1.
    EXPECT_EQ(portion->GetTransparencyFlag(), t.opaque.empty() || bw * bh > t.opaque.size());
    // The source's record is not moved.
    EXPECT_EQ(Record(frame)->mLeft, 10);
  }
}

TEST(QvGIFFrameDraw, VisiblePortionOfAnOpaqueOrEmptyFrame) {
  auto frame = Frame();
  // Frame()'s mask is all opaque, so the box is the whole frame and the record keeps left 3 and
  // width 4.
  std::unique_ptr<QvGIFFrame> whole(frame->GetVisiblePortion());
  EXPECT_EQ(Pixels(*whole), Pixels(*frame));
  EXPECT_EQ(Record(*whole)->mLeft, 3);
  EXPECT_EQ(Record(*whole)->mWidth, 4);

  // A frame with no pixels has no pixel to keep.
  QvGIFFrame empty(0u, 0u);
  std::unique_ptr<QvGIFFrame> none(empty.GetVisiblePortion());
  EXPECT_EQ(none->GetWidth(), 0u);
  EXPECT_EQ(Record(*none)->mWidth, 0);
}

TEST(QvGIFFrameDraw, FlipsMirrorImageAndMask) {
  auto frame = Frame("10000110");
  std::unique_ptr<QvGIFFrame> h(frame->FlipHoriz());
  // Each row is reversed: 0,1,2,3 becomes 3,2,1,0 and 1,2,3,0 becomes 0,3,2,1.
  EXPECT_EQ(Pixels(*h), Bytes({3, 2, 1, 0, 0, 3, 2, 1}));
  EXPECT_EQ(MaskBits(*h), "00010110");
  std::unique_ptr<QvGIFFrame> v(frame->FlipVert());
  // Rows swap, so row 1 (1,2,3,0) comes first.
  EXPECT_EQ(Pixels(*v), Bytes({1, 2, 3, 0, 0, 1, 2, 3}));
  EXPECT_EQ(MaskBits(*v), "01101000");
  for (QvGIFFrame* f : {h.get(), v.get()}) {
    EXPECT_EQ(f->GetTransparencyFlag(), 1);
    EXPECT_TRUE(Canvas::Same(f->GetBackgroundColor(), kBackground));
    EXPECT_EQ(Record(*f)->mLeft, 3);
    EXPECT_EQ(Record(*f)->mDelay, 25);
    EXPECT_EQ(*f->GetImagePtr()->GetColorTablePtr(), Colours());
  }
  EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 0}));
  EXPECT_EQ(MaskBits(*frame), "10000110");
}

TEST(QvGIFFrameDraw, ResizeKeepsTransparencyAndSizesTheRecord) {
  // 2 x 2: left column entry 1 and opaque, right column entry 2 and transparent.
  const QvColorTable palette = Colours();
  auto image = MakeIndexed(2, 2, {1, 2, 1, 2}, palette);
  QvGIFFrame frame(image.get());
  PaintMask(frame, "0101");
  frame.SetBackgroundColor(kBackground);
  Record(frame)->mLeft = 6;
  Record(frame)->mTop = 8;
  Record(frame)->mDelay = 33;
  Record(frame)->mDisposal = kGIFDisposalBackground;
  Record(frame)->mTransparentIndex = 2;

  for (u8 quick : {0, 1}) {
    SCOPED_TRACE(int(quick));
    // quick 0 and 1 pick the two resize paths; doubling the width copies each column twice in
    // both, so their results agree.
    std::unique_ptr<QvGIFFrame> big(frame.Resize(quick, 4, 2));
    EXPECT_EQ(big->GetWidth(), 4u);
    // Each source column becomes two, so 1,2 becomes 1,1,2,2 and mask 0,1 becomes 0,0,1,1.
    EXPECT_EQ(Pixels(*big), Bytes({1, 1, 2, 2, 1, 1, 2, 2}));
    EXPECT_EQ(MaskBits(*big), "00110011");
    EXPECT_EQ(big->GetTransparencyFlag(), 1);
    EXPECT_TRUE(Canvas::Same(big->GetBackgroundColor(), kBackground));
    // The record matches the new frame: place and settings kept, size new.
    const QvGIFFrameInfo* record = Record(*big);
    EXPECT_EQ(record->mLeft, 6);
    EXPECT_EQ(record->mTop, 8);
    EXPECT_EQ(record->mWidth, 4);
    EXPECT_EQ(record->mHeight, 2);
    EXPECT_EQ(record->mDelay, 33);
    EXPECT_EQ(record->mDisposal, kGIFDisposalBackground);
    EXPECT_EQ(record->mTransparentIndex, 2);
  }

  // The virtual form and the quick one reach the same operation.
  std::unique_ptr<QvImage> virt(static_cast<QvImage&>(frame).Resize(1, 1));
  auto* small = dynamic_cast<QvGIFFrame*>(virt.get());
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(Record(*small)->mWidth, 1);
  std::unique_ptr<QvGIFFrame> quick(frame.QuickResize(6, 4));
  EXPECT_EQ(Record(*quick)->mHeight, 4);
  // 2 x 2 to 6 x 4: each column spans three and each row repeats twice, so every row reads 000111.
  EXPECT_EQ(MaskBits(*quick), "000111000111000111000111");

  // A side no record can hold is refused.
  EXPECT_EQ(ErrorOf([&] { delete frame.Resize(65536, 1); }), 21);
  EXPECT_EQ(ErrorOf([&] { delete frame.Resize(1, 70000); }), 21);
  EXPECT_EQ(MaskBits(frame), "0101");
}

TEST(QvGIFFrameDraw, ResizeOfAnEmptyFrameIsCleared) {
  QvGIFFrame empty(0u, 3u);
  // A frame 0 wide has no pixel to stretch, so the 3 x 2 result is index 0 everywhere and all
  // opaque.
  std::unique_ptr<QvGIFFrame> sized(empty.Resize(3, 2));
  EXPECT_EQ(Pixels(*sized), Bytes(6, 0));
  EXPECT_EQ(MaskBits(*sized), "000000");
  EXPECT_EQ(sized->GetTransparencyFlag(), 0);
  EXPECT_EQ(Record(*sized)->mWidth, 3);
  EXPECT_EQ(Record(*sized)->mHeight, 2);
}

TEST(QvGIFFrameDraw, SetSizeGivesNewStorageAndAMatchingRecord) {
  auto frame = Frame("10000000");
  // Growing from 4 x 2 to 5 x 3 replaces image and mask storage; the record's size follows while
  // its placement stays.
  frame->SetSize(5, 3);
  EXPECT_EQ(frame->GetWidth(), 5u);
  EXPECT_EQ(frame->GetHeight(), 3u);
  EXPECT_EQ(frame->GetImagePtr()->GetWidth(), 5u);
  EXPECT_EQ(frame->GetMaskPtr()->GetHeight(), 3u);
  EXPECT_EQ(Record(*frame)->mWidth, 5);
  EXPECT_EQ(Record(*frame)->mHeight, 3);
  EXPECT_EQ(Record(*frame)->mLeft, 3);
  // The refused size leaves the 5 x 3 frame unchanged.
  EXPECT_EQ(ErrorOf([&] { frame->SetSize(65536, 1); }), 21);
  EXPECT_EQ(frame->GetWidth(), 5u);
}

TEST(QvGIFFrameDraw, SetSizeRestoresTheImageWhenTheMaskCannotFollow) {
  auto frame = Frame("10000000");
  // The test keeps a raw pointer to buffer so it can switch failAlloc after the mask is handed to
  // the frame.
  auto* buffer = new CountingBuffer;
  auto* mask = new QvBitmapImage(4, 2, QvDefaultRowBytesProc, buffer, 1);
  mask->SetBitmapBlackValue(QvGIFFrame::kMaskBlack);
  delete frame->SwapMaskPtr(mask);
  // Set only after the swap, so building the mask succeeds and only the allocation inside SetSize
  // fails.
  buffer->failAlloc = true;

  // The mask fails with 2, and the frame must be back at 4 x 2 with its original indices, so an
  // image already resized is put back.
  EXPECT_EQ(ErrorOf([&] { frame->SetSize(8, 8); }), 2);
  EXPECT_EQ(frame->GetWidth(), 4u);
  EXPECT_EQ(frame->GetImagePtr()->GetWidth(), 4u);
  EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 0}));
  EXPECT_EQ(frame->GetMaskPtr()->GetWidth(), 4u);
  EXPECT_EQ(Record(*frame)->mWidth, 4);
}

TEST(QvGIFFrameDraw, SetPastesPixelsAndMask) {
  auto frame = Frame();
  const QvColorTable palette = Colours();
  auto image = MakeIndexed(2, 1, {3, 3}, palette);
  QvGIFFrame patch(image.get());
  PaintMask(patch, "01");

  // The 2 x 1 patch of 3, 3 with mask "01" lands at x 2 to 3 of row 1: both indices become 3 and
  // only x 3 turns transparent.
  frame->Set({2, 1}, &patch);
  EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 3}));
  EXPECT_EQ(MaskBits(*frame), "00000001");
  EXPECT_EQ(frame->GetTransparencyFlag(), 1);
  EXPECT_EQ(Record(*frame)->mLeft, 3);

  // Pasting opaque pixels over the only transparent one clears the flag.
  PaintMask(patch, "00");
  // The only transparent pixel is overwritten by an opaque one, so the flag is recomputed to 0.
  frame->Set({2, 1}, &patch);
  EXPECT_EQ(frame->GetTransparencyFlag(), 0);

  // A frame pasted over itself changes nothing.
  frame->Set({0, 0}, frame.get());
  EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 3}));
}

TEST(QvGIFFrameDraw, RefusedPastesChangeNothing) {
  const QvColorTable palette = Colours();
  auto image = MakeIndexed(2, 1, {3, 3}, palette);
  QvGIFFrame patch(image.get());
  PaintMask(patch, "11");

  // Same size and entries except entry 3, so palettes must be compared by content.
  QvColorTable other = Colours();
  other.SetTableColor(3, 0, 0, 0);
  auto otherImage = MakeIndexed(2, 1, {3, 3}, other);
  QvGIFFrame foreign(otherImage.get());

  QvGIFFrame blackZero(image.get());
  blackZero.GetMaskPtr()->SetBitmapBlackValue(0);  // the image pastes, the mask does not

  // A plain indexed image with no mask, which Set must refuse with 21.
  QvIndexedImage plain(2, 1, &palette, QvDefaultRowBytesProc, nullptr, 1);

  struct Case {
    const char* name;
    QvUnsPoint32 at;
    QvImage* source;
    long error;
  };
  // {0xFFFFFFFF, 0} is outside by itself, and x plus the patch width 2 wraps to 1 in 32 bits, so
  // the check must not rest on that sum.
  const Case cases[] = {
      {"past the right edge", {3, 0}, &patch, 21},
      {"past the bottom", {0, 2}, &patch, 21},
      {"far outside", {0xFFFFFFFF, 0}, &patch, 21},
      {"another palette", {0, 0}, &foreign, 21},
      {"a mask that cannot paste", {0, 0}, &blackZero, 21},
      {"not a frame", {0, 0}, &plain, 21},
      {"no source", {0, 0}, nullptr, 27},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto frame = Frame("10000000");
    EXPECT_EQ(ErrorOf([&] { frame->Set(t.at, t.source); }), t.error);
    // Every refusal leaves indices, mask and flag as Frame("10000000") made them.
    EXPECT_EQ(Pixels(*frame), Bytes({0, 1, 2, 3, 1, 2, 3, 0}));
    EXPECT_EQ(MaskBits(*frame), "10000000");
    EXPECT_EQ(frame->GetTransparencyFlag(), 1);
  }
}

TEST(QvGIFFrameDraw, PreviewEntropyCountsIndexChangesAlongRows) {
  const QvColorTable palette = Colours();
  struct Case {
    u32 w, h;
    Bytes pixels;
    float entropy;
  };
  // Entropy is the count of neighbour index changes within rows over the pixel count, with a
  // floor: 0,1,0,1 has 3 changes and 2,2,2,3 has 1, giving 4 over 8 pixels.
  const Case cases[] = {
      {3, 2, {1, 1, 1, 1, 1, 1}, 0.006f},  // one colour: the floor
      {2, 1, {0, 1}, 0.5f},
      {4, 2, {0, 1, 0, 1, 2, 2, 2, 3}, 4.0f / 8.0f},
      {1, 3, {0, 1, 2}, 0.006f},  // changes between rows do not count
  };
  for (const Case& t : cases) {
    auto image = MakeIndexed(t.w, t.h, t.pixels, palette);
    QvGIFFrame frame(image.get());
    EXPECT_FLOAT_EQ(frame.GetPreviewEntropy(), t.entropy);
  }

  // An empty frame is not a division by zero.
  for (auto [w, h] : {std::pair<u32, u32>{0, 0}, {5, 0}, {0, 5}}) {
    // Zero pixels would divide by zero, so an empty frame must return kMinLZWRatio instead.
    QvGIFFrame empty(w, h);
    const float e = empty.GetPreviewEntropy();
    EXPECT_FALSE(std::isnan(e));
    EXPECT_FLOAT_EQ(e, QvGIFFrame::kMinLZWRatio);
  }

  auto frame = Frame();
  {
    // held keeps the image locked while GetPreviewEntropy runs, which must fail with 38.
    QvImageLock held(*frame->GetImagePtr());
    EXPECT_EQ(ErrorOf([&] { frame->GetPreviewEntropy(); }), 38);
  }
  // Once held is gone the image is unlocked, so the failing call left no lock of its own.
  EXPECT_FALSE(frame->GetImagePtr()->IsLocked());
}

TEST(QvGIFFrameDraw, IconOfAnOpaqueFrameIsThePlainThumbnail) {
  // The frame drawn in RGB and shrunk (or enlarged), whatever the sizes; indices past the palette's
  // count are black in both.
  auto frame = Frame();
  const QvColorTable palette = Colours();
  // Indices 9, 200, 255, 4 and 7 lie past the four entries, to test the black mapping.
  auto wide = std::make_unique<QvGIFFrame>(
      MakeIndexed(7, 3, {0, 1, 2, 3, 9, 200, 1, 2, 3, 0, 1, 255, 4, 3, 3, 3, 2, 1, 0, 7, 2}, palette).get());
  for (QvGIFFrame* f : {frame.get(), wide.get()}) {
    // Each expected icon is this whole-image RGB conversion shrunk or enlarged with QuickResize.
    std::unique_ptr<QvRGBImage> rgb(QvImageConverter::ToRGB(f->GetImagePtr(), nullptr));
    for (const auto& [w, h] : {std::pair{2u, 1u}, {3u, 2u}, {1u, 1u}, {9u, 5u}, {2u, 4u}, {16u, 1u}}) {
      SCOPED_TRACE(testing::Message() << f->GetWidth() << " x " << f->GetHeight() << " to " << w << " x " << h);
      std::unique_ptr<QvRGBImage> icon(f->CreateIcon(w, h));
      std::unique_ptr<QvRGBImage> expected(rgb->QuickResize(w, h));
      ASSERT_EQ(icon->GetWidth(), w);
      ASSERT_EQ(icon->GetHeight(), h);
      QvImageLock a(*icon), b(*expected);
      for (u32 y = 0; y < h; ++y) {
        // Only the first 3 * w bytes of each row are compared, since row bytes may include
        // padding.
        const u8* ra = a.Pixels() + u64(y) * icon->GetRowBytes();
        const u8* rb = b.Pixels() + u64(y) * expected->GetRowBytes();
        EXPECT_EQ(std::vector<u8>(ra, ra + 3 * w), std::vector<u8>(rb, rb + 3 * w)) << "row " << y;
      }
    }
  }
}

TEST(QvGIFFrameDraw, IconPaintsTransparentPixelsInTheBackground) {
  const QvColorTable palette = Colours();
  auto frame = Frame("10010110");
  // Same size as the frame, so each icon pixel maps to one frame pixel and transparent ones must
  // show background 'b'.
  std::unique_ptr<QvRGBImage> icon(frame->CreateIcon(4, 2));
  Canvas canvas(4, 2);
  icon->DrawAsRGB({0, 0, 2, 4}, {0, 0}, canvas.RowBytes(), 4, 1, 2, 3, canvas.bytes.data());
  EXPECT_EQ(canvas.Picture(palette), "b12b/1bb0");
  // The frame is left alone.
  EXPECT_EQ(MaskBits(*frame), "10010110");
}

TEST(QvGIFFrameDraw, IconOfAnEmptyFrameIsCleared) {
  QvGIFFrame empty(0u, 0u);
  empty.SetBackgroundColor(kBackground);
  // The background is set, yet every expected byte is 0: an empty frame's icon is cleared, not
  // filled.
  std::unique_ptr<QvRGBImage> icon(empty.CreateIcon(3, 2));
  ASSERT_EQ(icon->GetWidth(), 3u);
  ASSERT_EQ(icon->GetHeight(), 2u);
  QvImageLock lock(*icon);
  // Three bytes per pixel times width 3 gives 9 bytes per row.
  for (u32 y = 0; y < 2; ++y)
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(lock.Pixels()[y * icon->GetRowBytes() + i], 0);

  // A 0 x 0 icon of a non-empty frame is allowed and comes back 0 wide.
  std::unique_ptr<QvRGBImage> none(Frame()->CreateIcon(0, 0));
  EXPECT_EQ(none->GetWidth(), 0u);
}
