// The standard controls built from a view resource, clicked, dragged and typed into through
// scripted input, with what they broadcast.

#include <climits>

#include "ControlTestSupport.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LGroupBox.h"
#include "platform/framework/LPicture.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LProgressBar.h"
#include "platform/framework/LRadioGroup.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/LTabGroup.h"
#include "platform/framework/LToggleButton.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MenusInternal.h"

namespace {

constexpr UInt32 kNormalColour = 0x3060E0, kPushedColour = 0x102070;
constexpr UInt32 kOnColour = 0x20C040, kOffColour = 0xE04030, kOffPushedColour = 0x702018;

class ControlsTest : public ControlTest {
 public:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_NE(Build(400), nullptr);
    mRecorder.ListenTo(mWindow);
  }
  Recorder mRecorder;
};

TEST_F(ControlsTest, EveryStandardControlIsBuiltFromTheViewResource) {
  EXPECT_NE(Pane<LStdButton>(1), nullptr);
  EXPECT_NE(Pane<LStdCheckBox>(2), nullptr);
  EXPECT_NE(Pane<LRadioGroup>(10), nullptr);
  EXPECT_EQ(Pane<LStdRadioButton>(11)->GetValue(), 1);
  EXPECT_EQ(Pane<LStdRadioButton>(12)->GetValue(), 0);
  EXPECT_EQ(Pane<LRadioGroup>(10)->GetCurrentRadioID(), 11);

  auto* popup = Pane<LStdPopupMenu>(4);
  EXPECT_EQ(popup->GetValue(), 2);
  EXPECT_EQ(popup->GetMinValue(), 1);
  EXPECT_EQ(popup->GetMaxValue(), 3);
  EXPECT_EQ(CountMenuItems(popup->GetMacMenuH()), 3);
  EXPECT_EQ(Pane<LPopupButton>(5)->GetMaxValue(), 2);
  EXPECT_EQ(Pane<LSlider>(6)->GetValue(), 50);
  EXPECT_EQ(Pane<LProgressBar>(7)->GetValue(), 40);
  EXPECT_FALSE(Pane<LProgressBar>(7)->IsIndeterminate());
  EXPECT_EQ(Pane<LButton>(8)->GetPushedGraphicID(), 401);
  EXPECT_EQ(Pane<LToggleButton>(9)->GetOffPushedID(), 405);
  EXPECT_EQ(Pane<LPicture>(15)->GetPictureID(), 402);

  Str255 text;
  Pane<LCaption>(13)->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "Caption");
  EXPECT_EQ(Pane<LCaption>(13)->GetTextTraitsID(), 400);
  EXPECT_EQ(Pane<LStaticText>(14)->GetValue(), 12);
  EXPECT_EQ(Pane<LEditField>(16)->GetValue(), 42);
  EXPECT_EQ(Pane<LEditField>(17)->GetValue(), -7);
  EXPECT_EQ(Pane<LEditField>(16)->GetMaxChars(), 5);
  EXPECT_EQ(Pane<LEditField>(16)->GetKeyFilter(), &UKeyFilters::IntegerField);
  EXPECT_FALSE(Pane<LStdButton>(19)->IsEnabled());
  EXPECT_NE(Pane<LTabGroup>(20), nullptr);
  EXPECT_EQ(Pane<LEditField>(16)->GetSuperCommander(), Pane<LTabGroup>(20));
  Pane<LGroupBox>(21)->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "Group");
  EXPECT_NE(Pane<LBevelButton>(22), nullptr);

  // The graphics are drawn from their pictures.
  EXPECT_EQ(ScreenPixel(GlobalPoint(Pane(8))), kNormalColour);
  EXPECT_EQ(ScreenPixel(GlobalPoint(Pane(9))), kOffColour);
  EXPECT_EQ(ScreenPixel(GlobalPoint(Pane(15))), kOnColour);
  SaveScreen("framework_controls");
}

TEST_F(ControlsTest, ClicksBroadcastTheValueMessageWhenTheValueChanges) {
  struct Case {
    PaneIDT pane;
    Heard expected;
  };
  // In order, on one window: each click adds to what was heard before.
  const Case cases[] = {
      {1, {{1001, 0}}},                    // a push button broadcasts on every click
      {2, {{1002, 1}}},                    // a check box toggles on
      {2, {{1002, 0}}},                    // and off
      {12, {{1011, 0}, {1012, 1}}},        // a radio turns on and its group turns the other off
      {12, {}},                            // a radio already on stays on, silently
      {19, {}},                            // a disabled button takes no click
      {8, {{1008, 0}}},                    // a picture button
      {9, {{1009, 1}}},                    // a toggle button toggles on
      {9, {{1009, 0}}},                    // and off
      {22, {{1022, 0}}},                   // a bevel button inside a group box
      {13, {}},                            // a caption is no control
  };
  for (const Case& c : cases) {
    mRecorder.heard.clear();
    ClickPane(Pane(c.pane));
    EXPECT_EQ(mRecorder.heard, c.expected) << "pane " << c.pane;
  }
  EXPECT_EQ(Pane<LControl>(11)->GetValue(), 0);
  EXPECT_EQ(Pane<LControl>(12)->GetValue(), 1);
  EXPECT_EQ(Pane<LRadioGroup>(10)->GetCurrentRadioID(), 12);
  EXPECT_EQ(Pane<LControl>(2)->GetValue(), 0);
  EXPECT_EQ(LPane::GetLastPaneClicked(), Pane(13));
}

TEST_F(ControlsTest, APictureButtonShowsItsPushedGraphicWhileHeldAndActsOnlyWhenReleasedOverIt) {
  const Point centre = GlobalPoint(Pane(8));
  // Released over the button once it shows pressed.
  UInt32 whileHeld = 0;
  PressUntil(centre, centre, [&] { return (whileHeld = ComposedPixel(centre)) == kPushedColour; });
  EXPECT_EQ(whileHeld, kPushedColour);
  EXPECT_EQ(ScreenPixel(centre), kNormalColour);
  EXPECT_EQ(mRecorder.heard, (Heard{{1008, 0}}));

  // Dragged off before the release: the normal graphic and no message.
  mRecorder.heard.clear();
  const Point away = Pt(SInt16(centre.h + 100), centre.v);
  PressUntil(centre, away, [&] { return ComposedPixel(centre) == kPushedColour; });
  EXPECT_TRUE(mRecorder.heard.empty());
  EXPECT_EQ(ScreenPixel(centre), kNormalColour);

  // A toggle button that is off shows its off-pressed graphic while held, then turns on.
  const Point toggle = GlobalPoint(Pane(9));
  PressUntil(toggle, toggle, [&] { return (whileHeld = ComposedPixel(toggle)) == kOffPushedColour; });
  EXPECT_EQ(whileHeld, kOffPushedColour);
  EXPECT_EQ(ScreenPixel(toggle), kOnColour);
}

TEST_F(ControlsTest, SetValueClampsAndBroadcastsOnlyWhenTheStoredValueChanges) {
  auto* slider = Pane<LSlider>(6);
  struct Step {
    const char* what;
    std::function<void()> act;
    SInt32 value;
    Heard heard;
  };
  const Step steps[] = {
      {"above the maximum", [&] { slider->SetValue(150); }, 100, {{1006, 100}}},
      {"the same value", [&] { slider->SetValue(100); }, 100, {}},
      {"below the minimum", [&] { slider->SetValue(-3); }, 0, {{1006, 0}}},
      {"a new maximum clamps", [&] { slider->SetValue(70), slider->SetMaxValue(60); }, 60, {{1006, 70}, {1006, 60}}},
      {"a new minimum clamps", [&] { slider->SetMinValue(65); }, 65, {{1006, 65}}},
      {"a range that keeps the value", [&] { slider->SetMaxValue(90); }, 65, {}},
      {"broadcast on demand", [&] { slider->BroadcastValueMessage(); }, 65, {{1006, 65}}},
  };
  for (const Step& s : steps) {
    mRecorder.heard.clear();
    s.act();
    EXPECT_EQ(slider->GetValue(), s.value) << s.what;
    EXPECT_EQ(mRecorder.heard, s.heard) << s.what;
  }
  EXPECT_EQ(slider->GetMaxValue(), 90);
  EXPECT_EQ(slider->GetMinValue(), 65);
}

TEST_F(ControlsTest, TheSliderFollowsItsThumbAndKeepsTheValueWhereReleased) {
  auto* slider = Pane<LSlider>(6);
  const Point thumb = GlobalPoint(slider);
  mHost->PostMouseDown(thumb.h, thumb.v);
  mHost->PostMouseMove(thumb.h + 30, thumb.v);
  mHost->PostMouseMove(thumb.h + 500, thumb.v + 200);
  mHost->PostMouseUp(thumb.h + 500, thumb.v + 200);
  Pump();
  EXPECT_EQ(slider->GetValue(), 100);
  ASSERT_GE(mRecorder.heard.size(), 2u) << "the slider broadcasts while it is dragged";
  EXPECT_EQ(mRecorder.heard.back(), (std::pair<MessageT, SInt32>{1006, 100}));
  for (std::size_t i = 1; i < mRecorder.heard.size(); ++i) {
    EXPECT_GT(mRecorder.heard[i].second, mRecorder.heard[i - 1].second);
  }
}

TEST_F(ControlsTest, PopupMenusTakeTheChosenItemAndFollowTheirMenu) {
  auto choose = [&](LStdPopupMenu* popup, SInt16 item) {
    const Point press = GlobalPoint(popup);
    mHost->PostMouseDown(press.h, press.v);
    bool chosen = false;
    desk::SetPresentHook([&, item] {
      if (chosen || mnu::OpenMenus().empty()) return;
      chosen = true;
      const Rect r = mnu::ItemRect(mnu::OpenMenus().front(), item);
      mHost->PostMouseMove(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2));
      mHost->PostMouseUp(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2));
    });
    Pump();
    desk::SetPresentHook(nullptr);
  };
  auto* popup = Pane<LStdPopupMenu>(4);
  choose(popup, 3);
  EXPECT_EQ(popup->GetValue(), 3);
  EXPECT_EQ(mRecorder.heard, (Heard{{1004, 3}}));
  // The item already shown: no change, no message.
  mRecorder.heard.clear();
  choose(popup, 3);
  EXPECT_TRUE(mRecorder.heard.empty());

  // Items added in code can be chosen.
  auto* button = Pane<LPopupButton>(5);
  Str255 third;
  PStr(third, "Three");
  AppendMenu(button->GetMacMenuH(), third);
  choose(button, 3);
  EXPECT_EQ(button->GetValue(), 3);
  EXPECT_EQ(button->GetMaxValue(), 3);
  EXPECT_EQ(mRecorder.heard, (Heard{{1005, 3}}));
}

TEST_F(ControlsTest, AnIndeterminateProgressBarMovesWithTheRepeaters) {
  auto* bar = Pane<LProgressBar>(7);
  bar->SetMaxValue(200);
  bar->SetValue(150);
  EXPECT_EQ(bar->GetValue(), 150);
  auto row = [&] {
    std::vector<UInt32> pixels;
    Rect r;
    bar->CalcPortFrameRect(r);
    for (SInt16 h = SInt16(r.left + 1); h < r.right - 1; ++h) {
      Point p = Pt(h, SInt16((r.top + r.bottom) / 2));
      bar->PortToGlobalPoint(p);
      pixels.push_back(ScreenPixel(p));
    }
    return pixels;
  };
  bar->SetIndeterminateFlag(true);
  EXPECT_TRUE(bar->IsRepeating());
  EventRecord null{};
  LPeriodical::DevoteTimeToRepeaters(null);
  const auto before = row();
  mHost->AdvanceTicks(2);
  LPeriodical::DevoteTimeToRepeaters(null);
  EXPECT_NE(row(), before) << "the stripes moved";
  bar->SetIndeterminateFlag(false);
  EXPECT_FALSE(bar->IsRepeating());
}

TEST_F(ControlsTest, EditFieldsFilterTheKeysTheyAreTyped) {
  struct Case {
    PaneIDT field;
    const char* keys;
    const char* text;
    UInt64 beeps;
  };
  // Each field starts with everything selected.
  const Case cases[] = {
      {16, "12a3", "123", 1},       // digits only
      {16, "123456", "12345", 1},   // at most five characters: the sixth beeps
      {17, "-12", "-12", 0},        // a leading minus
      {17, "5-", "5", 1},           // a minus anywhere else is refused
      {18, "Any text!", "Any text!", 0},
  };
  for (const Case& c : cases) {
    auto* field = Pane<LEditField>(c.field);
    ClickPane(field);
    ASSERT_TRUE(field->IsTarget());
    field->SelectAll();
    const UInt64 beeps = mHost->BeepCount();
    Type(c.keys);
    Pump();
    Str255 text;
    field->GetDescriptor(text);
    EXPECT_EQ(FromPStr(text), c.text) << c.keys;
    EXPECT_EQ(mHost->BeepCount() - beeps, c.beeps) << c.keys;
  }
  // Backspace, Delete and the arrows pass any filter; a digit before the minus is refused.
  auto* negative = Pane<LEditField>(17);
  ClickPane(negative);
  negative->SetDescriptor(reinterpret_cast<const unsigned char*>("\x03-45"));
  mHost->PostSpecialKey(8);           // Backspace at the end
  mHost->PostSpecialKey(1);           // Home
  mHost->PostKey("9");                // refused before the minus
  Pump();
  Str255 text;
  negative->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "-4");
  EXPECT_EQ(negative->GetValue(), -4);
  mHost->PostSpecialKey(host::kCharDelete);  // forward, from the start
  Pump();
  negative->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "4");

  // A text longer than the field takes is cut at a whole character.
  auto* digits = Pane<LEditField>(16);
  Str255 longer;
  PStr(longer, "1234\xC3\xA9");
  digits->SetDescriptor(longer);
  digits->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "1234");
}

TEST_F(ControlsTest, AFieldWakesTheLoopOnlyForItsCaretsBlinksWhileItIsTheTarget) {
  constexpr UInt32 kLoopSleep = 5;
  auto* field = Pane<LEditField>(16);
  ClickPane(field);
  ASSERT_TRUE(field->IsTarget());
  const UInt32 first = LPeriodical::SleepWithin(kLoopSleep);
  EXPECT_GT(first, 0u);
  EXPECT_LE(first, GetCaretTime());
  // Waking when asked finds the blink due; then the next is a whole blink time away.
  const Boolean shown = TECaretShown(field->GetMacTEH());
  mHost->AdvanceTicks(first);
  LPeriodical::DevoteTimeToIdlers(EventRecord{});
  EXPECT_NE(TECaretShown(field->GetMacTEH()), shown) << "the caret blinked";
  EXPECT_EQ(LPeriodical::SleepWithin(kLoopSleep), GetCaretTime());
  // Selected text has no caret to blink, and a field that is not the target has nothing to do.
  field->SelectAll();
  EXPECT_EQ(LPeriodical::SleepWithin(kLoopSleep), kSleepUntilEvent);
  mHost->AdvanceTicks(GetDblTime() + 1);  // a click, not a double-click selecting a word
  ClickPane(field);
  EXPECT_LE(LPeriodical::SleepWithin(kLoopSleep), GetCaretTime());
  LCommander::SwitchTarget(Pane<LTabGroup>(20));
  ASSERT_FALSE(field->IsTarget());
  EXPECT_EQ(LPeriodical::SleepWithin(kLoopSleep), kSleepUntilEvent);
}

TEST_F(ControlsTest, TabMovesTheTargetBetweenTheFieldsOfATabGroup) {
  ClickPane(Pane(16));
  const struct {
    uint32_t modifiers;
    PaneIDT target;
  } steps[] = {{0, 17}, {0, 18}, {0, 16}, {host::kModShift, 18}, {host::kModShift, 17}};
  for (const auto& step : steps) {
    mHost->PostSpecialKey(9, step.modifiers);
    Pump();
    EXPECT_TRUE(Pane<LEditField>(step.target)->IsTarget()) << "pane " << step.target;
  }
  // The field reached by Tab has its text selected: typing replaces it.
  Type("-1");
  Pump();
  EXPECT_EQ(Pane<LEditField>(17)->GetValue(), -1);
}

// A field that counts the changes its user makes.
class CountingField : public LEditField {
 public:
  using LEditField::LEditField;
  void UserChangedText() override { ++changes; }
  int changes = 0;
};

TEST_F(ControlsTest, UserChangedTextFollowsEveryChangeTheUserMakesAndNoneByCode) {
  SPaneInfo info;
  info.paneID = 99;
  info.width = 120;
  info.height = 22;
  info.left = 290;
  info.top = 160;
  info.superView = mWindow;
  auto* field = new CountingField(info, nullptr, 0, 10, true, false, &UKeyFilters::IntegerField, mWindow);
  field->Draw(nullptr);
  ClickPane(field);
  ASSERT_TRUE(field->IsTarget());
  Type("12x");
  mHost->PostSpecialKey(8);
  Pump();
  EXPECT_EQ(field->changes, 3) << "two digits and a backspace; the refused x changes nothing";
  field->SetDescriptor(reinterpret_cast<const unsigned char*>("\x03" "777"));
  field->SetValue(-3);
  EXPECT_EQ(field->changes, 3);
  EXPECT_EQ(field->GetValue(), -3);
  // Cut and paste are the user's too.
  field->SelectAll();
  field->ObeyCommand(cmd_Cut, nullptr);
  field->ObeyCommand(cmd_Paste, nullptr);
  field->ObeyCommand(cmd_Paste, nullptr);
  EXPECT_EQ(field->changes, 6);
  Str255 text;
  field->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "-3-3");
}

TEST(LeadingNumberTest, TheValueOfATextIsItsLeadingWholeNumber) {
  const std::pair<const char*, SInt32> cases[] = {
      {"42", 42},   {"-7", -7},          {"12ab", 12},         {"abc", 0},
      {"", 0},      {"-", 0},            {"  8", 8},           {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},       {"3-4", 3},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(LeadingNumberOf(reinterpret_cast<const unsigned char*>(text), std::strlen(text)), value) << text;
  }
}

TEST_F(ControlsTest, TextTraitsComeFromTheirResource) {
  TextTraitsRecord traits;
  ASSERT_TRUE(UTextTraits::LoadTextTraits(400, traits));
  EXPECT_EQ(traits.size, 10);
  EXPECT_EQ(traits.style, bold);
  EXPECT_EQ(traits.justification, teCenter);
  EXPECT_EQ(traits.color.red, 0x8080);
  EXPECT_EQ(traits.color.green, 0);
  EXPECT_EQ(traits.fontNumber, kFontIDMonaco) << "a font name chooses the font";
  ASSERT_TRUE(UTextTraits::LoadTextTraits(401, traits));
  EXPECT_EQ(traits.fontNumber, kFontIDTimes);
  EXPECT_EQ(traits.justification, teFlushRight);
  EXPECT_FALSE(UTextTraits::LoadTextTraits(999, traits));
  EXPECT_EQ(traits.size, 12);
  EXPECT_EQ(traits.fontNumber, applFont);

  SetPort(mWindow->GetMacWindow());
  EXPECT_EQ(UTextTraits::SetPortTextTraits(401), teFlushRight);
  EXPECT_EQ(mWindow->GetMacWindow()->txSize, 14);
  EXPECT_EQ(mWindow->GetMacWindow()->txFont, kFontIDTimes);

  // A caption given other traits and a number shows them.
  auto* caption = Pane<LStaticText>(14);
  caption->SetTextTraitsID(401);
  caption->SetValue(-5);
  Str255 text;
  caption->GetDescriptor(text);
  EXPECT_EQ(FromPStr(text), "-5");
  EXPECT_EQ(caption->GetTextTraitsID(), 401);
}

}  // namespace

class TwoStateControlsTest : public ControlTest {};

TEST_F(TwoStateControlsTest, FromALayoutWithoutARangeAClickStillTurnsThemOn) {
  ASSERT_NE(Build(402), nullptr);
  for (PaneIDT id : {PaneIDT(2), PaneIDT(3)}) {
    auto* control = Pane<LStdControl>(id);
    ASSERT_NE(control, nullptr);
    PostClickOn(control);
    Pump();
    EXPECT_EQ(control->GetValue(), 1) << id;
  }
}
