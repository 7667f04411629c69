#include "platform/toolbox/MacDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DialogTestSupport.h"
#include "platform/toolbox/HeadlessGiveUp.h"
#include "platform/toolbox/ToolboxLook.h"

namespace {

class DialogsTest : public DialogDesktopTest {
 protected:
  DialogRef Open500() {
    DialogRef d = GetNewDialog(500, nullptr, reinterpret_cast<WindowPtr>(-1));
    EXPECT_NE(d, nullptr);
    return d;
  }
  static void Param(const char* p0, const char* p1 = "", const char* p2 = "", const char* p3 = "") {
    Str255 a, b, c, d;
    PStr(a, p0);
    PStr(b, p1);
    PStr(c, p2);
    PStr(d, p3);
    ParamText(a, b, c, d);
  }
};

int gNullEvents = 0;
int gUserDraws = 0;

// Ends the dialog with item 99 on the third null event.
Boolean CountingFilter(DialogRef, EventRecord* event, DialogItemIndex* itemHit) {
  if (event->what != nullEvent) return false;
  if (++gNullEvents < 3) return false;
  *itemHit = 99;
  return true;
}

void DrawUserItem(DialogRef dialog, DialogItemIndex item) {
  ++gUserDraws;
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(dialog, item, &type, &handle, &box);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&box);
}

TEST_F(DialogsTest, ResourceDialogHasItsItemsAndPlace) {
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWindowKind(d), dialogKind);
  EXPECT_EQ(GetWRefCon(d), 77);
  EXPECT_EQ(GetDialogFromWindow(d), d);
  EXPECT_EQ(CountDITL(d), 9);
  EXPECT_EQ(FrontWindow(), d);
  // Centred on the 640 × 480 screen below the menu bar.
  Rect content;
  GetWindowBounds(d, kWindowContentRgn, &content);
  EXPECT_EQ(content.left, (640 - 360) / 2);
  EXPECT_EQ(content.right - content.left, 360);
  EXPECT_EQ(content.bottom - content.top, 200);

  struct Case {
    DialogItemIndex item;
    DialogItemType type;
  };
  const Case cases[] = {{1, kButtonDialogItem},     {2, kButtonDialogItem},
                        {3, kCheckBoxDialogItem},   {4, kStaticTextDialogItem | kItemDisableBit},
                        {5, kEditTextDialogItem},   {6, kUserDialogItem},
                        {7, kStaticTextDialogItem | kItemDisableBit}, {8, kResourceControlDialogItem}};
  for (const Case& c : cases) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(d, c.item, &type, &handle, &box);
    EXPECT_EQ(type, c.type) << "item " << c.item;
  }
  // A resource control keeps its definition and values, placed at the item's rectangle.
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(d, 8, &type, &handle, &box);
  ControlRef bar = reinterpret_cast<ControlRef>(handle);
  ASSERT_TRUE(IsValidControlHandle(bar));
  EXPECT_EQ(GetControlValue(bar), 5);
  EXPECT_EQ(GetControlMaximum(bar), 10);
  EXPECT_EQ(GetControlReference(bar), 9);
  Rect bounds;
  GetControlBounds(bar, &bounds);
  EXPECT_TRUE(EqualRect(&bounds, &box));

  // Texts; the first field has the keyboard with its text selected.
  EXPECT_EQ(ItemText(d, 4), "Name for ^0:");
  EXPECT_EQ(ItemText(d, 5), "Untitled");
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 5);
  TEHandle te = GetDialogTextEditHandle(d);
  ASSERT_NE(te, nullptr);
  EXPECT_EQ((**te).selStart, 0);
  EXPECT_EQ((**te).selEnd, 8);
  GetDialogItem(d, 4, &type, &handle, &box);
  Str255 text;
  PStr(text, "Changed");
  SetDialogItemText(handle, text);
  EXPECT_EQ(ItemText(d, 4), "Changed");
  EXPECT_EQ(FindDialogItem(d, Centre(box)), 3);  // counted from 0
  EXPECT_EQ(FindDialogItem(d, Pt(5, 195)), -1);

  DisposeDialog(d);
  EXPECT_FALSE(IsValidWindowPtr(d));
  EXPECT_FALSE(IsValidControlHandle(bar));
  EXPECT_EQ(GetNewDialog(12345, nullptr, reinterpret_cast<WindowPtr>(-1)), nullptr);
}

TEST_F(DialogsTest, ModalDialogRunsWithAFilterAndAnswersMouseAndKeys) {
  Param("the copy");
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(d, 6, &type, &handle, &box);
  SetDialogItem(d, 6, kUserDialogItem, reinterpret_cast<Handle>(NewUserItemUPP(&DrawUserItem)), &box);
  SetDialogCancelItem(d, 2);

  // Null events reach the filter, which may end the dialog; the dialog draws at its update.
  gNullEvents = gUserDraws = 0;
  DialogItemIndex hit = 0;
  ModalDialog(&CountingFilter, &hit);
  EXPECT_EQ(hit, 99);
  EXPECT_EQ(gNullEvents, 3);
  EXPECT_GE(gUserDraws, 1);
  EXPECT_EQ(WindowPixel(d, Centre(box)), 0xFF0000u);
  SaveScreen("dialog");

  struct Case {
    const char* what;
    std::function<void()> post;
    DialogItemIndex expected;
  };
  const Case cases[] = {
      {"click OK", [&] { PostClick(d, ItemCentre(d, 1)); }, 1},
      {"click Cancel", [&] { PostClick(d, ItemCentre(d, 2)); }, 2},
      {"click the check box", [&] { PostClick(d, ItemCentre(d, 3)); }, 3},
      {"Return", [&] { mHost->PostSpecialKey(host::kCharReturn); }, 1},
      {"Enter", [&] { mHost->PostSpecialKey(host::kCharEnter); }, 1},
      {"Escape", [&] { mHost->PostSpecialKey(host::kCharEscape); }, 2},
      {"Command-period", [&] { mHost->PostKey(".", host::kModControl); }, 2},
      {"a disabled text, then OK",
       [&] {
         PostClick(d, ItemCentre(d, 7));
         PostClick(d, ItemCentre(d, 1));
       },
       1},
      {"outside the dialog (beeps), then Cancel",
       [&] {
         mHost->PostMouseDown(5, 470);
         mHost->PostMouseUp(5, 470);
         PostClick(d, ItemCentre(d, 2));
       },
       2},
      {"a key into the name field", [&] { mHost->PostKey("x"); }, 5},
  };
  for (const Case& c : cases) {
    const uint64_t beeps = mHost->BeepCount();
    c.post();
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, c.expected) << c.what;
    EXPECT_EQ(mHost->BeepCount() - beeps, std::string(c.what).find("beeps") != std::string::npos ? 1u : 0u) << c.what;
    Drain();
  }
  // The typed key replaced the selected name.
  EXPECT_EQ(ItemText(d, 5), "x");
}

// Clicks outside the dialog once, on the first null event at least `gClickAfter` ticks in.
UInt32 gClickAfter = 0;
UInt32 gLoopStart = 0;
host::HeadlessHost* gHost = nullptr;
Boolean ClickOutsideOnce(DialogRef, EventRecord* event, DialogItemIndex*) {
  if (gClickAfter > 0 && event->what == nullEvent && TickCount() - gLoopStart >= gClickAfter) {
    gClickAfter = 0;
    gHost->PostMouseDown(5, 470);
    gHost->PostMouseUp(5, 470);
  }
  return false;
}

TEST_F(DialogsTest, ModalDialogWithNoInputLeftGivesUpAfterOneVirtualMinute) {
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  Drain();
  gHost = mHost;
  struct Case {
    const char* what;
    DialogItemIndex cancelItem;
    UInt32 clickAfter;  // 0: no input at all
    DialogItemIndex expected;
    UInt32 waited;  // ticks without input before the loop gives up, counted from the start
  };
  const Case cases[] = {
      {"no input: the cancel item", 2, 0, 2, HeadlessGiveUp::kTicks},
      {"no cancel item: the default item", 0, 0, 1, HeadlessGiveUp::kTicks},
      {"a click half-way starts the minute again", 2, 1800, 2, 1800 + HeadlessGiveUp::kTicks},
  };
  for (const Case& c : cases) {
    SetDialogCancelItem(d, c.cancelItem);
    gClickAfter = c.clickAfter;
    gLoopStart = TickCount();
    const uint64_t beeps = mHost->BeepCount();
    DialogItemIndex hit = 0;
    ModalDialog(&ClickOutsideOnce, &hit);
    const UInt32 elapsed = TickCount() - gLoopStart;
    EXPECT_EQ(hit, c.expected) << c.what;
    EXPECT_GT(elapsed, c.waited) << c.what;
    EXPECT_LE(elapsed, c.waited + 10) << c.what;
    // The give-up beeps, as does the click outside.
    EXPECT_EQ(mHost->BeepCount() - beeps, c.clickAfter ? 2u : 1u) << c.what;
    Drain();
  }
}

TEST_F(DialogsTest, AModalLoopSleepsUntilAnEventOrTheCaretsNextBlink) {
  // Each loop runs until it gives up for want of input; the sleep it last asked for is what it
  // asks for while the user does nothing.
  DialogItemIndex hit = 0;
  StopAlert(401, nullptr);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent) << "an alert has nothing to do between events";

  // A filter hears null events every couple of ticks (it may animate).
  StopAlert(401, &ClickOutsideOnce);
  EXPECT_LE(evq::LastRequestedSleep(), 2u);

  // A dialog whose focused field shows a caret wakes for its blinks only.
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(GetDialogTextEditHandle(d), nullptr);
  SelectDialogItemText(d, GetDialogKeyboardFocusItem(d), 0, 0);
  ModalDialog(nullptr, &hit);
  EXPECT_GT(evq::LastRequestedSleep(), 0u);
  EXPECT_LE(evq::LastRequestedSleep(), GetCaretTime());
  // With the field's text selected there is no caret to blink.
  SelectDialogItemText(d, GetDialogKeyboardFocusItem(d), 0, 3);
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent);
  DisposeDialog(d);
}

TEST_F(DialogsTest, FieldsTakeTabsAndEditCommandsAndShowParamText) {
  Param("the copy");
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  DialogItemIndex hit = 0;
  // Tab moves to the second field, Shift-Tab back; typing goes to the focused one.
  mHost->PostSpecialKey(host::kCharTab);
  mHost->PostKey("7");
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 9);
  EXPECT_EQ(ItemText(d, 9), "7");
  mHost->PostSpecialKey(host::kCharTab, host::kModShift);
  mHost->PostKey("a", host::kModControl);  // select all
  mHost->PostKey("c", host::kModControl);  // copy "Untitled"
  mHost->PostSpecialKey(host::kCharTab);
  mHost->PostKey("v", host::kModControl);  // paste over the 7
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 9);
  EXPECT_EQ(ItemText(d, 9), "Untitled");
  // A click in a field moves the focus there.
  PostClick(d, ItemCentre(d, 5));
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 5);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 5);
  // Command-keys other than the edit commands beep and do nothing.
  const uint64_t beeps = mHost->BeepCount();
  mHost->PostKey("q", host::kModControl);
  PostClick(d, ItemCentre(d, 1));
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(mHost->BeepCount(), beeps + 1);

  SelectDialogItemText(d, 9, 2, 4);
  TEHandle te = GetDialogTextEditHandle(d);
  EXPECT_EQ((**te).selStart, 2);
  EXPECT_EQ((**te).selEnd, 4);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 9);
}

TEST_F(DialogsTest, DialogSelectAndIsDialogEventOutsideAModalLoop) {
  DialogRef d = Open500();
  ASSERT_NE(d, nullptr);
  Drain();
  EventRecord e;
  // The dialog's update is a dialog event; DialogSelect draws it and reports nothing.
  ASSERT_TRUE(GetNextEvent(updateMask, &e));
  EXPECT_TRUE(IsDialogEvent(&e));
  DialogRef which = nullptr;
  DialogItemIndex hit = -1;
  EXPECT_FALSE(DialogSelect(&e, &which, &hit));
  EXPECT_EQ(which, d);
  EXPECT_FALSE(GetNextEvent(updateMask, &e));

  PostClick(d, ItemCentre(d, 3));
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_TRUE(IsDialogEvent(&e));
  EXPECT_TRUE(DialogSelect(&e, &which, &hit));
  EXPECT_EQ(hit, 3);
  // Check boxes are the caller's to toggle.
  DialogItemType type;
  Handle handle;
  Rect box;
  GetDialogItem(d, 3, &type, &handle, &box);
  EXPECT_EQ(GetControlValue(reinterpret_cast<ControlRef>(handle)), 0);

  // A click released off a button reports nothing.
  const Point g = Global(d, ItemCentre(d, 1));
  PostDrag({g, Pt(g.h, SInt16(g.v - 60))});
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  EXPECT_FALSE(DialogSelect(&e, &which, &hit));
  EXPECT_EQ(hit, 0);
}

TEST_F(DialogsTest, AlertsShowParamTextsAndAnswerTheirButtons) {
  Param("Do you want to save the changes you made to", "Animation 1");
  struct Case {
    const char* what;
    DialogItemIndex (*show)(SInt16, ModalFilterUPP);
    std::function<void()> post;
    DialogItemIndex expected;
  };
  const Case cases[] = {
      {"Return presses Save", &CautionAlert, [&] { mHost->PostSpecialKey(host::kCharReturn); }, 1},
      {"Escape presses Cancel", &CautionAlert, [&] { mHost->PostSpecialKey(host::kCharEscape); }, 2},
      {"Command-period presses Cancel", &StopAlert, [&] { mHost->PostKey(".", host::kModControl); }, 2},
      {"a click on Don't Save", &NoteAlert, [&] { PostClick(FrontWindow(), Pt(114, 98)); }, 3},
      {"a click on the text does nothing, then Return", &Alert,
       [&] {
         PostClick(FrontWindow(), Pt(200, 30));
         mHost->PostSpecialKey(host::kCharReturn);
       },
       1},
  };
  for (const Case& c : cases) {
    // The alert's window exists only once the call runs: clicks are posted from the first present.
    bool posted = false;
    desk::SetPresentHook([&] {
      if (!posted && FrontWindow()) {
        posted = true;
        c.post();
      }
    });
    EXPECT_EQ(c.show(401, nullptr), c.expected) << c.what;
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(FrontWindow(), nullptr) << c.what;
  }
  ASSERT_EQ(ShownAlerts().size(), 5u);
  const ShownAlert& first = ShownAlerts()[0];
  EXPECT_EQ(first.alertID, 401);
  EXPECT_EQ(first.icon, kCautionIcon);
  EXPECT_FALSE(first.builtIn);
  ASSERT_EQ(first.texts.size(), 1u);
  EXPECT_EQ(first.texts[0], "Do you want to save the changes you made to “Animation 1”");
  EXPECT_EQ(ShownAlerts()[2].icon, kStopIcon);
  EXPECT_EQ(ShownAlerts()[3].icon, kNoteIcon);
  EXPECT_EQ(ShownAlerts()[4].icon, -1);
}

TEST_F(DialogsTest, EachAlertKindDrawsItsIconAndAMissingAlertFallsBack) {
  Param("Could not write the file.", "Error 35", "", "line 12");
  struct Case {
    DialogItemIndex (*show)(SInt16, ModalFilterUPP);
    SInt16 id;
    const char* screen;
    Point sample;  // a point of the icon (at 20, 10) and its colour there
    UInt32 colour;
  };
  const Case cases[] = {
      {&StopAlert, 401, "alert_stop", Pt(36, 26), 0xFFFFFF},  // the white bar across the red disc
      {&StopAlert, 401, "alert_stop", Pt(36, 14), 0xC81E1E},
      {&CautionAlert, 401, "alert_caution", Pt(30, 30), 0xF5C818},
      {&NoteAlert, 402, "alert_note_builtin", Pt(36, 26), 0xFFFFFF},  // the white stem of the i
      {&StopAlert, 12345, "alert_stop_builtin", Pt(36, 14), 0xC81E1E},
  };
  for (const Case& c : cases) {
    UInt32 colour = 0;
    bool done = false;
    desk::SetPresentHook([&] {
      WindowPtr w = FrontWindow();
      if (done || !w || !IsWindowVisible(w)) return;
      done = true;
      colour = WindowPixel(w, c.sample);
      SaveScreen(c.screen);
      mHost->PostSpecialKey(host::kCharReturn);
    });
    EXPECT_EQ(c.show(c.id, nullptr), 1) << c.screen;
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(colour, c.colour) << c.screen;
  }
  ASSERT_EQ(ShownAlerts().size(), 5u);
  EXPECT_FALSE(ShownAlerts()[2].builtIn);
  EXPECT_TRUE(ShownAlerts()[3].builtIn);
  EXPECT_TRUE(ShownAlerts()[4].builtIn);
  // The built-in alert shows every non-empty text, one a line.
  ASSERT_EQ(ShownAlerts()[4].texts.size(), 1u);
  EXPECT_EQ(ShownAlerts()[4].texts[0], "Could not write the file.\rError 35\rline 12");
}

TEST_F(DialogsTest, BrokenItemListsMakeNoDialog) {
  Handle ditl = GetResource(FourCC("DITL"), 500);
  ASSERT_NE(ditl, nullptr);
  const std::vector<UInt8> whole(*ditl, *ditl + GetHandleSize(ditl));
  const Rect bounds = {100, 100, 300, 460};
  const auto make = [&](const std::vector<UInt8>& bytes) {
    Handle h = nullptr;
    EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    return NewDialog(nullptr, &bounds, nullptr, true, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0, h);
  };
  DialogRef d = make(whole);
  ASSERT_NE(d, nullptr);
  DisposeDialog(d);
  // Every shorter list is cut inside an item, and an unknown kind is refused.
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_EQ(make(std::vector<UInt8>(whole.begin(), whole.begin() + ptrdiff_t(n))), nullptr) << n;
  }
  std::vector<UInt8> unknown = whole;
  unknown[2] = 3;  // the first item's kind
  EXPECT_EQ(make(unknown), nullptr);
  std::vector<UInt8> longer = whole;
  longer.push_back(0);
  EXPECT_EQ(make(longer), nullptr);
  EXPECT_EQ(GetWindowList(), nullptr);
}

}  // namespace
