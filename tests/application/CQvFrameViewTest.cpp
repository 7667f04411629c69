// The editing canvas in a document window: what it shows at every magnification, scrolled and with
// onion skin, compared pixel by pixel with a composite worked out here from the frames' own data
// (background, opaque pixels, the onion blend, nearest pixels when scaled, the corner marks); its
// coordinate conversions, what its attachments may refuse, zooming about a point, a logical screen
// too large to draw, and a drawing that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RunningAppTest.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LAttachment.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "support/PaneTestSupport.h"

namespace {

using RGB = u32;  // 0xRRGGBB

RGB Pack(const QvRGBColor& c) { return (RGB(c.red) << 16) | (RGB(c.green) << 8) | c.blue; }

// A frame as data: where it lies, its palette, which index is transparent and the colour its own
// transparent pixels take when it is drawn filled (under an onion skin).
struct FrameSpec {
  u32 left, top, width, height;
  std::vector<QvRGBColor> palette;
  int transparent;  // -1: none
  QvRGBColor background;
  u32 seed;
  u8 Index(u32 x, u32 y) const { return u8((x * 3 + y * 5 + seed) % palette.size()); }
  bool Opaque(u32 x, u32 y) const { return int(Index(x, y)) != transparent; }
  RGB Colour(u32 x, u32 y) const { return Pack(palette[Index(x, y)]); }
  bool Covers(u32 x, u32 y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

constexpr u32 kScreenWidth = 37, kScreenHeight = 23;
constexpr QvRGBColor kDocBackground = {70, 140, 210};

// Smaller than the screen with transparent pixels; the whole screen with its own background
// colour; one that runs past the screen's right and bottom edges.
const std::vector<FrameSpec> kFrames = {
    {3, 2, 20, 15, {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {250, 250, 0}}, 2, kDocBackground, 0},
    {0, 0, 37, 23, {{10, 10, 10}, {120, 60, 200}, {255, 128, 0}}, 0, {0, 90, 0}, 1},
    {30, 18, 12, 9, {{255, 255, 255}, {90, 10, 140}}, -1, kDocBackground, 2},
};

QvGIFFrame* MakeFrame(const FrameSpec& spec) {
  QvColorTable table(u32(spec.palette.size()));
  for (u32 i = 0; i < spec.palette.size(); ++i) table.SetTableColor(i, spec.palette[i]);
  QvIndexedImage image(spec.width, spec.height, &table, QvDefaultRowBytesProc, nullptr, 1);
  {
    QvImageLock lock(image);
    for (u32 y = 0; y < spec.height; ++y)
      for (u32 x = 0; x < spec.width; ++x) lock.Pixels()[y * image.GetRowBytes() + x] = spec.Index(x, y);
  }
  QvGIFFrame::SetupFormatInfo(&image);
  auto* frame = new QvGIFFrame(&image);
  auto* record = static_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  record->mLeft = u16(spec.left);
  record->mTop = u16(spec.top);
  if (spec.transparent >= 0) frame->SetTransparencyToIndex(u8(spec.transparent));
  frame->SetBackgroundColor(spec.background);
  return frame;
}

// The onion blend: the frame's value weighted trunc(0.55 × 256) = 140 out of 256 over the value
// below, rounded to nearest.
RGB Blend(RGB below, RGB over) {
  const int weight = int(0.55f * 256);
  RGB out = 0;
  for (int shift : {16, 8, 0}) {
    const int d = int((below >> shift) & 0xFF), s = int((over >> shift) & 0xFF);
    const int step = (std::abs(s - d) * weight + 128) >> 8;
    out |= RGB(s > d ? d + step : d - step) << shift;
  }
  return out;
}

// The logical screen as the GIF rules compose it: the document's background, then the current
// frame's opaque pixels; with onion skin the neighbour filled (its transparent pixels in its own
// background colour) and the current frame's opaque pixels blended over it.
std::vector<RGB> Composite(const std::vector<FrameSpec>& frames, u32 current, int mode) {
  std::vector<RGB> screen(kScreenWidth * kScreenHeight, Pack(kDocBackground));
  if (frames.empty()) return screen;
  const FrameSpec& top = frames[current];
  const bool onion = mode != 0 && frames.size() != 1;
  if (onion) {
    const u32 n = u32(frames.size());
    const FrameSpec& under = frames[mode == 1 ? (current + 1) % n : (current + n - 1) % n];
    for (u32 y = 0; y < kScreenHeight; ++y)
      for (u32 x = 0; x < kScreenWidth; ++x)
        if (under.Covers(x, y)) {
          const u32 fx = x - under.left, fy = y - under.top;
          screen[y * kScreenWidth + x] = under.Opaque(fx, fy) ? under.Colour(fx, fy) : Pack(under.background);
        }
  }
  for (u32 y = 0; y < kScreenHeight; ++y)
    for (u32 x = 0; x < kScreenWidth; ++x) {
      if (!top.Covers(x, y) || !top.Opaque(x - top.left, y - top.top)) continue;
      RGB& pixel = screen[y * kScreenWidth + x];
      const RGB colour = top.Colour(x - top.left, y - top.top);
      pixel = onion ? Blend(pixel, colour) : colour;
    }
  return screen;
}

// Reduction divisor (steps 0–3) or enlargement factor (5–8) of a magnification step.
i64 Divisor(int step) { return step < 4 ? i64(1) << (4 - step) : 1; }
i64 Factor(int step) { return step > 4 ? i64(1) << (step - 4) : 1; }

// Hears every message the canvas sends its attachments; answers false to those told, and raises
// a memory error on one while armed.
class Listening : public LAttachment {
 public:
  Listening() : LAttachment(msg_AnyMessage, true) {}
  std::vector<MessageT> heard;
  std::map<MessageT, bool> answers;
  MessageT failOn = 0;
  size_t Count(MessageT m) const { return size_t(std::count(heard.begin(), heard.end(), m)); }

 protected:
  void ExecuteSelf(MessageT message, void*) override {
    heard.push_back(message);
    auto it = answers.find(message);
    SetExecuteHost(it == answers.end() ? true : it->second);
    if (message == failOn) QV_THROW(kQvErrMemory);
  }
};

class CQvFrameViewTest : public RunningAppTest {
 protected:
  // A document of kScreenWidth × kScreenHeight with the frames given, its window moved clear of
  // the floating windows.
  CQvFrameView* MakeDocument(const std::vector<FrameSpec>& frames) {
    // The document start-up opens goes first, and no other window covers the canvas.
    EXPECT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mDoc = new CGIFDoc(mApp.get(), nullptr);
    for (WindowPtr w = GetWindowList(); w != nullptr; w = GetNextWindow(w))
      if (w != mDoc->GetWindowPtr()->GetMacWindow()) HideWindow(w);
    QvAnimation* anim = mDoc->GetAnimPtr();
    anim->SetGlobalSize(kScreenWidth, kScreenHeight);
    for (const FrameSpec& spec : frames) anim->Append(MakeFrame(spec), 0);
    CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
    CDocWindow::Of(*mDoc).FrameCountChanged(*mDoc);
    mDoc->SetBackgroundColor(kDocBackground);
    // The document gives every frame its colour; the fixture's own colours come back.
    for (u32 i = 0; i < frames.size(); ++i)
      dynamic_cast<QvGIFFrame*>(anim->GetFrame(i))->SetBackgroundColor(frames[i].background);
    mDoc->GetWindowPtr()->MoveWindowTo(90, 60);
    EXPECT_TRUE(Settle());
    mCanvas = mDoc->GetFrameViewPtr();
    mCanvas->AddAttachment(&mListening, nullptr, false);
    return mCanvas;
  }

  // The canvas's pixels as the desktop shows them.
  host::Image CanvasImage() {
    desk::Present();
    return PaneImageIn(Desktop().Snapshot(), mCanvas);
  }

  static RGB PixelAt(const host::Image& image, int32_t h, int32_t v) {
    const u8* p = image.Row(v) + h * 4;
    return (RGB(p[1]) << 16) | (RGB(p[2]) << 8) | p[3];
  }

  // How many canvas pixels differ from what the frames should show at the canvas's step and
  // scroll position: the composite's logical pixel under each image pixel (the top-left one of
  // its block when reduced), the grey pattern (black or the port's back colour) around the
  // image, and black corner marks around the current frame.
  int PixelsDifferingFromComposite(const std::vector<FrameSpec>& frames, u32 current, int mode, bool marks = true) {
    const std::vector<RGB> screen = Composite(frames, current, mode);
    const host::Image image = CanvasImage();
    const int step = mCanvas->GetMagnification();
    const i64 d = Divisor(step), k = Factor(step);
    const i64 imageWidth = (kScreenWidth + d - 1) / d * k, imageHeight = (kScreenHeight + d - 1) / d * k;
    const i64 slackH = image.width > imageWidth ? (image.width - imageWidth) / 2 : 0;
    const i64 slackV = image.height > imageHeight ? (image.height - imageHeight) / 2 : 0;
    SPoint32 scroll;
    mCanvas->GetScrollPosition(scroll);

    // The marks in local coordinates, as segments of pixels.
    struct Segment {
      i64 h1, v1, h2, v2;
    };
    std::vector<Segment> segments;
    if (marks && !frames.empty()) {
      const FrameSpec& f = frames[current];
      const auto down = [&](i64 v) { return v / d * k; };
      const auto up = [&](i64 v) { return (v + d - 1) / d * k; };
      // The marks meet one pixel outside each corner of the frame.
      const i64 l = down(f.left) + slackH - 1, t = down(f.top) + slackV - 1;
      const i64 r = up(f.left + f.width) + slackH, b = up(f.top + f.height) + slackV;
      segments = {{l - 6, t, l, t}, {l, t - 6, l, t}, {r, t, r + 6, t}, {r, t - 6, r, t},
                  {l - 6, b, l, b}, {l, b, l, b + 6}, {r, b, r + 6, b}, {r, b, r, b + 6}};
    }
    RGBColor back;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(mCanvas->GetMacPort());
    GetBackColor(&back);
    SetPort(saved);
    const RGB backColour = (RGB(back.red >> 8) << 16) | (RGB(back.green >> 8) << 8) | (back.blue >> 8);

    int differing = 0;
    for (int32_t v = 0; v < image.height; ++v) {
      for (int32_t h = 0; h < image.width; ++h) {
        const i64 lh = scroll.h + h, lv = scroll.v + v;
        const RGB shown = PixelAt(image, h, v);
        bool onMark = false;
        for (const Segment& s : segments) onMark |= lh >= s.h1 && lh <= s.h2 && lv >= s.v1 && lv <= s.v2;
        const i64 ih = lh - slackH, iv = lv - slackV;
        bool ok;
        if (onMark) {
          ok = shown == 0;
        } else if (ih < 0 || iv < 0 || ih >= imageWidth || iv >= imageHeight) {
          ok = shown == 0 || shown == backColour;
        } else {
          const i64 x = ih * d / k, y = iv * d / k;
          ok = shown == screen[size_t(y * kScreenWidth + x)];
        }
        if (!ok && differing++ == 0) {
          ADD_FAILURE() << "first difference at canvas pixel " << h << "," << v << ": " << std::hex << shown;
        }
      }
    }
    return differing;
  }

  CGIFDoc* mDoc = nullptr;
  CQvFrameView* mCanvas = nullptr;
  Listening mListening;
};

TEST_F(CQvFrameViewTest, ShowsTheCompositeAtEveryStepWithOnionSkinAndAFrameRunningOffTheScreen) {
  MakeDocument(kFrames);
  struct Case {
    int step;
    u32 current;
    int mode;
  };
  std::vector<Case> cases;
  for (int step = 0; step <= 8; ++step) cases.push_back({step, 0, 0});
  for (const Case c : {Case{4, 2, 0}, Case{8, 2, 0}, Case{0, 2, 0}, Case{4, 0, 1}, Case{4, 0, 2}, Case{6, 0, 1},
                       Case{6, 0, 2}, Case{2, 2, 1}, Case{5, 1, 2}})
    cases.push_back(c);
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step) + " frame " + std::to_string(c.current) + " onion " +
                 std::to_string(c.mode));
    mCanvas->SetMagnification(u8(c.step), true);
    mCanvas->ScrollImageTo(0, 0, false);
    mCanvas->SetCurrentFrame(c.current);
    mCanvas->SetOnionSkinningMode(u8(c.mode));
    ASSERT_EQ(mCanvas->GetMagnification(), c.step);
    EXPECT_EQ(PixelsDifferingFromComposite(kFrames, c.current, c.mode), 0);
  }
  // Mode 1 on the last frame blends over the first, and one frame alone is drawn plainly.
  mCanvas->SetMagnification(4, true);
  mCanvas->SetCurrentFrame(2);
  mCanvas->SetOnionSkinningMode(1);
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 2, 1), 0);
}

// A new current frame redraws only what it changes (the image and the corner marks of the frames
// before and after): after each step the canvas shows the new composite and is as a fresh drawing of
// it shows it (no mark of the frame before is left in the grey), whether the frames are
// transparent, opaque or run off the screen.
TEST_F(CQvFrameViewTest, SteppingFramesShowsEachCompositeWithOnlyTheNewFramesMarks) {
  std::vector<FrameSpec> frames = kFrames;
  // Opaque and inside the screen: the background goes only around it.
  frames.push_back({6, 5, 9, 7, {{12, 34, 56}, {200, 100, 50}}, -1, kDocBackground, 3});
  MakeDocument(frames);
  for (const int step : {4, 6, 2}) {
    mCanvas->SetMagnification(u8(step), true);
    mCanvas->ScrollImageTo(0, 0, false);
    for (const u32 current : {3u, 0u, 3u, 1u, 2u, 3u, 2u}) {
      SCOPED_TRACE("step " + std::to_string(step) + " frame " + std::to_string(current));
      mCanvas->SetCurrentFrame(current);
      ASSERT_EQ(mCanvas->GetCurrentFrame(), current);
      EXPECT_EQ(PixelsDifferingFromComposite(frames, current, 0), 0);
      const std::vector<u8> stepped = CanvasImage().pixels;
      mCanvas->Refresh();
      ASSERT_TRUE(Settle());
      EXPECT_TRUE(stepped == CanvasImage().pixels) << "the canvas differs from a fresh drawing of it";
    }
  }
}

TEST_F(CQvFrameViewTest, ScrolledAtSixteenToOneTheEdgesShowTheRightPixels) {
  MakeDocument(kFrames);
  mCanvas->SetMagnification(8, true);
  SDimension32 image;
  mCanvas->GetImageSize(image);
  ASSERT_EQ(image.width, SInt32(kScreenWidth * 16));
  SDimension16 frame;
  mCanvas->GetFrameSize(frame);
  ASSERT_GT(image.width, frame.width);
  ASSERT_GT(image.height, frame.height);
  // The far corner (pinned to the image's end), a position inside a logical pixel, and back.
  const SPoint32 positions[] = {{100000, 100000}, {37, 21}, {image.width - frame.width - 3, 5}, {0, 0}};
  for (u32 current : {0u, 2u}) {
    mCanvas->SetCurrentFrame(current);
    for (const SPoint32 at : positions) {
      SCOPED_TRACE("frame " + std::to_string(current) + " at " + std::to_string(at.h) + "," + std::to_string(at.v));
      mCanvas->ScrollImageTo(0, 0, false);
      mCanvas->ScrollPinnedImageBy(at.h, at.v, false);
      mCanvas->Draw(nullptr);
      SPoint32 scroll;
      mCanvas->GetScrollPosition(scroll);
      EXPECT_LE(scroll.h, image.width - frame.width);
      EXPECT_EQ(PixelsDifferingFromComposite(kFrames, current, 0), 0);
    }
  }
}

// The marks stay off the frame's pixels: a one-pixel frame shows its colour at every step.
TEST_F(CQvFrameViewTest, TheCornerMarksLeaveAOnePixelFrameVisible) {
  const std::vector<FrameSpec> dot = {{5, 4, 1, 1, {{200, 30, 30}}, -1, kDocBackground, 0}};
  MakeDocument(dot);
  for (int step : {4, 5, 8, 2}) {
    mCanvas->SetMagnification(u8(step), true);
    mCanvas->ScrollImageTo(0, 0, false);
    mCanvas->Draw(nullptr);
    EXPECT_EQ(PixelsDifferingFromComposite(dot, 0, 0), 0) << "step " << step;
  }
}

TEST_F(CQvFrameViewTest, AnAnimationWithoutFramesShowsTheBackgroundWithoutMarksAndStillTellsTheAttachments) {
  MakeDocument({});
  for (int step : {0, 4, 8}) {
    mListening.heard.clear();
    mCanvas->SetMagnification(u8(step), true);
    EXPECT_EQ(PixelsDifferingFromComposite({}, 0, 0), 0) << "step " << step;
    EXPECT_EQ(mListening.Count(msg_KLFrameViewDrawn), 1u);
    EXPECT_EQ(mListening.Count(msg_KLFrameViewCorners), 1u);
  }
}

TEST_F(CQvFrameViewTest, TheAttachmentsCanKeepTheEraseTheMarksAndTheOnionSkin) {
  MakeDocument(kFrames);
  // Without the erase the offscreen keeps the old background where the frame does not reach.
  mListening.answers[msg_KLFrameViewErase] = false;
  mCanvas->SetBackgroundColor({1, 2, 3});
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 0, 0), 0);
  mListening.answers.clear();
  mCanvas->SetBackgroundColor(kDocBackground);

  mListening.answers[msg_KLFrameViewCorners] = false;
  mCanvas->Draw(nullptr);
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 0, 0, false), 0);

  mListening.answers.clear();
  mListening.heard.clear();
  mListening.answers[msg_KLFrameViewOnionSkin] = false;
  mCanvas->SetOnionSkinningMode(1);
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 0, 0), 0);
  EXPECT_EQ(mListening.Count(msg_KLFrameViewOnionSkin), 1u);
}

TEST_F(CQvFrameViewTest, AFrameChangeIsAskedFirstAndRefusedForTheCurrentOrAnIndexOutside) {
  MakeDocument(kFrames);
  struct Case {
    long index;
    bool changes;
  };
  for (const Case c : {Case{0, false}, Case{3, false}, Case{-1, false}, Case{2, true}, Case{1, true}}) {
    SCOPED_TRACE(c.index);
    mListening.heard.clear();
    const u32 before = mCanvas->GetCurrentFrame();
    EXPECT_EQ(mCanvas->SetCurrentFrame(c.index), c.changes);
    ASSERT_FALSE(mListening.heard.empty());
    EXPECT_EQ(mListening.heard.front(), msg_KLFrameChanging) << "asked before anything else";
    EXPECT_EQ(mListening.Count(msg_KLFrameViewDrawn), c.changes ? 1u : 0u) << "redrawn only on a change";
    EXPECT_EQ(mCanvas->GetCurrentFrame(), c.changes ? u32(c.index) : before);
  }
  mListening.answers[msg_KLFrameChanging] = false;
  EXPECT_FALSE(mCanvas->SetCurrentFrame(0));
  EXPECT_EQ(mCanvas->GetCurrentFrame(), 1u);
}

TEST_F(CQvFrameViewTest, ConvertsBetweenLocalLogicalAndFramePoints) {
  MakeDocument(kFrames);
  QvAnimation* anim = mDoc->GetAnimPtr();

  // Image sizes: reductions round up, enlargements multiply.
  struct Size {
    u32 width, height;
    u8 step;
    long imageWidth, imageHeight;
  };
  for (const Size s : {Size{17, 10, 0, 2, 1}, Size{99, 7, 3, 50, 4}, Size{10, 10, 8, 160, 160}, Size{17, 10, 4, 17, 10},
                       Size{33, 1, 1, 5, 1}}) {
    anim->SetGlobalSize(s.width, s.height);
    long w = 0, h = 0;
    mCanvas->ImageSizeForMag(s.step, w, h);
    EXPECT_EQ(w, s.imageWidth) << s.width << " at step " << int(s.step);
    EXPECT_EQ(h, s.imageHeight);
  }
  long w = 0, h = 0;
  EXPECT_THROW(mCanvas->ImageSizeForMag(9, w, h), QvErrorCode);

  // At 1:16 a 17-pixel screen copies whole 16-pixel blocks, up to x = 32, inside the offscreen.
  anim->SetGlobalSize(17, 17);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  mCanvas->SetMagnification(0, true);
  Rect frame;
  mCanvas->CalcLocalFrameRect(frame);
  QvUnsRect32 source{};
  Rect destination;
  ASSERT_TRUE(mCanvas->CalcDrawRects(frame, source, destination));
  EXPECT_EQ(source.right, 32u);
  EXPECT_EQ(source.bottom, 32u);
  EXPECT_EQ(destination.right - destination.left, 2);
  Rect offscreen;
  mCanvas->GetGWorldPtr()->GetBounds(offscreen);
  EXPECT_GE(offscreen.right, 32);
  EXPECT_GE(offscreen.bottom, 32);
  // A clip beside the image meets nothing.
  const Rect beside{frame.top, frame.left, SInt16(frame.top + 3), SInt16(frame.left + 3)};
  const QvUnsRect32 untouched{7, 7, 7, 7};
  source = untouched;
  EXPECT_FALSE(mCanvas->CalcDrawRects(beside, source, destination));
  EXPECT_EQ(source.right, 7u) << "left as it was";

  // At 2:1 the image is centred: the slack is left out going to logical points and put back.
  anim->SetGlobalSize(kScreenWidth, kScreenHeight);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  mCanvas->SetMagnification(5, true);
  const long slackH = (frame.right - frame.left - 2 * long(kScreenWidth)) / 2;
  const long slackV = (frame.bottom - frame.top - 2 * long(kScreenHeight)) / 2;
  struct Local {
    long h, v;
    bool inside;
    long x, y;
  };
  for (const Local p : {Local{slackH, slackV, true, 0, 0}, Local{slackH + 73, slackV + 45, true, 36, 22},
                        Local{slackH - 1, slackV, false, 0, 0}, Local{slackH + 74, slackV, false, 37, 0},
                        Local{slackH + 5, slackV - 2, false, 2, -1}}) {
    long x = -9, y = -9;
    EXPECT_EQ(mCanvas->LocalToLogScr(p.h, p.v, x, y), p.inside) << p.h << "," << p.v;
    EXPECT_EQ(x, p.x);
    EXPECT_EQ(y, p.y);
  }
  short lh = 0, lv = 0;
  mCanvas->LogScrToLocal(36, 22, lh, lv);
  EXPECT_EQ(lh, slackH + 72);
  EXPECT_EQ(lv, slackV + 44);

  // Frame points: frame 0 lies at 3,2 and is 20 × 15.
  u32 px = 99, py = 99;
  EXPECT_TRUE(mCanvas->LogScrToQvImage(3, 2, px, py));
  EXPECT_EQ(px, 0u);
  EXPECT_EQ(py, 0u);
  EXPECT_TRUE(mCanvas->LogScrToQvImage(22, 16, px, py));
  EXPECT_EQ(px, 19u);
  px = py = 99;
  EXPECT_FALSE(mCanvas->LogScrToQvImage(23, 16, px, py));
  EXPECT_FALSE(mCanvas->LogScrToQvImage(2, 5, px, py));
  EXPECT_EQ(px, 99u) << "left as it was";

  struct Multiple {
    long v, m, lower, higher;
  };
  for (const Multiple c : {Multiple{7, 4, 4, 8}, Multiple{8, 4, 8, 8}, Multiple{-7, 4, -4, 0}, Multiple{0, 16, 0, 0},
                           Multiple{17, 16, 16, 32}}) {
    EXPECT_EQ(QvNextLowestMultiple(c.v, c.m), c.lower) << c.v;
    EXPECT_EQ(QvNextHighestMultiple(c.v, c.m), c.higher) << c.v;
  }
  const RGBColor wide = QvRGBToRGB({255, 128, 0});
  EXPECT_EQ(wide.red, 65535);
  EXPECT_EQ(wide.green, 128 * 257);
  EXPECT_EQ(wide.blue, 0);
}

TEST_F(CQvFrameViewTest, ZoomingKeepsThePixelUnderThePointAndStopsAtTheEnds) {
  MakeDocument(kFrames);
  // A screen larger than the canvas from 2:1 on, so that zooming scrolls.
  QvAnimation* anim = mDoc->GetAnimPtr();
  anim->SetGlobalSize(300, 200);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  const auto globalOf = [&](long x, long y) {
    short lh = 0, lv = 0;
    mCanvas->LogScrToLocal(x, y, lh, lv);
    Point port = {lv, lh};
    mCanvas->LocalToPortPoint(port);
    mCanvas->PortToGlobalPoint(port);
    return QvIntPoint32{port.h, port.v};
  };
  const auto logicalUnder = [&](QvIntPoint32 p) {
    EXPECT_TRUE(mCanvas->MouseToImagePoint(p));
    return std::make_pair(p.h, p.v);
  };
  const QvIntPoint32 global = globalOf(150, 100);
  ASSERT_EQ(logicalUnder(global), std::make_pair(150, 100));
  for (int step = 5; step <= 8; ++step) {
    QvIntPoint32 at = global;
    mCanvas->ZoomIn(0, &at);
    ASSERT_EQ(mCanvas->GetMagnification(), step);
    EXPECT_EQ(logicalUnder(global), std::make_pair(150, 100)) << "step " << step;
  }
  SPoint32 before, after;
  mCanvas->GetScrollPosition(before);
  QvIntPoint32 at = global;
  mCanvas->ZoomIn(0, &at);
  mCanvas->GetScrollPosition(after);
  EXPECT_EQ(mCanvas->GetMagnification(), 8) << "16:1 is the last step";
  EXPECT_EQ(after.h, before.h);
  EXPECT_EQ(after.v, before.v);

  // From the menu (no point) the pixel in the middle of what the canvas shows stays there, however
  // far it is scrolled.
  mCanvas->ScrollImageTo(2000, 1500, false);
  Rect portFrame;
  mCanvas->CalcPortFrameRect(portFrame);
  Point middle = {SInt16((portFrame.top + portFrame.bottom) / 2), SInt16((portFrame.left + portFrame.right) / 2)};
  mCanvas->PortToGlobalPoint(middle);
  const QvIntPoint32 centre = {middle.h, middle.v};
  const auto shownBefore = logicalUnder(centre);
  mCanvas->ZoomOut(0, nullptr);
  EXPECT_EQ(mCanvas->GetMagnification(), 7);
  EXPECT_EQ(logicalUnder(centre), shownBefore);

  // While the image is narrower than the canvas nothing scrolls; 1:16 is the first step.
  anim->SetGlobalSize(kScreenWidth, kScreenHeight);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  mCanvas->SetMagnification(4, true);
  QvIntPoint32 inside = globalOf(20, 10);
  mCanvas->ZoomIn(0, &inside);
  mCanvas->GetScrollPosition(after);
  EXPECT_EQ(after.h, 0);
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 0, 0), 0);
  for (int step = 4; step >= 0; --step) {
    mCanvas->ZoomOut(0, nullptr);
    ASSERT_EQ(mCanvas->GetMagnification(), step);
  }
  mCanvas->ZoomOut(0, nullptr);
  EXPECT_EQ(mCanvas->GetMagnification(), 0) << "1:16 is the first step";

  // A point in the grey margin beside the centred image zooms nothing.
  mCanvas->CalcPortFrameRect(portFrame);
  Point margin = {SInt16(portFrame.top + 2), SInt16(portFrame.left + 2)};
  mCanvas->PortToGlobalPoint(margin);
  QvIntPoint32 outside = {margin.h, margin.v};
  mCanvas->ZoomIn(0, &outside);
  EXPECT_EQ(mCanvas->GetMagnification(), 0);
}

TEST_F(CQvFrameViewTest, MagnificationIsCappedSoTheImageStaysAddressable) {
  MakeDocument(kFrames);
  QvAnimation* anim = mDoc->GetAnimPtr();
  struct Case {
    u32 width;
    u8 highest;
  };
  for (const Case c : {Case{2047, 8}, Case{2048, 7}, Case{3000, 7}, Case{5000, 6}}) {
    anim->SetGlobalSize(c.width, 20);
    CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
    mCanvas->SetMagnification(8, true);
    EXPECT_EQ(mCanvas->GetMagnification(), c.highest) << c.width;
    SDimension32 image;
    mCanvas->GetImageSize(image);
    EXPECT_LE(image.width, 32767);
    EXPECT_EQ(image.width, SInt32(c.width << (c.highest - 4)));
    mCanvas->ZoomIn(0, nullptr);
    EXPECT_EQ(mCanvas->GetMagnification(), c.highest);
  }
  // A screen grown while zoomed lowers the step and keeps the image the screen at that step.
  anim->SetGlobalSize(100, 20);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  mCanvas->SetMagnification(8, true);
  anim->SetGlobalSize(3000, 40);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  EXPECT_EQ(mCanvas->GetMagnification(), 7);
  SDimension32 image;
  mCanvas->GetImageSize(image);
  EXPECT_EQ(image.width, 24000);
  EXPECT_EQ(image.height, 320);

  // Asked to zoom in where no step up is addressable, the canvas stays; it never zooms out instead.
  mCanvas->SetMagnification(4, true);
  anim->SetGlobalSize(40000, 40);
  mCanvas->SetMagnification(5, true);
  EXPECT_EQ(mCanvas->GetMagnification(), 4);
  mCanvas->SetMagnification(2, true);
  EXPECT_EQ(mCanvas->GetMagnification(), 2) << "zooming out is always possible";
  anim->SetGlobalSize(kScreenWidth, kScreenHeight);
}

TEST_F(CQvFrameViewTest, AScreenTooLargeToDrawIsRefusedWithMemoryAndChangesNothing) {
  MakeDocument(kFrames);
  QvAnimation* anim = mDoc->GetAnimPtr();
  LGWorld* offscreen = mCanvas->GetGWorldPtr();
  SDimension32 before;
  mCanvas->GetImageSize(before);
  // Past the offscreen's 16-bit bounds (65535 would wrap in 16 bits), and within them but past
  // what one offscreen may hold.
  for (const u32 side : {65535u, 40000u, 32000u}) {
    anim->SetGlobalSize(side, side == 40000u ? 30 : side);
    try {
      CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
      ADD_FAILURE() << side << " was taken";
    } catch (const QvErrorCode& error) {
      EXPECT_EQ(error.GetErrorCode(), u32(kQvErrTooLarge)) << side;
    }
    EXPECT_EQ(mCanvas->GetGWorldPtr(), offscreen);
    SDimension32 after;
    mCanvas->GetImageSize(after);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(mCanvas->GetAnimation(), anim);
    // Drawn now, with the animation's screen larger than the offscreen, nothing goes past it.
    ClearShownAlerts();
    mCanvas->Draw(nullptr);
    EXPECT_TRUE(ShownAlerts().empty());
  }
  anim->SetGlobalSize(kScreenWidth, kScreenHeight);
  CDocWindow::Of(*mDoc).LogicalSizeChanged(*mDoc);
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 0, 0), 0);
}

TEST_F(CQvFrameViewTest, AFailedDrawingIsReportedOnceAndShowsAPlaceholderUntilSomethingChanges) {
  MakeDocument(kFrames);
  ClearShownAlerts();
  mListening.failOn = msg_KLFrameViewDrawn;
  mCanvas->Draw(nullptr);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  const std::vector<std::string>& texts = ShownAlerts()[0].texts;
  Str255 title;
  mDoc->GetWindowPtr()->GetDescriptor(title);
  const std::string expected = "There wasn't enough memory to draw the window " +
                               std::string(reinterpret_cast<const char*>(title + 1), title[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_NE(port, mCanvas->GetGWorldPtr()->GetMacGWorld()) << "the offscreen drawing was ended";

  // The updates that follow (the alert's own, a refresh) draw the placeholder and alert no more.
  mCanvas->Refresh();
  ASSERT_TRUE(Settle());
  mCanvas->Draw(nullptr);
  EXPECT_EQ(ShownAlerts().size(), 1u);
  const host::Image placeholder = CanvasImage();
  const RGB first = PixelAt(placeholder, 0, 0), second = PixelAt(placeholder, 1, 0);
  EXPECT_NE(first, second);
  for (int32_t v = 0; v < placeholder.height; ++v)
    for (int32_t h = 0; h < placeholder.width; ++h)
      ASSERT_EQ(PixelAt(placeholder, h, v), (h + v) % 2 == 0 ? first : second) << h << "," << v;

  // A change draws again.
  mListening.failOn = 0;
  ASSERT_TRUE(mCanvas->SetCurrentFrame(1));
  EXPECT_EQ(PixelsDifferingFromComposite(kFrames, 1, 0), 0);
  EXPECT_EQ(ShownAlerts().size(), 1u);
}

TEST_F(CQvFrameViewTest, ADroppedItemIsAcceptableOnlyWhenAnAttachmentSaysSo) {
  MakeDocument(kFrames);
  struct Accepting : LAttachment {
    Accepting() : LAttachment(msg_KLFrameViewItemAcceptable, true) {}
    void ExecuteSelf(MessageT, void* param) override {
      auto* info = static_cast<FrameViewDragInfo*>(param);
      seen = info->view;
      info->acceptable = info->item == 7;
    }
    CQvFrameView* seen = nullptr;
  } accepting;
  EXPECT_FALSE(mCanvas->ItemIsAcceptable(nullptr, 7)) << "nobody answers";
  mCanvas->AddAttachment(&accepting, nullptr, false);
  EXPECT_TRUE(mCanvas->ItemIsAcceptable(nullptr, 7));
  EXPECT_FALSE(mCanvas->ItemIsAcceptable(nullptr, 8));
  EXPECT_EQ(accepting.seen, mCanvas);
  mListening.heard.clear();
  mCanvas->DoDragReceive(nullptr);
  EXPECT_EQ(mListening.Count(msg_KLFrameViewDragReceive), 1u);
}

TEST_F(CQvFrameViewTest, AnOpenedGIFShowsAtOneToOneAndFourToOne) {
  const std::string path = std::string(KINO_TEST_DATA) + "/gif/muybridge.gif";
  FSSpec spec;
  ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
  ASSERT_TRUE(Settle());
  for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
  mApp->OpenDocument(&spec);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(LDocument::GetDocumentList().size(), 1u);
  auto* doc = dynamic_cast<CGIFDoc*>(LDocument::GetDocumentList().front());
  ASSERT_NE(doc, nullptr);
  mCanvas = doc->GetFrameViewPtr();
  EXPECT_EQ(mCanvas->GetMagnification(), CQvFrameView::kNormalMag);
  EXPECT_EQ(mCanvas->GetCurrentFrame(), 0u);
  SDimension32 image;
  mCanvas->GetImageSize(image);
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  SaveScreen("document_window_1to1");
  mCanvas->SetMagnification(6, true);
  ASSERT_TRUE(Settle());
  SaveScreen("document_window_4to1");
}

}  // namespace

// Frames taken out from under the canvas (a delete of the last frame, the undo of an insertion) leave
// it drawing the new last frame, never an alert.
TEST_F(CQvFrameViewTest, ACurrentFrameTakenOutLeavesTheLastOneShown) {
  MakeDocument(kFrames);
  QvAnimation* anim = mDoc->GetAnimPtr();
  const u32 last = anim->GetCount() - 1;
  ASSERT_GT(last, 0u);
  ASSERT_TRUE(mCanvas->SetCurrentFrame(last));
  delete anim->Cut(last);
  ClearShownAlerts();
  mCanvas->Refresh();
  mCanvas->Draw(nullptr);
  EXPECT_TRUE(ShownAlerts().empty());
  EXPECT_EQ(mCanvas->GetCurrentFrame(), last - 1);
}
