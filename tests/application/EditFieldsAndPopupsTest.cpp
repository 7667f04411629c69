// The edit fields, picture buttons and pop-ups of the test layout: each built as its own class,
// the byte and hexadecimal key filters, what the fields broadcast, the radio picture buttons, the
// titled button, and choices from both kinds of pop-up.

#include <gtest/gtest.h>

#include <typeinfo>

#include "ControlsTestSupport.h"
#include "application/controls/CArrowPopup.h"
#include "application/controls/CBrEditField.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvEditField.h"
#include "application/controls/CQvPalette.h"
#include "application/controls/CQvTitledPictButton.h"
#include "application/controls/CStdPopupMenu.h"
#include "application/controls/CSwatch.h"
#include "platform/toolbox/MenusInternal.h"
#include "support/Screenshot.h"

namespace {

// Reads a Pascal string, a length byte followed by that many bytes: "\4Stop" gives "Stop".
std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The text must stay within 255 bytes, the most a single length byte can count.
void SetText(LEditField* field, const std::string& text) {
  Str255 s;
  s[0] = UInt8(text.size());
  std::memcpy(s + 1, text.data(), text.size());
  field->SetDescriptor(s);
}

std::string TextOf(LPane* pane) {
  Str255 s;
  pane->GetDescriptor(s);
  return Text(s);
}

class EditFieldsAndPopupsTest : public ControlsTestBase {
 protected:
  // Presses at `press` and, once a menu pops up, lets go over its item `item`.
  void ChooseFromPopup(Point press, SInt16 item) {
    // The press stays down until a menu is open. It is released at the item's vertical middle, 20
    // pixels in from the item's left edge. Point is laid out vertical first, then horizontal.
    PressUntil(
        press, [] { return !mnu::OpenMenus().empty(); },
        [&] {
          const Rect r = mnu::ItemRect(mnu::OpenMenus().front(), item);
          return Point{SInt16((r.top + r.bottom) / 2), SInt16(r.left + 20)};
        });
  }

  // Each message is logged as a string: mValues reads the parameter as an SInt32, and mTexts as a
  // Pascal string, giving entries such as "7010:255".
  MessageLog mValues{[](MessageT m, void* p) { return Said(m, *static_cast<SInt32*>(p)); }};
  MessageLog mTexts{[](MessageT m, void* p) { return std::to_string(m) + ":" + Text(static_cast<unsigned char*>(p)); }};
};

TEST_F(EditFieldsAndPopupsTest, TheLayoutBuildsEachClassInsteadOfItsBase) {
  const struct {
    PaneIDT id;
    const std::type_info& type;
  } panes[] = {
      {1, typeid(CQvPalette)},       {2, typeid(CColorSlider)}, {4, typeid(CSwatch)},
      {5, typeid(CBrEditField)},     {6, typeid(CQvEditField)}, {9, typeid(CQvTitledPictButton)},
      {10, typeid(CPicRadioButton)}, {12, typeid(CArrowPopup)}, {13, typeid(CStdPopupMenu)},
  };
  // typeid of the dereferenced pane gives its dynamic class, so a pane built as its base class
  // would fail this check.
  for (const auto& p : panes) EXPECT_EQ(typeid(*Pane(p.id)), p.type) << p.id;
  EXPECT_EQ(Pane<CColorSlider>(3)->GetChannel(), 1);
  EXPECT_EQ(Pane<CQvPalette>(1)->GetColumns(), 32);
  EXPECT_EQ(Pane<CQvEditField>(8)->GetMessage(), 7003);
  EXPECT_EQ(Pane<CQvEditField>(8)->GetTextFlag(), 1);
  EXPECT_EQ(Pane<CBrEditField>(5)->GetOption(), CBrEditField::kNoFiltering);
  SaveScreen("custom_controls");
}

// Worked cases: "25" + "6" would make 256, so the key is refused with one beep; "25" + "5" makes
// 255 and is taken. In hexadecimal mode, "a" is stored as "A", and in "g9" only the g beeps. A key
// with Control held changes nothing and does not beep.
TEST_F(EditFieldsAndPopupsTest, ByteAndHexFieldsFilterTypedInputAndBeepAtWhatTheyRefuse) {
  auto* field = Pane<CBrEditField>(5);
  field->SetMessage(7010);
  field->AddListener(&mTexts);
  ClickPane(field);
  ASSERT_TRUE(field->IsTarget());
  const std::string full(255, '0');
  struct Case {
    u8 option;
    std::string text;
    bool selectAll;
    std::string keys;
    uint32_t modifiers;
    std::string after;
    UInt64 beeps;
  };
  const Case cases[] = {
      {CBrEditField::kDecimalByte, "25", false, "6", 0, "25", 1},  // 256 is too much
      {CBrEditField::kDecimalByte, "25", false, "5", 0, "255", 0},
      {CBrEditField::kDecimalByte, "255", true, "3", 0, "3", 0},
      {CBrEditField::kDecimalByte, "1", false, "a-", 0, "1", 2},
      {CBrEditField::kDecimalByte, "12", false, "\b", 0, "1", 0},  // editing keys pass
      {CBrEditField::kHexDigits, "", false, "a", 0, "A", 0},
      {CBrEditField::kHexDigits, "F", false, "g9", 0, "F9", 1},
      {CBrEditField::kHexDigits, "", false, "g", host::kModControl, "", 0},  // Command-keys pass up
      {CBrEditField::kDecimalByte, "2", false, "9", host::kModControl, "2", 0},
      {CBrEditField::kNoFiltering, "", false, "xy", 0, "xy", 0},
      // A field full to its 255 bytes: the number is read from a copy that may grow past them,
      // and the field itself refuses the 256th byte.
      {CBrEditField::kDecimalByte, full, false, "7", 0, full, 1},
      {CBrEditField::kDecimalByte, full, true, "7", 0, "7", 0},
  };
  for (const Case& c : cases) {
    // Only the first 8 characters go into the trace, which keeps the 255-zero text out of the
    // messages.
    SCOPED_TRACE(c.keys + " into '" + c.text.substr(0, 8) + "'");
    field->SetOption(c.option);
    SetText(field, c.text);
    if (c.selectAll) field->SelectAll();
    // Beeps are counted as the difference from this reading, because the count keeps growing
    // across cases.
    const UInt64 beeps = Desktop().BeepCount();
    for (char k : c.keys) {
      // A backspace is posted as special key 8 rather than typed as text.
      if (k == '\b') {
        Desktop().PostSpecialKey(8);
      } else {
        TypeKey(std::string(1, k), c.modifiers);
      }
    }
    // The posted keys are handled only once the queue is pumped.
    Pump();
    EXPECT_EQ(TextOf(field), c.after);
    EXPECT_EQ(Desktop().BeepCount() - beeps, c.beeps);
  }
  // Every change the user made was broadcast with the text.
  const std::vector<std::string> heard = mTexts.Take();
  ASSERT_FALSE(heard.empty());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "7010:255"), heard.end());
  EXPECT_NE(std::find(heard.begin(), heard.end(), "7010:A"), heard.end());
  // The last broadcast comes from the final case, where "7" replaced the selected full text.
  EXPECT_EQ(heard.back(), "7010:7");
}

TEST_F(EditFieldsAndPopupsTest, TheByteFieldIsFramedWhileItIsTheTarget) {
  auto* field = Pane<CBrEditField>(5);
  // Just outside the field's left and right edges.
  Point left = GlobalPoint(field, 0, 10);
  left.h = SInt16(left.h - 1);
  const Point right = GlobalPoint(field, 60, 10);
  // The screen is presented before it is snapshotted, so the latest drawing appears in the image.
  const auto pixel = [&](Point p) {
    desk::Present();
    const host::Image screen = Desktop().Snapshot();
    return PixelAt(screen, p.h, p.v);
  };
  // The background is sampled before the field becomes the target, so it can be compared after the
  // frame is erased.
  const UInt32 background = pixel(left);
  ClickPane(field);
  ASSERT_TRUE(field->IsTarget());
  EXPECT_EQ(pixel(left), 0u);
  EXPECT_EQ(pixel(right), 0u);
  // Clicking pane 6 moves the target away, and the frame must be erased on both sides.
  ClickPane(Pane(6));
  EXPECT_FALSE(field->IsTarget());
  EXPECT_EQ(pixel(left), background);
  EXPECT_EQ(pixel(right), background);
}

TEST_F(EditFieldsAndPopupsTest, BroadcastingFieldsSendTheNumberOrTheTextAndMessageZeroSendsNothing) {
  for (PaneIDT id : {6, 7, 8}) {
    auto* field = Pane<CQvEditField>(id);
    field->AddListener(id == 8 ? &mTexts : &mValues);
    ClickPane(field);
    TypeText("12");
    Pump();
    EXPECT_EQ(TextOf(field), "12") << id;
  }
  // Two fields are logged to mValues, but only one sequence arrives, with message 7002. So one of
  // panes 6 and 7 sends nothing, and each key sent the whole text so far: "1", then "12".
  EXPECT_EQ(mValues.Take(), (std::vector<std::string>{"7002:1", "7002:12"}));
  EXPECT_EQ(mTexts.Take(), (std::vector<std::string>{"7003:1", "7003:12"}));
  // A change made by code is no user's change.
  SetText(Pane<CQvEditField>(6), "99");
  EXPECT_TRUE(mValues.Take().empty());
}

// Only the first click broadcasts. Clicking a button that is already on, whether pane 10 or pane
// 11, changes nothing and sends nothing.
TEST_F(EditFieldsAndPopupsTest, PictureRadioButtonsTurnOnOnceAndStayOnSilently) {
  auto* off = Pane<CPicRadioButton>(10);
  auto* on = Pane<CPicRadioButton>(11);
  off->AddListener(&mValues);
  on->AddListener(&mValues);
  ClickPane(off);
  EXPECT_EQ(off->GetValue(), 1);
  ClickPane(off);
  ClickPane(on);
  EXPECT_EQ(off->GetValue(), 1);
  EXPECT_EQ(on->GetValue(), 1);
  EXPECT_EQ(mValues.Take(), std::vector<std::string>{"1033:1"});
  off->SetValueQuietly(0);
  EXPECT_EQ(off->GetValue(), 0);
  EXPECT_TRUE(mValues.Take().empty());
}

TEST_F(EditFieldsAndPopupsTest, TheTitledButtonDrawsItsTitleOverItsPictureAndKeepsANewOne) {
  auto* button = Pane<CQvTitledPictButton>(9);
  EXPECT_EQ(TextOf(button), "Go");
  const host::Image before = PaneImage(button);
  // The first byte, \4, is the length of "Stop".
  Str255 title = "\4Stop";
  button->SetDescriptor(title);
  EXPECT_EQ(TextOf(button), "Stop");
  const host::Image after = PaneImage(button);
  // The new title is drawn at once, over the same picture: only the text's rows change.
  EXPECT_NE(before.pixels, after.pixels);
  // Every row from 14 down must match pixel for pixel, so the title's pixels lie above row 14.
  for (int32_t v = 14; v < after.height; ++v) {
    for (int32_t h = 0; h < after.width; ++h) ASSERT_EQ(PixelAt(after, h, v), PixelAt(before, h, v)) << h << "," << v;
  }
  SaveScreenshot("titled_button", after);
  button->AddListener(&mValues);
  ClickPane(button);
  EXPECT_EQ(mValues.Take(), std::vector<std::string>{"7004:0"});
}

// Setting 99 leaves the value at 4, and neither SetValue broadcasts. Choosing item 4 while the
// value is already 4 still broadcasts "7006:4".
TEST_F(EditFieldsAndPopupsTest, TheStandardPopupBroadcastsEveryChoiceButNeverASetValue) {
  auto* popup = Pane<CStdPopupMenu>(13);
  popup->AddListener(&mValues);
  popup->SetValue(3);
  popup->SetValue(99);
  EXPECT_EQ(popup->GetValue(), 4);
  EXPECT_TRUE(mValues.Take().empty());
  ChooseFromPopup(GlobalPoint(popup), 4);
  ChooseFromPopup(GlobalPoint(popup), 2);
  EXPECT_EQ(popup->GetValue(), 2);
  EXPECT_EQ(mValues.Take(), (std::vector<std::string>{"7006:4", "7006:2"}));
}

TEST_F(EditFieldsAndPopupsTest, TheArrowPopupChecksTheCurrentItemAndBroadcastsAChoice) {
  auto* arrow = Pane<CArrowPopup>(12);
  arrow->AddListener(&mValues);
  MenuHandle menu = arrow->GetMacMenuH();
  ASSERT_NE(menu, nullptr);
  const auto mark = [&](SInt16 item) {
    SInt16 m = 0;
    GetItemMark(menu, item, &m);
    return m;
  };
  EXPECT_EQ(arrow->GetValue(), 2);
  EXPECT_EQ(arrow->GetMaxValue(), 3);
  EXPECT_EQ(mark(2), checkMark);
  const host::Image drawn = PaneImage(arrow);
  ChooseFromPopup(GlobalPoint(arrow), 3);
  EXPECT_EQ(arrow->GetValue(), 3);
  // The check mark moves from the old item to the chosen one.
  EXPECT_EQ(mark(2), 0);
  EXPECT_EQ(mark(3), checkMark);
  EXPECT_EQ(mValues.Take(), std::vector<std::string>{"7005:3"});
  // The menu left the pop-up list, and the arrow looks as it did before it was pressed.
  EXPECT_EQ(GetMenuHandle(950), nullptr);
  EXPECT_EQ(PaneImage(arrow).pixels, drawn.pixels);
  // Let go of the menu without choosing: nothing changes.
  const Point p = GlobalPoint(arrow);
  // The release happens 200 down and 300 right of the press, away from any item, so no choice is
  // made.
  PressUntil(
      p, [] { return !mnu::OpenMenus().empty(); },
      [&] {
        return Point{SInt16(p.v + 200), SInt16(p.h + 300)};
      });
  EXPECT_EQ(arrow->GetValue(), 3);
  EXPECT_TRUE(mValues.Take().empty());
}

// Building layout 951 throws err_NilPointer, and afterwards the window list is the same as it was
// before the call.
TEST_F(EditFieldsAndPopupsTest, AnArrowPopupWithoutItsMenuFailsTheWholeLayout) {
  WindowPtr before = GetWindowList();
  try {
    LWindow::CreateWindow(951, mApp.get());
    ADD_FAILURE() << "the layout was built";
  } catch (ExceptionCode code) {
    EXPECT_EQ(code, err_NilPointer);
  }
  // Whatever the build had made is gone again.
  EXPECT_EQ(GetWindowList(), before);
}

}  // namespace
