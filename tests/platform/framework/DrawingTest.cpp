// Offscreen drawing worlds, the erase attachment and the drawing-state savers.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ViewsTestSupport.h"
#include "platform/framework/LEraseAttachment.h"
#include "platform/framework/LGWorld.h"
#include "platform/framework/UDrawingState.h"

namespace {

// Reads a 32-bit pixel: rows are rowBytes apart from the bounds' top, and bytes 1 to 3 are red,
// green and blue. For example, with bounds top 100 and left 50, the point (50,100) is the first
// pixel.
UInt32 OffscreenPixel(const LGWorld& world, SInt16 h, SInt16 v) {
  PixMapHandle pm = GetGWorldPixMap(world.GetMacGWorld());
  const Rect& b = (**pm).bounds;
  const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + SInt64(v - b.top) * GetPixRowBytes(pm) +
                   SInt64(h - b.left) * 4;
  return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
}

// A pane whose drawing goes into an offscreen through the focus it had before the offscreen
// became current, as the canvas's attachments do.
class OffscreenPane : public LPane {
 public:
  OffscreenPane(const SPaneInfo& info, LGWorld& world) : LPane(info), mWorld(world) {}

 protected:
  // BeginDrawing makes the offscreen current. After EndDrawing, the image is copied into the
  // pane's frame in the window port.
  void DrawSelf() override {
    mWorld.BeginDrawing();
    FocusDraw();  // the pane is focused already: the offscreen stays the port
    const RGBColor red = ColorOf(0xFF0000);
    RGBForeColor(&red);
    // A 4 by 4 square at the offscreen origin, so pixel (1,1) turns red and (5,5) stays white.
    const Rect r{0, 0, 4, 4};
    PaintRect(&r);
    mWorld.EndDrawing();
    Rect frame;
    CalcLocalFrameRect(frame);
    mWorld.CopyImage(GetMacPort(), frame);
  }

 private:
  LGWorld& mWorld;
};

TEST_F(ViewsTest, AnOffscreenIsWhiteDrawnIntoAndCopiedWhileThePaneKeepsItsFocus) {
  auto* window =
      new LWindow(mApp, Rect{60, 20, 260, 320}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
  LGWorld world(Rect{0, 0, 8, 8});
  EXPECT_EQ(OffscreenPixel(world, 7, 7), 0xFFFFFFu);
  // An 8 by 8 pane at h 20, v 30, so in the window (21,31) shows the copied red and (26,36) shows
  // the copied white.
  auto* pane = new OffscreenPane(SPaneInfo{1, 8, 8, true, true, {}, 20, 30, 0, window}, world);
  Pump();
  GrafPtr before;
  GetPort(&before);
  pane->Draw(nullptr);
  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, window->GetMacWindow());  // EndDrawing went back to the window's port
  EXPECT_EQ(OffscreenPixel(world, 1, 1), 0xFF0000u);
  EXPECT_EQ(OffscreenPixel(world, 5, 5), 0xFFFFFFu);
  EXPECT_EQ(Pixel(window, 21, 31), 0xFF0000u);
  EXPECT_EQ(Pixel(window, 26, 36), 0xFFFFFFu);
  delete window;
}

TEST_F(ViewsTest, AnOffscreenRebasedKeepsItsPixelsOnlyAtTheSameSize) {
  LGWorld world(Rect{0, 0, 10, 10});
  world.BeginDrawing();
  const RGBColor blue = ColorOf(0x0000FF);
  RGBForeColor(&blue);
  const Rect corner{0, 0, 2, 2};
  PaintRect(&corner);
  world.EndDrawing();

  // The size is still 10 by 10, so the pixels are kept; the painted corner is now found at
  // (50,100).
  world.SetBounds(Rect{100, 50, 110, 60});
  EXPECT_EQ(OffscreenPixel(world, 50, 100), 0x0000FFu);
  world.BeginDrawing();
  const Rect moved{100, 52, 102, 54};  // drawing uses the new coordinates
  PaintRect(&moved);
  world.EndDrawing();
  EXPECT_EQ(OffscreenPixel(world, 52, 100), 0x0000FFu);

  // Top 0, bottom 20 and right 5 make a 5-wide, 20-tall world. The size differs, so the pixels
  // start white again.
  world.SetBounds(Rect{0, 0, 20, 5});
  Rect bounds;
  world.GetBounds(bounds);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(OffscreenPixel(world, 0, 0), 0xFFFFFFu);

  // An inverted rectangle throws, both when constructing and when re-basing.
  EXPECT_THROW(LGWorld(Rect{10, 10, 0, 0}), ExceptionCode);
  EXPECT_THROW(world.SetBounds(Rect{10, 10, 0, 0}), ExceptionCode);
  world.GetBounds(bounds);
  EXPECT_EQ(bounds.right, 5);  // a failed re-base leaves the offscreen as it was
}

TEST_F(ViewsTest, TheEraseAttachmentClearsThePaneBeforeItDraws) {
  auto* window =
      new LWindow(mApp, Rect{60, 20, 260, 320}, nullptr, LWindow::windAttr_Regular | LWindow::windAttr_ShowNew);
  // A 20 by 20 pane at (10,10) that draws nothing itself.
  auto* plain = new LPane(SPaneInfo{1, 20, 20, true, true, {}, 10, 10, 0, window});
  Pump();
  // Something left in the pane's place.
  SetPort(window->GetMacWindow());
  const RGBColor black = ColorOf(0);
  RGBForeColor(&black);
  const Rect r{10, 10, 30, 30};
  // Covers the pane's whole frame with black in the window port.
  PaintRect(&r);
  plain->Draw(nullptr);
  EXPECT_EQ(Pixel(window, 15, 15), 0u);  // a pane that draws nothing leaves it

  // The attachment erases the pane's frame to the window body colour before the pane draws.
  plain->AddAttachment(new LEraseAttachment);
  plain->Draw(nullptr);
  EXPECT_EQ(Pixel(window, 15, 15), kWindowBody);
  EXPECT_EQ(Pixel(window, 9, 9), kWindowBody);
  delete window;
}

TEST_F(ViewsTest, StateSaversPutTheDrawingStateBackOnEveryExit) {
  GWorldPtr offscreen = nullptr;
  const Rect bounds{0, 0, 20, 20};
  ASSERT_EQ(NewGWorld(&offscreen, 32, &bounds, nullptr, nullptr, 0), noErr);
  SetGWorld(offscreen, nullptr);
  const RGBColor green = ColorOf(0x00FF00);
  RGBForeColor(&green);
  PenSize(3, 3);
  TextSize(18);
  const Rect clip{2, 2, 8, 8};
  ClipRect(&clip);

  // Each saver records the state when it is constructed and puts it back when the exception
  // unwinds it, even after Normalize has reset the pen and text and the clip has been narrowed.
  try {
    StColorPenState pen;
    StTextState text;
    StClipRgnState clipState(Rect{0, 0, 4, 4});
    StColorPenState::Normalize();
    StTextState::Normalize();
    clipState.ClipToIntersection(Rect{3, 3, 20, 20});
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }

  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.green, 0xFFFF);
  EXPECT_EQ(fore.red, 0);
  PenState penState;
  GetPenState(&penState);
  EXPECT_EQ(penState.pnSize.h, 3);
  EXPECT_EQ(offscreen->txSize, 18);
  RgnHandle now = NewRgn();
  GetClip(now);
  Rect nowBounds;
  GetRegionBounds(now, &nowBounds);
  EXPECT_TRUE(EqualRect(&nowBounds, &clip));
  DisposeRgn(now);

  {
    // Narrowing intersects with the saved clip.
    StClipRgnState narrowed;
    // The saved clip (2,2,8,8) intersected with (0,0,5,5) gives bounds from 2 to 5.
    narrowed.ClipToIntersection(Rect{0, 0, 5, 5});
    RgnHandle inner = NewRgn();
    GetClip(inner);
    Rect innerBounds;
    GetRegionBounds(inner, &innerBounds);
    EXPECT_EQ(innerBounds.right, 5);
    EXPECT_EQ(innerBounds.left, 2);
    DisposeRgn(inner);
  }
  GWorldPtr other = nullptr;
  ASSERT_EQ(NewGWorld(&other, 32, &bounds, nullptr, nullptr, 0), noErr);
  {
    // Makes `other` current for the block; on exit the previous port, the offscreen, is current
    // again.
    StGrafPortSaver saver(other);
    GrafPtr inside;
    GetPort(&inside);
    EXPECT_EQ(inside, other);
  }
  GrafPtr restored;
  GetPort(&restored);
  EXPECT_EQ(restored, offscreen);
  DisposeGWorld(other);
  DisposeGWorld(offscreen);
}

}  // namespace
