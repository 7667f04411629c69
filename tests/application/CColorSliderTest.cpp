// The colour sliders and the swatch of the test layout: the thumb's mapping at the ends, dragging,
// the arrows' steps and their repeat on the virtual clock, what is broadcast, colours heard from
// other sliders, disabled drawing, and frames of any width.

#include <gtest/gtest.h>

#include "ControlsTestSupport.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CSwatch.h"
#include "platform/toolbox/MacTicks.h"
#include "support/Screenshot.h"

namespace {

// Reads the broadcast's parameter as a QvRGBColor and writes "message:red,green,blue", so a red
// slider moved to 255 over green 0 and blue 0 logs "6000:255,0,0".
std::string Colour(MessageT message, void* param) {
  const auto* c = static_cast<const QvRGBColor*>(param);
  return std::to_string(message) + ":" + std::to_string(c->red) + "," + std::to_string(c->green) + "," +
         std::to_string(c->blue);
}

// Colours are packed 0xRRGGBB, the form PixelAt answers in; the grey is the fill the enabled
// arrows and thumb are checked against.
constexpr UInt32 kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0x7F7F7F;

class CColorSliderTest : public ControlsTestBase {
 protected:
  void SetUp() override {
    ControlsTestBase::SetUp();
    mRed = Pane<CColorSlider>(2);
    mGreen = Pane<CColorSlider>(3);
    mSwatch = Pane<CSwatch>(4);
    // Both sliders report to one log. In the tests below, the red slider's broadcasts arrive as
    // message 6000 and the green slider's as 6001.
    mRed->AddListener(&mLog);
    mGreen->AddListener(&mLog);
  }
  // A point of the slider (offsets from its frame's top-left) in global coordinates.
  Point At(CColorSlider* slider, SInt16 dh, SInt16 dv) { return GlobalPoint(slider, dh, dv); }
  // Gives the thumb's place for the current value as an offset from the frame's left edge, so a
  // press can be aimed at the thumb wherever the slider sits.
  SInt16 ThumbOffset(CColorSlider* slider) {
    Rect frame;
    slider->CalcLocalFrameRect(frame);
    return SInt16(slider->ThumbPosFromValue(u32(slider->GetValue())) - frame.left);
  }

  CColorSlider* mRed = nullptr;
  CColorSlider* mGreen = nullptr;
  CSwatch* mSwatch = nullptr;
  MessageLog mLog{Colour};
};

TEST_F(CColorSliderTest, TheThumbMapsTheEndsAndDraggingItFullyLeftAndRightGivesZeroAndFull) {
  Rect box = mRed->ColorBoxRect();
  const struct {
    u32 value;
    SInt16 position;
  } ends[] = {{0, 1}, {1, 1}, {2, 2}, {254, 128}, {255, 129}};
  for (const auto& e : ends) {
    EXPECT_EQ(mRed->ThumbPosFromValue(e.value), box.left + e.position) << e.value;
  }
  EXPECT_EQ(mRed->ValueFromThumbPos(SInt16(box.left + 1)), 0);
  EXPECT_EQ(mRed->ValueFromThumbPos(SInt16(box.left + 128)), 254);
  EXPECT_EQ(mRed->ValueFromThumbPos(SInt16(box.left + 129)), 255);

  const QvRGBColor first = {100, 20, 30};
  mRed->SetColor(&first);
  // Drops whatever SetColor broadcast, so the log afterwards holds only what the drags send.
  mLog.Take();
  // Let go once the slider has been following the press for a few ticks.
  UInt32 start = TickCount();
  // PressUntil holds the press until this returns true, three ticks after start. Meanwhile the
  // mouse goes to the point the last argument gives.
  const std::function<bool()> held = [&] { return TickCount() - start >= 3; };
  const Point thumb = At(mRed, ThumbOffset(mRed), 15);
  // Point takes v before h. Moving 400 pixels left leaves the box entirely, so the value pins at
  // 0.
  PressUntil(thumb, held, [&] { return Point{thumb.v, SInt16(thumb.h - 400)}; });
  EXPECT_EQ(mRed->GetValue(), 0);
  const Point left = At(mRed, ThumbOffset(mRed), 15);
  start = TickCount();
  // Moving 30 pixels below and 400 to the right: only the horizontal distance counts, and the
  // value pins at 255.
  PressUntil(left, held, [&] { return Point{SInt16(left.v + 30), SInt16(left.h + 400)}; });
  EXPECT_EQ(mRed->GetValue(), 255);
  const std::vector<std::string> heard = mLog.Take();
  ASSERT_FALSE(heard.empty());
  // Only red moves; green 20 and blue 30 are kept from the SetColor above.
  EXPECT_EQ(heard.front(), "6000:0,20,30");
  EXPECT_EQ(heard.back(), "6000:255,20,30");
  QvRGBColor now;
  mRed->GetColor(&now);
  EXPECT_EQ(now.red, 255);
  EXPECT_EQ(now.green, 20);
  SaveScreenshot("colour_sliders", PaneImage(mRed));
}

TEST_F(CColorSliderTest, ArrowsStepByOneAndStopAtTheEndsSilently) {
  QvRGBColor c = {254, 0, 0};
  mRed->SetColor(&c);
  mLog.Take();
  // Offsets 158 and 17 at height 6 land on the right and left arrows of a slider of the layout's
  // width.
  const Point right = At(mRed, 158, 6), left = At(mRed, 17, 6);
  Click(right);
  Pump();
  EXPECT_EQ(mRed->GetValue(), 255);
  EXPECT_EQ(mLog.Take(), std::vector<std::string>{"6000:255,0,0"});
  // At 255 another right-arrow click changes nothing and sends nothing.
  Click(right);
  Pump();
  EXPECT_EQ(mRed->GetValue(), 255);
  EXPECT_TRUE(mLog.Take().empty());

  c = {0, 0, 0};
  mRed->SetColor(&c);
  Click(left);
  Pump();
  EXPECT_EQ(mRed->GetValue(), 0);
  EXPECT_TRUE(mLog.Take().empty());
  // Neither the same colour nor the same value is broadcast.
  mRed->SetColor(&c);
  mRed->SetValue(0);
  EXPECT_TRUE(mLog.Take().empty());
}

TEST_F(CColorSliderTest, AHeldArrowStepsAtThePressAfterFortyTicksAndThenEveryEight) {
  QvRGBColor c = {0, 100, 0};
  mGreen->SetColor(&c);
  mLog.Take();
  std::vector<UInt32> stepTicks;
  // Records only the tick of each broadcast from green. The empty string it returns is ignored.
  MessageLog clock{[&](MessageT, void*) {
    stepTicks.push_back(TickCount());
    return std::string();
  }};
  mGreen->AddListener(&clock);
  const Point arrow = At(mGreen, 158, 6);
  UInt32 pressed = 0;
  PressUntil(
      arrow,
      [&] {
        // The first step's tick starts the count. Holding 60 ticks past it catches the steps at 0,
        // 40, 48 and 56 and ends before 64.
        if (stepTicks.empty()) return false;
        if (pressed == 0) pressed = stepTicks.front();
        return TickCount() - pressed >= 60;
      },
      [&] { return arrow; });
  ASSERT_GE(stepTicks.size(), 2u);
  std::vector<UInt32> after;
  for (UInt32 t : stepTicks) after.push_back(t - stepTicks.front());
  EXPECT_EQ(after, (std::vector<UInt32>{0, 40, 48, 56}));
  // Four steps of one each, counted from 100.
  EXPECT_EQ(mGreen->GetValue(), 104);
  EXPECT_EQ(mLog.Take().back(), "6001:0,104,0");
}

TEST_F(CColorSliderTest, AComponentHeardFromAnotherSliderIsTakenQuietlyAndRedrawn) {
  const QvRGBColor other = {10, 200, 30};
  // The same message reaches all three panes. The green slider takes 200 as its value, while the
  // red slider and the swatch only take the colour. None of them broadcasts.
  mGreen->ListenToMessage(msg_GreenChanged, const_cast<QvRGBColor*>(&other));
  mRed->ListenToMessage(msg_GreenChanged, const_cast<QvRGBColor*>(&other));
  mSwatch->ListenToMessage(msg_GreenChanged, const_cast<QvRGBColor*>(&other));
  EXPECT_TRUE(mLog.Take().empty());
  EXPECT_EQ(mGreen->GetValue(), 200);
  EXPECT_EQ(mRed->GetValue(), 0);
  QvRGBColor red, swatch;
  mRed->GetColor(&red);
  mSwatch->GetColor(&swatch);
  EXPECT_EQ(red.green, 200);
  EXPECT_EQ(red.red, 0);
  EXPECT_EQ(swatch.green, 200);
  EXPECT_EQ(swatch.blue, 0);
  // The red ramp now runs over green 200: its left end is (0, 200, 0), its right end (255, 200, 0).
  const host::Image image = PaneImage(mRed);
  EXPECT_EQ(PixelAt(image, 24, 6), 0x00C800u);
  EXPECT_EQ(PixelAt(image, 24 + 128, 6), 0xFFC800u);
  // And the swatch shows its colour inside a black frame.
  const host::Image shown = PaneImage(mSwatch);
  EXPECT_EQ(PixelAt(shown, 0, 0), kBlack);
  EXPECT_EQ(PixelAt(shown, 20, 20), 0x00C800u);
  // At (2,2) the pixel is white, between the black frame and the colour.
  EXPECT_EQ(PixelAt(shown, 2, 2), kWhite);
}

TEST_F(CColorSliderTest, DisabledSlidersShowLabelAndFramesOnlyAndADisabledSwatchOnlyItsFrame) {
  const QvRGBColor c = {200, 100, 50};
  mRed->SetColor(&c);
  mSwatch->SetColor(&c);
  const host::Image enabled = PaneImage(mRed);
  mRed->Disable();
  mSwatch->Disable();
  const host::Image disabled = PaneImage(mRed);
  const host::Image swatch = PaneImage(mSwatch);
  SaveScreenshot("colour_slider_disabled", disabled);

  // Disabled, the ramp, the fills and the thumb leave the slider's background.
  const UInt32 background = PixelAt(disabled, 5, 17);
  struct Probe {
    const char* what;
    SInt16 h, v;
    UInt32 enabledColour, disabledColour;
  };
  // Red 200 puts the thumb 101 past the box's left edge at 23, following the mapping checked in
  // the first test.
  const SInt16 thumb = SInt16(23 + 100 + 1);
  const Probe probes[] = {
      {"box frame", 23, 6, kBlack, kBlack},
      {"ramp", 24 + 50, 6, 0x646432, background},
      {"left arrow's point", 15, 6, kBlack, kBlack},
      {"left arrow's fill", 19, 6, kGrey, background},
      {"thumb's apex", thumb, 13, kBlack, background},
      {"thumb's fill", thumb, 16, kGrey, background},
  };
  EXPECT_NE(background, kBlack);
  for (const Probe& p : probes) {
    EXPECT_EQ(PixelAt(enabled, p.h, p.v), p.enabledColour) << p.what;
    EXPECT_EQ(PixelAt(disabled, p.h, p.v), p.disabledColour) << p.what;
  }
  // The label is drawn either way.
  bool labelInk = false;
  // Any pixel in this corner that differs from the background at (0,18) counts as label ink.
  for (SInt16 v = 0; v < 12; ++v) {
    for (SInt16 h = 1; h < 11; ++h) labelInk |= PixelAt(disabled, h, v) != PixelAt(disabled, 0, 18);
  }
  EXPECT_TRUE(labelInk);
  EXPECT_EQ(PixelAt(swatch, 0, 0), kBlack);
  EXPECT_EQ(PixelAt(swatch, 20, 20), kWhite);
}

TEST_F(CColorSliderTest, FramesOfAnyWidthDrawTrackAndMapWithoutFault) {
  // The widths run from an empty frame, through frames narrower than the box or the left arrow, up
  // to frames wider than the layout's. A width of 0 also gets height 0.
  for (SInt16 width : {0, 1, 10, 23, 100, 154, 161, 162, 400}) {
    SCOPED_TRACE(width);
    SPaneInfo info;
    info.width = width;
    info.height = width == 0 ? 0 : 19;
    info.left = 20;
    info.top = 320;
    info.userCon = 2;
    info.superView = mWindow;
    auto* slider = new CColorSlider(info, 0, 0);
    const QvRGBColor c = {1, 2, 3};
    slider->SetColor(&c);
    slider->SetValue(255);
    Rect box = slider->ColorBoxRect();
    // At every width, 255 must map back to itself and the box's second column to 0.
    EXPECT_EQ(slider->ValueFromThumbPos(slider->ThumbPosFromValue(255)), 255);
    EXPECT_EQ(slider->ValueFromThumbPos(SInt16(box.left + 1)), 0);
    // The right click changes nothing, since SetValue has just set 255. Only the left click can
    // lower the value, to 254.
    ClickPane(slider, 158, 6);
    ClickPane(slider, 17, 6);
    // Only the arrows inside the frame take clicks.
    EXPECT_EQ(slider->GetValue(), width > 17 ? 254 : 255);
    delete slider;
  }
}

}  // namespace
