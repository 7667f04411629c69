// The frame option dialogs answered as the user answers them: what each shows for its arguments,
// which answers OK accepts, which it refuses with a beep or an alert while the dialog stays, and
// that Cancel writes nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

using Step = DialogAnswers::Step;

// Runs each dialog against the scripted steps of DialogAnswers. The using-declaration makes the
// tests' unqualified Click calls resolve to DialogAnswers.
class FrameDialogsTest : public AppDialogTest, public DialogAnswers {
 protected:
  using DialogAnswers::Click;
};

// Alert texts are compared whole, so these must match the dialogs' text character for character.
const char* const kOutOfRange = "The values you have entered are out of range.";
const char* const kColourCount = "The number of colors must be atleast 2 and no more than 256.";

TEST_F(FrameDialogsTest, LoopingTakesNoLoopForeverOrACountUpTo32767) {
  // setting and count start the dialog, steps run in order while it is open, and the remaining
  // fields are what must hold once it closes.
  struct Case {
    const char* what;
    QvLoopSetting setting;
    std::vector<Step> steps;
    bool confirmed;
    QvLoopSetting settingAfter;
    u16 countAfter;
    u64 beeps;
  };
  // The cases use these panes: 3 no loop, 4 forever, 5 a count and 6 the count field. In the first
  // case 0 and 32768 each beep and keep the dialog open, and then 32767 closes it, so there are
  // two beeps in all. A count that is never accepted still reads 7.
  const Case cases[] = {
      {"0 and 32768 beep, 32767 is taken",
       kQvLoopCount,
       {[&] { SetText(6, "0"), Return(); }, [&] { SetText(6, "32768"), Return(); },
        [&] { SetText(6, "32767"), Return(); }},
       true,
       kQvLoopCount,
       32767,
       2},
      {"an empty count beeps",
       kQvLoopCount,
       {[&] { SetText(6, ""), Return(); }, [&] { Escape(); }},
       false,
       kQvLoopCount,
       7,
       1},
      {"forever", kQvLoopCount, {[&] { Click(4); }, [&] { Return(); }}, true, kQvLoopForever, 7, 0},
      {"no loop from forever", kQvLoopForever, {[&] { Click(3); }, [&] { Return(); }}, true, kQvLoopOnce, 7, 0},
      {"a count chosen after no loop",
       kQvLoopOnce,
       {[&] { Click(5); }, [&] { SetText(6, "12"), Return(); }},
       true,
       kQvLoopCount,
       12,
       0},
      {"Escape writes nothing",
       kQvLoopOnce,
       {[&] { Click(5); }, [&] { SetText(6, "3"), Escape(); }},
       false,
       kQvLoopOnce,
       7,
       0},
  };
  for (const Case& c : cases) {
    QvLoopSetting setting = c.setting;
    u16 count = 7;
    // The steps are queued before the call that shows the dialog.
    Answer(c.steps);
    EXPECT_EQ(QvKLLoopingDialog(setting, count), c.confirmed) << c.what;
    EXPECT_EQ(setting, c.settingAfter) << c.what;
    EXPECT_EQ(count, c.countAfter) << c.what;
    EXPECT_EQ(Beeps(), c.beeps) << c.what;
    ExpectClosed(c.what);
  }
}

TEST_F(FrameDialogsTest, TheLoopCountFieldFollowsItsButton) {
  struct Seen {
    bool counted, enabled, target;
    std::string text;
  };
  std::vector<Seen> seen;
  // Each look records, at that point in the script, whether button 5 is on and whether field 6 is
  // enabled, whether it is the typing target, and what it reads.
  const auto look = [&] { seen.push_back({On(5), Enabled(6), IsTarget(6), Text(6)}); };
  QvLoopSetting setting = kQvLoopForever;
  u16 count = 9;
  Answer({look, [&] { Click(5); }, look, [&] { Click(3); }, look, [&] { Escape(); }});
  EXPECT_FALSE(QvKLLoopingDialog(setting, count));
  ASSERT_EQ(seen.size(), 3u);
  // Forever leaves the count field off, yet the field still shows the count passed in, 9.
  EXPECT_FALSE(seen[0].counted || seen[0].enabled || seen[0].target);
  EXPECT_EQ(seen[0].text, "9");
  EXPECT_TRUE(seen[1].counted && seen[1].enabled && seen[1].target);
  // Going back to no loop turns the field off again.
  EXPECT_FALSE(seen[2].counted || seen[2].enabled || seen[2].target);

  seen.clear();
  setting = kQvLoopCount;
  // Opened on a count, the field is live from the start.
  Answer({look, [&] { Shoot("dialog_looping"); }, [&] { Escape(); }});
  EXPECT_FALSE(QvKLLoopingDialog(setting, count));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].counted && seen[0].enabled && seen[0].target);
}

TEST_F(FrameDialogsTest, DisposalShowsAndReturnsTheMethodAndUserInput) {
  // shown is the radio pane expected to be on: 8 to 11 for none, leave, background and previous.
  // Pane 12 is the user-input check box.
  struct Case {
    QvGIFDisposal disposal;
    u8 userInput;
    PaneIDT shown;
  };
  // Values past 3 come from files unchecked; they show as the last method.
  for (const Case& c :
       {Case{kGIFDisposalNone, 0, 8}, Case{kGIFDisposalLeave, 1, 9}, Case{kGIFDisposalBackground, 0, 10},
        Case{kGIFDisposalPrevious, 1, 11}, Case{QvGIFDisposal(7), 0, 11}}) {
    QvGIFDisposal disposal = c.disposal;
    u8 userInput = c.userInput;
    std::vector<bool> on;
    bool box = false;
    Answer({[&] {
              for (PaneIDT id = 8; id <= 11; ++id) on.push_back(On(id));
              box = On(12);
            },
            [&] { Escape(); }});
    // Escape returns false and leaves the disposal as it was after the panes have been read.
    EXPECT_FALSE(QvKLDisposalDialog(disposal, userInput));
    EXPECT_EQ(disposal, c.disposal);
    for (PaneIDT id = 8; id <= 11; ++id) EXPECT_EQ(on[id - 8], id == c.shown) << "pane " << id;
    EXPECT_EQ(box, c.userInput != 0);
  }
  QvGIFDisposal disposal = kGIFDisposalNone;
  u8 userInput = 1;
  // Background is chosen and the check box is clicked once, so Return writes background and turns
  // userInput from 1 to 0.
  Answer({[&] { Click(10); }, [&] { Click(12); }, [&] { Shoot("dialog_disposal"); }, [&] { Return(); }});
  EXPECT_TRUE(QvKLDisposalDialog(disposal, userInput));
  EXPECT_EQ(disposal, kGIFDisposalBackground);
  EXPECT_EQ(userInput, 0);
}

TEST_F(FrameDialogsTest, DelayTakesNoneOrHundredthsUpTo32767) {
  struct Case {
    const char* what;
    u16 delay;
    std::vector<Step> steps;
    bool confirmed;
    u16 after;
    u64 beeps;
  };
  // Pane 4 is no delay, 5 a delay and 6 its field. Once button 5 is on, 0 is a valid delay; 32768,
  // one past the limit, beeps and keeps the dialog open.
  const Case cases[] = {
      {"0 typed after the delay button is a delay of 0",
       0,
       {[&] { Click(5); }, [&] { SetText(6, "0"), Return(); }},
       true,
       0,
       0},
      {"32768 beeps, 32767 is taken",
       10,
       {[&] { SetText(6, "32768"), Return(); }, [&] { SetText(6, "32767"), Return(); }},
       true,
       32767,
       1},
      {"no delay", 25, {[&] { Click(4); }, [&] { Return(); }}, true, 0, 0},
      {"an empty field beeps", 25, {[&] { SetText(6, ""), Return(); }, [&] { Escape(); }}, false, 25, 1},
  };
  for (const Case& c : cases) {
    u16 delay = c.delay;
    Answer(c.steps);
    EXPECT_EQ(QvKLDelayDialog(delay), c.confirmed) << c.what;
    EXPECT_EQ(delay, c.after) << c.what;
    EXPECT_EQ(Beeps(), c.beeps) << c.what;
    ExpectClosed(c.what);
  }
  // The field is shown, enabled and the target only with a delay.
  for (const u16 preset : {u16(0), u16(40)}) {
    u16 delay = preset;
    bool noDelay = false, delayed = false, enabled = false, target = false;
    std::string text;
    Answer({[&] { noDelay = On(4), delayed = On(5), enabled = Enabled(6), target = IsTarget(6), text = Text(6); },
            [&] {
              if (preset != 0) Shoot("dialog_delay");
            },
            [&] { Escape(); }});
    EXPECT_FALSE(QvKLDelayDialog(delay));
    EXPECT_EQ(delayed, preset != 0);
    EXPECT_EQ(enabled, preset != 0);
    EXPECT_EQ(target, preset != 0);
    EXPECT_EQ(noDelay, preset == 0);
    // The field shows the delay passed in, even 0 while it is disabled.
    EXPECT_EQ(text, std::to_string(preset));
  }
}

TEST_F(FrameDialogsTest, TransferSpeedTakesAnyRateThatFits32Bits) {
  u32 rate = 14400;
  std::string shown;
  bool target = false;
  // 4294967296 is 2 to the 32nd, one past the largest u32, so it beeps and the dialog stays open;
  // 28800 then closes it.
  Answer({[&] { shown = Text(3), target = IsTarget(3); }, [&] { Shoot("dialog_transfer_speed"); },
          [&] { SetText(3, "4294967296"), Return(); }, [&] { SetText(3, "28800"), Return(); }});
  EXPECT_TRUE(QvTransferSpeedDialog(rate));
  EXPECT_EQ(shown, "14400");
  EXPECT_TRUE(target);
  EXPECT_EQ(rate, 28800u);
  EXPECT_EQ(Beeps(), 1u) << "a rate past 32 bits is refused, not cut";

  // Escape after typing leaves the earlier rate of 28800.
  Answer({[&] { SetText(3, "0"), Escape(); }});
  EXPECT_FALSE(QvTransferSpeedDialog(rate));
  EXPECT_EQ(rate, 28800u);
}

TEST_F(FrameDialogsTest, InterlacingFollowsItsCheckBox) {
  for (const u8 preset : {u8(0), u8(1)}) {
    u8 interlace = preset;
    bool shown = false;
    // Check box 3 starts at the preset, a click flips it, and Return writes the flipped value, so
    // 0 becomes 1 and 1 becomes 0.
    Answer({[&] { shown = On(3); },
            [&] {
              if (preset) Shoot("dialog_interlacing");
            },
            [&] { Click(3); }, [&] { Return(); }});
    EXPECT_TRUE(QvKLInterlacingDialog(interlace));
    EXPECT_EQ(shown, preset != 0);
    EXPECT_EQ(interlace, preset ? 0 : 1);
  }
  u8 interlace = 1;
  // Escape after a click leaves the byte as it was.
  Answer({[&] { Click(3); }, [&] { Escape(); }});
  EXPECT_FALSE(QvKLInterlacingDialog(interlace));
  EXPECT_EQ(interlace, 1);
}

TEST_F(FrameDialogsTest, CropTakesOnlyARectangleInsideTheFrame) {
  struct Case {
    const char* what;
    const char *top, *left, *bottom, *right;
    bool accepted;
  };
  // A frame of 100 x 80.
  const Case cases[] = {
      {"a part of the frame", "10", "20", "50", "90", true},
      {"the whole frame", "0", "0", "80", "100", true},
      {"right equal to left", "10", "20", "50", "20", false},
      {"bottom above top", "50", "20", "10", "90", false},
      {"as large as the frame but shifted beside it", "0", "50", "80", "150", false},
      {"one row too low", "1", "0", "81", "100", false},
      {"past 16 bits", "0", "65536", "80", "65636", false},
  };
  for (const Case& c : cases) {
    // The braces list left first: a refused case must leave left at 1, and the rectangle below
    // shows 5 in the left field.
    QvIntRect32 rect{1, 2, 3, 4};
    AnswerFields({{3, c.top}, {4, c.left}, {5, c.bottom}, {6, c.right}}, c.accepted);
    EXPECT_EQ(QvCropDialog(rect, 100, 80), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(rect.top, std::stoi(c.top)) << c.what;
      EXPECT_EQ(rect.left, std::stoi(c.left)) << c.what;
      EXPECT_EQ(rect.bottom, std::stoi(c.bottom)) << c.what;
      EXPECT_EQ(rect.right, std::stoi(c.right)) << c.what;
      EXPECT_TRUE(Alerts().empty()) << c.what;
    } else {
      EXPECT_EQ(rect.left, 1) << c.what;
      // Each refusal raises the single out-of-range alert and leaves the rectangle untouched.
      EXPECT_EQ(Alerts(), std::vector<std::string>{kOutOfRange}) << c.what;
    }
    ExpectClosed(c.what);
  }
  // The fields show top, left, bottom, right of the rectangle, the first one selected for typing.
  QvIntRect32 rect{5, 6, 70, 90};
  std::vector<std::string> shown;
  bool target = false;
  Answer({[&] {
            for (PaneIDT id = 3; id <= 6; ++id) shown.push_back(Text(id));
            target = IsTarget(3);
          },
          [&] { Shoot("dialog_crop"); }, [&] { Escape(); }});
  EXPECT_FALSE(QvCropDialog(rect, 100, 80));
  EXPECT_EQ(shown, (std::vector<std::string>{"6", "5", "70", "90"}));
  EXPECT_TRUE(target);
}

TEST_F(FrameDialogsTest, ResizeTakesOneToTheMaximum) {
  struct Case {
    const char* what;
    const char *width, *height;
    std::string alert;  // empty: accepted
  };
  // Fields 3 and 4 take the width and height, from 1 up to the maximum passed in, here 200 by 150.
  // A 0 in either gives the out-of-range alert, while a size over the maximum gives its own alert
  // naming the limits.
  const Case cases[] = {
      {"the maximum", "200", "150", ""},
      {"one pixel", "1", "1", ""},
      {"0 x 0 makes no frame", "0", "0", kOutOfRange},
      {"a width of 0", "0", "10", kOutOfRange},
      {"too wide", "201", "10", "Width cannot be greater than 200 and height cannot be greater than 150"},
      {"too high", "10", "151", "Width cannot be greater than 200 and height cannot be greater than 150"},
  };
  for (const Case& c : cases) {
    u32 width = 40, height = 30;
    const bool accepted = c.alert.empty();
    AnswerFields({{3, c.width}, {4, c.height}}, accepted);
    EXPECT_EQ(QvResizeDialog(width, height, 200, 150), accepted) << c.what;
    // A refused size keeps the 40 by 30 the dialog was given.
    EXPECT_EQ(width, accepted ? u32(std::stoul(c.width)) : 40u) << c.what;
    EXPECT_EQ(height, accepted ? u32(std::stoul(c.height)) : 30u) << c.what;
    EXPECT_EQ(Alerts(), accepted ? std::vector<std::string>{} : std::vector<std::string>{c.alert}) << c.what;
    ExpectClosed(c.what);
  }
  u32 width = 40, height = 30;
  std::string shownWidth, shownHeight;
  Answer({[&] { shownWidth = Text(3), shownHeight = Text(4); }, [&] { Shoot("dialog_resize"); }, [&] { Escape(); }});
  EXPECT_FALSE(QvResizeDialog(width, height, 200, 150));
  EXPECT_EQ(shownWidth, "40");
  EXPECT_EQ(shownHeight, "30");
}

TEST_F(FrameDialogsTest, ReduceBitDepthTakesAListedCountOrAnotherOf2To256) {
  // What shows for a preset count.
  struct Shown {
    u16 colours;
    PaneIDT radio;
    std::string field;
  };
  // Radios 15 to 20 stand for 256, 128, 64, 32, 16 and other, with field 21 for other. A count not
  // in the list, such as 100, turns other on and fills the field; a listed count leaves the field
  // empty and disabled.
  for (const Shown& s : {Shown{256, 15, ""}, Shown{64, 17, ""}, Shown{16, 19, ""}, Shown{100, 20, "100"}}) {
    u16 colours = s.colours;
    std::vector<bool> on;
    std::string field;
    bool enabled = false, target = false;
    Answer({[&] {
              for (PaneIDT id = 15; id <= 20; ++id) on.push_back(On(id));
              field = Text(21), enabled = Enabled(21), target = IsTarget(21);
            },
            [&] {
              if (s.colours == 100) Shoot("dialog_reduce_colors");
            },
            [&] { Escape(); }});
    EXPECT_FALSE(QvReduceBitDepthDialog(colours));
    for (PaneIDT id = 15; id <= 20; ++id) EXPECT_EQ(on[id - 15], id == s.radio) << s.colours << " pane " << id;
    EXPECT_EQ(field, s.field) << s.colours;
    EXPECT_EQ(enabled, s.radio == 20) << s.colours;
    EXPECT_EQ(target, s.radio == 20) << s.colours;
    EXPECT_EQ(colours, s.colours);
  }
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool confirmed;
    u16 after;
    std::vector<std::string> alerts;
  };
  // Other takes 2 to 256, and each refusal raises the colour-count alert while the dialog stays
  // open. 65538 must be refused outright, because kept to 16 bits it would read as 2, which is in
  // range.
  const Case cases[] = {
      {"128", {[&] { Click(16); }, [&] { Return(); }}, true, 128, {}},
      {"other 1 and 257 are refused, 2 is taken",
       {[&] { Click(20); }, [&] { SetText(21, "1"), RefusedByAlert(); }, [&] { SetText(21, "257"), RefusedByAlert(); },
        [&] { SetText(21, "2"), Return(); }},
       true,
       2,
       {kColourCount, kColourCount}},
      {"65538 is refused, not cut to 2",
       {[&] { Click(20); }, [&] { SetText(21, "65538"), RefusedByAlert(); }, [&] { Escape(); }},
       false,
       256,
       {kColourCount}},
  };
  for (const Case& c : cases) {
    u16 colours = 256;
    Answer(c.steps);
    EXPECT_EQ(QvReduceBitDepthDialog(colours), c.confirmed) << c.what;
    EXPECT_EQ(colours, c.after) << c.what;
    EXPECT_EQ(Alerts(), c.alerts) << c.what;
    ExpectClosed(c.what);
  }
  // Leaving "other" disables its field again.
  u16 colours = 100;
  bool enabledAfter = true;
  Answer({[&] { Click(18); }, [&] { enabledAfter = Enabled(21); }, [&] { Return(); }});
  EXPECT_TRUE(QvReduceBitDepthDialog(colours));
  EXPECT_FALSE(enabledAfter);
  // Radio 18 stands for 32.
  EXPECT_EQ(colours, 32);
}

TEST_F(FrameDialogsTest, ForceToGlobalReducesOnlyWithItsCheckBox) {
  struct Case {
    const char* what;
    u8 reduce;
    std::vector<Step> steps;
    bool confirmed;
    u8 reduceAfter;
    u16 coloursAfter;
    std::vector<std::string> alerts;
  };
  // Check box 23 turns reduce on and off, and the colour choice is read only while it is on. With
  // it off, the count stays 256 even after radio 17, which stands for 64, is clicked.
  const Case cases[] = {
      {"off: the count is left as it was",
       1,
       {[&] { Click(17); }, [&] { Click(23); }, [&] { Return(); }},
       true,
       0,
       256,
       {}},
      {"on with 64", 0, {[&] { Click(23); }, [&] { Click(17); }, [&] { Return(); }}, true, 1, 64, {}},
      {"on with other 300, then 200",
       0,
       {[&] { Click(23); }, [&] { Click(20); }, [&] { SetText(21, "300"), RefusedByAlert(); },
        [&] { SetText(21, "200"), Return(); }},
       true,
       1,
       200,
       {kColourCount}},
      {"Cancel writes nothing", 0, {[&] { Click(23); }, [&] { Escape(); }}, false, 0, 256, {}},
  };
  for (const Case& c : cases) {
    u8 reduce = c.reduce;
    u16 colours = 256;
    Answer(c.steps);
    EXPECT_EQ(QvForceToGlobalDialog(reduce, colours), c.confirmed) << c.what;
    EXPECT_EQ(reduce, c.reduceAfter) << c.what;
    EXPECT_EQ(colours, c.coloursAfter) << c.what;
    EXPECT_EQ(Alerts(), c.alerts) << c.what;
    ExpectClosed(c.what);
  }
  // The colour choice is enabled with the check box, and its field only with "other" as well.
  struct Seen {
    bool group, radio, field;
  };
  std::vector<Seen> seen;
  // Pane 14 is the colour group, 16 a radio and 21 the other field. A count of 100 picks other, so
  // the field turns on together with the group once the box is checked.
  const auto look = [&] { seen.push_back({Enabled(14), Enabled(16), Enabled(21)}); };
  u8 reduce = 0;
  u16 colours = 100;
  Answer({look, [&] { Click(23); }, look, [&] { Shoot("dialog_force_to_global"); }, [&] { Click(23); }, look,
          [&] { Escape(); }});
  EXPECT_FALSE(QvForceToGlobalDialog(reduce, colours));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].group || seen[0].radio || seen[0].field);
  EXPECT_TRUE(seen[1].group && seen[1].radio && seen[1].field);
  EXPECT_FALSE(seen[2].group || seen[2].radio || seen[2].field);
}

TEST_F(FrameDialogsTest, RotateTakesAnAngleAbove0AndBelow360) {
  struct Case {
    const char* what;
    const char* text;
    bool clockwise;
    bool accepted;
    float angle;
  };
  // Field 10 takes the angle, and button 11 makes it clockwise, stored as 360 minus the typed
  // value, so 90 becomes 270. Only values above 0 and below 360 are taken. 0, 360, empty text and
  // trailing text each beep once and keep the dialog open, and the closing Escape leaves 45.
  const Case cases[] = {
      {"90 counter-clockwise", "90", false, true, 90},
      {"90 clockwise", "90", true, true, 270},
      {"a fraction", "12.5", false, true, 12.5f},
      {"12.5x", "12.5x", false, false, 45},
      {"0", "0", false, false, 45},
      {"360", "360", false, false, 45},
      {"empty", "", false, false, 45},
  };
  for (const Case& c : cases) {
    float angle = 45;
    std::string shown = "?";
    std::vector<Step> steps = {[&] { shown = Text(10); }};
    if (c.clockwise) steps.push_back([&] { Click(11); });
    steps.push_back([&] { SetText(10, c.text), Return(); });
    if (!c.accepted) steps.push_back([&] { Escape(); });
    Answer(steps);
    EXPECT_EQ(QvKLRotateDialog(angle), c.accepted) << c.what;
    EXPECT_FLOAT_EQ(angle, c.angle) << c.what;
    EXPECT_EQ(shown, "") << c.what << ": the field starts empty";
    EXPECT_EQ(Beeps(), c.accepted ? 0u : 1u) << c.what;
    ExpectClosed(c.what);
  }
  // A typed angle that is never confirmed is only shown.
  float angle = 45;
  Answer({[&] { SetText(10, "30"); }, [&] { Shoot("dialog_rotate"); }, [&] { Escape(); }});
  EXPECT_FALSE(QvKLRotateDialog(angle));
}

TEST_F(FrameDialogsTest, NumbersWithAFractionAreReadByTheirLength) {
  struct Case {
    std::string text;
    bool ok;
    float value;
  };
  // Empty text reads as 0 and succeeds, and a trailing point is allowed. A second point, a letter
  // or a sign fails. Digits beyond float precision are rounded, not refused.
  const Case cases[] = {
      {"", true, 0},        {"12", true, 12}, {"12.5", true, 12.5f},
      {".25", true, 0.25f}, {"7.", true, 7},  {"1.2.3", false, 0},
      {"1a", false, 0},     {"-1", false, 0}, {"0.1234567890123", true, 0.12345679f},
  };
  for (const Case& c : cases) {
    Str255 text;
    // Str255 keeps the length in its first byte, so the text is copied after it with no
    // terminator.
    text[0] = u8(c.text.size());
    c.text.copy(reinterpret_cast<char*>(text + 1), c.text.size());
    float value = -1;
    EXPECT_EQ(QvStrToFloat(text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
  }
  // A full 255-byte text: nothing is written past it.
  unsigned char full[257];
  full[0] = 255;
  for (int i = 1; i <= 255; ++i) full[i] = '1';
  // Sentinel just past the 255 counted bytes; it must still read 0xEE afterwards.
  full[256] = 0xEE;
  float value = 0;
  EXPECT_TRUE(QvStrToFloat(full, value));
  EXPECT_EQ(full[256], 0xEE);
  // Ones read as a value past 1e30 only if more than 30 digits were used.
  EXPECT_GT(value, 1e30f);

  // Both bounds are included: 5 and 9 pass for the range 5 to 9, while 4 and 10 fail.
  EXPECT_TRUE(QvRangeCheck8(5, 5, 9));
  EXPECT_TRUE(QvRangeCheck8(9, 5, 9));
  EXPECT_FALSE(QvRangeCheck8(4, 5, 9));
  EXPECT_FALSE(QvRangeCheck8(10, 5, 9));
}

TEST_F(FrameDialogsTest, AMissingDialogRaises27AndLeavesNothingBehind) {
  // With the fixture's resource file closed, every dialog call must throw QvErrorCode 27 and leave
  // no window in front.
  CloseResFile(mRes);
  mRes = 0;
  QvLoopSetting setting = kQvLoopOnce;
  u16 count = 0;
  QvGIFDisposal disposal = kGIFDisposalNone;
  u8 byte = 0;
  u32 a = 1, b = 1;
  QvIntRect32 rect{0, 0, 1, 1};
  float angle = 0;
  const std::vector<std::function<void()>> calls = {
      [&] { QvKLLoopingDialog(setting, count); },
      [&] { QvKLDisposalDialog(disposal, byte); },
      [&] { QvKLDelayDialog(count); },
      [&] { QvTransferSpeedDialog(a); },
      [&] { QvKLInterlacingDialog(byte); },
      [&] { QvCropDialog(rect, 1, 1); },
      [&] { QvResizeDialog(a, b, 1, 1); },
      [&] { QvReduceBitDepthDialog(count); },
      [&] { QvForceToGlobalDialog(byte, count); },
      [&] { QvKLRotateDialog(angle); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << ": no error";
    } catch (const QvErrorCode& e) {
      EXPECT_EQ(e.GetErrorCode(), 27u) << "call " << i;
    }
    EXPECT_EQ(FrontWindow(), nullptr) << "call " << i;
    // The desktop's deactivate count must stay at 0 after each failed call.
    EXPECT_EQ(UDesktop::GetDeactivateCount(), 0) << "call " << i;
  }
}

}  // namespace
