/*
 * Tests the Menu Manager emulation on a headless desktop. It covers menus and bars loaded from
 * MENU and MBAR resources, item editing and AppendMenu metacharacters, and mouse tracking in
 * MenuSelect and PopUpMenuSelect. It also covers command keys with Shift modifiers, the drawn
 * look, and the resource compiler's refusal of broken sources. Input is posted to the host as
 * drags and keys before the call that consumes it, so each select call tracks events already
 * queued. A present hook set through desk::SetPresentHook watches the open menu while tracking
 * runs. The fixture disposes bar menus, owned menus and windows and closes the resource file after
 * each test.
 */
#include "platform/toolbox/MacMenus.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ToolboxTestSupport.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MenusInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "support/MenuPoints.h"
#include "support/Screenshot.h"

namespace fs = std::filesystem;

namespace {

// Puts the menu ID in the high 16 bits and the item number in the low 16, the form MenuSelect and
// MenuKey return. Choice(129, 3) is 0x00810003.
constexpr SInt32 Choice(SInt16 menu, SInt16 item) { return SInt32((UInt32(UInt16(menu)) << 16) | UInt16(item)); }

class MenusTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    mRes = OpenResFileAtPath(KINO_TEST_RSRC);
    ASSERT_GT(mRes, 0);
  }
  void TearDown() override {
    // Walks from the last index down, because disposing a menu takes it out of the bar and shifts
    // later indices.
    for (SInt16 i = CountMenusInBar() - 1; i >= 0; --i) DisposeMenu(GetMenuInBarAt(i));
    // Menus handed to Own are disposed here too, including pop-ups inserted with hierMenu, which
    // CountMenusInBar does not count.
    for (MenuHandle m : mMenus) DisposeMenu(m);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    CloseResFile(mRes);
    DesktopTest::TearDown();
  }

  void InstallBar() {
    // Loads bar 128, whose three menus are 128, 129 and 131 as the bar test checks. SetMenuBar
    // installs them, and the list handle itself is released.
    Handle list = GetNewMBar(128);
    ASSERT_NE(list, nullptr);
    SetMenuBar(list);
    DisposeHandle(list);
  }

  MenuHandle Own(MenuHandle m) {
    mMenus.push_back(m);
    return m;
  }

  // A pop-up of four rates, the third disabled, inserted as a pop-up; menu 303.
  MenuHandle RatesPopup() {
    Str255 t;
    PStr(t, "Rates");
    MenuHandle m = Own(NewMenu(303, t));
    // Semicolons separate items and a leading '(' disables one, so "5 fps" is item 3 and disabled.
    PStr(t, "1 fps;2 fps;(5 fps;10 fps");
    AppendMenu(m, t);
    InsertMenu(m, hierMenu);
    return m;
  }

  static Point TitlePoint(SInt16 index) { return MenuTitlePoint(index); }
  static Point ItemPoint(SInt16 index, SInt16 item) { return MenuItemPoint(index, item); }

  // Takes the queued mouse-down, checks that it lands in the menu bar, and gives its point to
  // MenuSelect, which consumes the rest of the posted drag.
  SInt32 SelectFromBar() {
    EventRecord e = Next(mDownMask);
    EXPECT_EQ(e.what, mouseDown);
    EXPECT_EQ(FindWindow(e.where, nullptr), inMenuBar);
    return MenuSelect(e.where);
  }

  std::string ItemText(MenuHandle m, SInt16 item) {
    Str255 s;
    GetMenuItemText(m, item, s);
    return FromPStr(s);
  }

  SInt16 mRes = 0;
  std::vector<MenuHandle> mMenus;
};

TEST_F(MenusTest, MenuResourcesCarryItemsAndCommands) {
  MenuHandle file = Own(GetMenu(128));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuID(file), 128);
  Str255 title;
  GetMenuTitle(file, title);
  EXPECT_EQ(FromPStr(title), "File");
  ASSERT_EQ(CountMenuItems(file), 5);
  struct Expect {
    const char* text;
    bool enabled;
    SInt16 key;
    MenuCommand command;
  };
  // File's five items: text, whether enabled, command key and command ID. The separator is
  // disabled with neither key nor command.
  const Expect items[] = {{"New", true, 'N', 2}, {"Open…", true, 'O', 3}, {"-", false, 0, 0}, {"Close", false, 'W', 4},
                          {"Quit", true, 'Q', 10}};
  for (SInt16 i = 1; i <= 5; ++i) {
    const Expect& x = items[i - 1];
    EXPECT_EQ(ItemText(file, i), x.text) << i;
    EXPECT_EQ(bool(IsMenuItemEnabled(file, UInt16(i))), x.enabled) << i;
    SInt16 key = -1;
    GetItemCmd(file, i, &key);
    EXPECT_EQ(key, x.key) << i;
    MenuCommand command = -5;
    EXPECT_EQ(GetMenuItemCommandID(file, i, &command), noErr);
    EXPECT_EQ(command, x.command) << i;
  }
  MenuHandle edit = Own(GetMenu(129));
  ASSERT_NE(edit, nullptr);
  SInt16 mark = 0;
  GetItemMark(edit, 4, &mark);
  EXPECT_EQ(mark, checkMark);
  Style style = 0;
  GetItemStyle(edit, 4, &style);
  EXPECT_EQ(style, bold | underline);
  MenuCommand command = 0;
  GetMenuItemCommandID(edit, 5, &command);
  EXPECT_EQ(command, -1);

  EXPECT_EQ(GetMenu(999), nullptr);
  // Bytes cut short, or running on past the last item, are no menu.
  const std::vector<std::vector<UInt8>> broken = {
      {4, 'F', 'i', 'l', 'e', 0, 1, 3, 'N', 'e', 'w', 1, 'N'},  // item cut short
      {4, 'F', 'i', 'l', 'e', 0, 0, 9},                        // a byte after the last item
      {9, 'F'},                                                // title cut short
      {}};
  // Each broken layout is added as a MENU resource under its own ID from 4000, so GetMenu has to
  // parse it and must refuse it.
  SInt16 id = 4000;
  for (const auto& bytes : broken) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    AddResource(h, FourCC("MENU"), id, nullptr);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(GetMenu(id), nullptr) << id;
    ++id;
  }
}

TEST_F(MenusTest, MenuBarFromResourceAndItsEditing) {
  InstallBar();
  ASSERT_EQ(CountMenusInBar(), 3);
  EXPECT_EQ(GetMenuID(GetMenuInBarAt(0)), 128);
  EXPECT_EQ(GetMenuID(GetMenuInBarAt(2)), 131);
  EXPECT_EQ(GetMenuInBarAt(3), nullptr);
  MenuHandle edit = GetMenuHandle(129);
  ASSERT_NE(edit, nullptr);

  // A bar naming a missing menu is refused whole, and what it loaded is released (the sanitizer
  // build checks that nothing leaks).
  EXPECT_EQ(GetNewMBar(130), nullptr);
  // Both calls must return nullptr; the first names a bar that refers to a missing menu.
  EXPECT_EQ(GetNewMBar(777), nullptr);

  Str255 t;
  PStr(t, "Tools");
  MenuHandle tools = NewMenu(200, t);
  InsertMenu(tools, 131);
  EXPECT_EQ(GetMenuInBarAt(2), tools);
  // Inserting a menu that is already in the bar leaves the count at 4.
  InsertMenu(tools, 0);  // already there
  EXPECT_EQ(CountMenusInBar(), 4);
  MenuHandle popup = Own(NewMenu(300, t));
  // A menu inserted with hierMenu can be found by ID but does not count as a bar menu.
  InsertMenu(popup, hierMenu);
  EXPECT_EQ(GetMenuHandle(300), popup);
  EXPECT_EQ(CountMenusInBar(), 4);

  // GetMenuBar saves the list so SetMenuBar can put Edit back after DeleteMenu removed it; the
  // same MenuHandle returns.
  Handle saved = GetMenuBar();
  DeleteMenu(129);
  EXPECT_EQ(GetMenuHandle(129), nullptr);
  EXPECT_EQ(CountMenusInBar(), 3);
  SetMenuBar(saved);
  DisposeHandle(saved);
  EXPECT_EQ(GetMenuHandle(129), edit);
  DisposeMenu(tools);  // leaves the bar with it
  EXPECT_EQ(CountMenusInBar(), 3);
  DeleteMenu(300);
  EXPECT_EQ(GetMenuHandle(300), nullptr);
}

TEST_F(MenusTest, AppendMenuReadsMetacharactersAndSetTextDoesNot) {
  Str255 t;
  PStr(t, "Test");
  MenuHandle m = Own(NewMenu(140, t));
  // The AppendMenu metacharacters: '/' sets a key, '(' disables, '<' adds a style, '!' sets a
  // mark, '^' names an icon and ';' separates items. "(-" and "-" both give disabled separators,
  // and "Ünï/u" shows that text outside ASCII passes through.
  PStr(t, "Open/O;(Disabled;(-;-;Heavy<B<I;Ticked!\x12;^1Icon;(No colors saved;Ünï/u");
  AppendMenu(m, t);
  struct Expect {
    const char* text;
    bool enabled;
    SInt16 key;
    SInt16 mark;
    Style style;
  };
  const Expect items[] = {{"Open", true, 'O', 0, 0},
                          {"Disabled", false, 0, 0, 0},
                          {"-", false, 0, 0, 0},
                          {"-", false, 0, 0, 0},
                          {"Heavy", true, 0, 0, bold | italic},
                          {"Ticked", true, 0, checkMark, 0},
                          {"Icon", true, 0, 0, 0},
                          {"No colors saved", false, 0, 0, 0},
                          {"Ünï", true, 'u', 0, 0}};
  ASSERT_EQ(CountMenuItems(m), std::size(items));
  for (SInt16 i = 1; i <= SInt16(std::size(items)); ++i) {
    const Expect& x = items[i - 1];
    EXPECT_EQ(ItemText(m, i), x.text) << i;
    EXPECT_EQ(bool(IsMenuItemEnabled(m, UInt16(i))), x.enabled) << i;
    SInt16 v = 0;
    GetItemCmd(m, i, &v);
    EXPECT_EQ(v, x.key) << i;
    GetItemMark(m, i, &v);
    EXPECT_EQ(v, x.mark) << i;
    Style s = 0;
    GetItemStyle(m, i, &s);
    EXPECT_EQ(s, x.style) << i;
  }

  // A user's name goes in as typed.
  PStr(t, "(My;palette/X");
  // SetMenuItemText takes the text literally, so '(', ';' and "/X" stay in it and the item stays
  // enabled.
  SetMenuItemText(m, 1, t);
  EXPECT_EQ(ItemText(m, 1), "(My;palette/X");
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));

  // Inserting at the start, in the middle and past the end; deleting out of range does nothing.
  PStr(t, "First");
  // Position 0 inserts before item 1 and a position past the end appends. Inserting "Second;Third"
  // after item 1 adds two items in order.
  InsertMenuItem(m, t, 0);
  PStr(t, "Last");
  InsertMenuItem(m, t, 16000);
  PStr(t, "Second;Third");
  InsertMenuItem(m, t, 1);
  EXPECT_EQ(ItemText(m, 1), "First");
  EXPECT_EQ(ItemText(m, 2), "Second");
  EXPECT_EQ(ItemText(m, 3), "Third");
  EXPECT_EQ(ItemText(m, CountMenuItems(m)), "Last");
  const UInt16 count = CountMenuItems(m);
  // Item 0 and count + 1 are out of range and leave the count unchanged.
  DeleteMenuItem(m, 0);
  DeleteMenuItem(m, SInt16(count + 1));
  EXPECT_EQ(CountMenuItems(m), count);
  DeleteMenuItem(m, 2);
  EXPECT_EQ(ItemText(m, 2), "Third");

  CheckMenuItem(m, 2, true);
  SInt16 mark = 0;
  GetItemMark(m, 2, &mark);
  EXPECT_EQ(mark, checkMark);
  CheckMenuItem(m, 2, false);
  GetItemMark(m, 2, &mark);
  EXPECT_EQ(mark, noMark);
  // Item 0 stands for the whole menu: it reads as disabled while item 2 keeps its own enabled
  // flag.
  DisableMenuItem(m, 0);
  EXPECT_FALSE(IsMenuItemEnabled(m, 0));
  EXPECT_TRUE(IsMenuItemEnabled(m, 2));
  EXPECT_EQ(SetMenuItemCommandID(m, 999, 5), paramErr);
  ItemText(m, 999);  // an empty answer, no crash
}

TEST_F(MenusTest, MenuSelectByDragChoosesTheItemUnderTheRelease) {
  InstallBar();
  // Down on Edit, down the menu to Cut, release.
  PostDrag({TitlePoint(1), ItemPoint(1, 1), ItemPoint(1, 3)});
  EXPECT_EQ(SelectFromBar(), Choice(129, 3));
  EXPECT_EQ(mnu::TheBar().hilited, 129);  // the title stays lit while the command runs
  HiliteMenu(0);
  EXPECT_EQ(mnu::TheBar().hilited, 0);
  EXPECT_TRUE(mnu::OpenMenus().empty());

  // Across the titles: pressed on File, released on Edit's Copy.
  PostDrag({TitlePoint(0), TitlePoint(1), ItemPoint(1, 4)});
  // The press on File's title moves to Edit when the drag crosses it, so the release picks Edit's
  // item 4.
  EXPECT_EQ(SelectFromBar(), Choice(129, 4));
  HiliteMenu(0);

  struct Case {
    const char* what;
    Point release;
  };
  // Each of these releases yields no choice and leaves no title lit.
  const Case refused[] = {
      {"disabled item", ItemPoint(0, 4)},
      {"separator", ItemPoint(0, 3)},
      {"outside any menu", Pt(500, 300)},
  };
  for (const Case& c : refused) {
    PostDrag({TitlePoint(0), c.release});
    EXPECT_EQ(SelectFromBar(), 0) << c.what;
    EXPECT_EQ(mnu::TheBar().hilited, 0) << c.what;
  }

  // A disabled menu opens, but nothing in it can be chosen.
  DisableMenuItem(GetMenuHandle(128), 0);
  // With item 0 disabled, File's whole menu still opens, but an enabled item in it cannot be
  // chosen.
  PostDrag({TitlePoint(0), ItemPoint(0, 1)});
  EXPECT_EQ(SelectFromBar(), 0);
}

TEST_F(MenusTest, AClickOnATitleLeavesTheMenuOpenUntilTheNextClick) {
  InstallBar();
  bool sawOpen = false;
  // The hook runs at each present, so sawOpen records whether the menu was ever drawn open while
  // MenuSelect waited.
  desk::SetPresentHook([&] { sawOpen = sawOpen || !mnu::OpenMenus().empty(); });
  // A press and release on File without moving opens it without a choice. The move and the click
  // on item 1 then choose New.
  PostDrag({TitlePoint(0)});
  mHost->PostMouseMove(ItemPoint(0, 2).h, ItemPoint(0, 2).v);
  PostDrag({ItemPoint(0, 1)});
  EXPECT_EQ(SelectFromBar(), Choice(128, 1));
  EXPECT_TRUE(sawOpen);
  HiliteMenu(0);
  EventRecord e;
  EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &e));  // the menu's clicks are its own

  struct Case {
    const char* what;
    void (*close)(host::HeadlessHost&, Point);
  };
  const Case closes[] = {
      {"click elsewhere", [](host::HeadlessHost& h, Point) { h.PostMouseDown(500, 300), h.PostMouseUp(500, 300); }},
      {"click on the same title", [](host::HeadlessHost& h, Point title) {
         h.PostMouseDown(title.h, title.v), h.PostMouseUp(title.h, title.v);
       }},
      {"escape", [](host::HeadlessHost& h, Point) { h.PostSpecialKey(host::kCharEscape); }},
      {"the application going to the background", [](host::HeadlessHost& h, Point) {
         host::Event e;
         e.kind = host::EventKind::FocusOut;
         h.PostEvent(e);
       }},
  };
  // Each way of closing the menu opened by a click ends with no choice and no open menu. Drain
  // discards whatever is left queued.
  for (const Case& c : closes) {
    PostDrag({TitlePoint(0)});
    c.close(*mHost, TitlePoint(0));
    EXPECT_EQ(SelectFromBar(), 0) << c.what;
    EXPECT_TRUE(mnu::OpenMenus().empty()) << c.what;
    Drain();
  }

  // The application coming to the front while the menu is open (X reports the desktop taking the
  // focus after the click that opened the menu, when a key came first) leaves it open; the resume
  // reaches the application once the menu is done.
  PostDrag({TitlePoint(0)});
  // A focus-in arrives while the menu is open and must not close it.
  host::Event focus;
  focus.kind = host::EventKind::FocusIn;
  mHost->PostEvent(focus);
  PostDrag({ItemPoint(0, 1)});
  EXPECT_EQ(SelectFromBar(), Choice(128, 1)) << "the application coming to the front";
  EXPECT_TRUE(mnu::OpenMenus().empty());
  ASSERT_TRUE(EventAvail(osMask, &e));
  // The deferred resume arrives as an OS event whose message holds suspendResumeMessage in the top
  // byte, with resumeFlag set.
  EXPECT_EQ(e.message, UInt32(suspendResumeMessage) << 24 | resumeFlag);
  Drain();

  // From one open menu to another by a click on its title, then a choice.
  PostDrag({TitlePoint(0)});
  // A click on Edit's title while File is open switches to Edit, and the next click chooses its
  // item 5.
  PostDrag({TitlePoint(1)});
  PostDrag({ItemPoint(1, 5)});
  EXPECT_EQ(SelectFromBar(), Choice(129, 5));
}

TEST_F(MenusTest, MenuKeyFindsEnabledCommandKeys) {
  InstallBar();
  struct Case {
    const char* key;
    uint32_t modifiers;
    SInt32 expected;
  };
  // Command keys need Control, and Shift must match what the item asks for; a disabled item or an
  // unknown letter gives 0.
  const Case cases[] = {
      {"q", host::kModControl, Choice(128, 5)},
      {"Q", host::kModControl | host::kModShift, 0},  // Quit has no Shift
      {"c", host::kModControl, Choice(129, 4)},
      {"w", host::kModControl, 0},  // Close is disabled
      {"q", 0, 0},                  // not a command
      {"k", host::kModControl, 0},  // no such key
  };
  for (const Case& c : cases) {
    mHost->PostKey(c.key, c.modifiers);
    EventRecord e = Next(keyDownMask);
    ASSERT_EQ(e.what, keyDown);
    EXPECT_EQ(MenuEvent(&e), c.expected) << c.key;
    Drain();
    HiliteMenu(0);
  }
  // Disabling item 0 blocks every shortcut in File. Once it is enabled again, MenuKey matches 'n'
  // without regard to case and leaves File's title lit.
  DisableMenuItem(GetMenuHandle(128), 0);
  EXPECT_EQ(MenuKey('N'), 0);
  EnableMenuItem(GetMenuHandle(128), 0);
  EXPECT_EQ(MenuKey('n'), Choice(128, 1));
  EXPECT_EQ(mnu::TheBar().hilited, 128);
  // A zero character matches nothing.
  EXPECT_EQ(MenuKey(0), 0);
}

// Menu 132: Save Ctrl+S, Save As Shift+Ctrl+S, Zoom In Ctrl+=, Zoom Out Ctrl+-, Actual Size
// Shift+Ctrl+0.
TEST_F(MenusTest, ShiftedShortcutsAndPunctuationKeys) {
  // View is appended as a fourth bar menu, so its keys join the search after File's and Edit's.
  InstallBar();
  MenuHandle view = GetMenu(132);
  ASSERT_NE(view, nullptr);
  InsertMenu(view, 0);
  // Only Save As and Actual Size carry kMenuShiftModifier, as the description above the test says.
  const UInt8 expectedModifiers[] = {0, kMenuShiftModifier, 0, 0, kMenuShiftModifier};
  for (SInt16 i = 1; i <= 5; ++i) {
    // Preset to 0xFF, so a call that wrote nothing fails the check.
    UInt8 modifiers = 0xFF;
    EXPECT_EQ(GetMenuItemModifiers(view, i, &modifiers), noErr);
    EXPECT_EQ(modifiers, expectedModifiers[i - 1]) << i;
  }
  struct Case {
    const char* key;
    uint32_t modifiers;
    SInt32 expected;
  };
  const uint32_t ctrl = host::kModControl, shift = host::kModShift;
  const Case cases[] = {
      {"s", ctrl, Choice(132, 1)},
      {"S", ctrl | shift, Choice(132, 2)},
      {"s", ctrl | shift, Choice(132, 2)},  // the letter's case does not matter, Shift does
      {"=", ctrl, Choice(132, 3)},
      {"-", ctrl, Choice(132, 4)},
      {"0", ctrl | shift, Choice(132, 5)},
      {"0", ctrl, 0},          // only the shifted item has 0
      {"=", ctrl | shift, 0},  // only the unshifted item has =
      {"n", ctrl | shift, 0},  // New has no Shift
      {"n", ctrl, Choice(128, 1)},
      {"s", shift, 0},  // no Ctrl: no command
  };
  for (const Case& c : cases) {
    mHost->PostKey(c.key, c.modifiers);
    EventRecord e = Next(keyDownMask);
    ASSERT_EQ(e.what, keyDown);
    EXPECT_EQ(MenuEvent(&e), c.expected) << c.key << " " << c.modifiers;
    Drain();
    HiliteMenu(0);
  }
  // Without a modifiers argument, MenuKey matches the unshifted Save; with shiftKey it matches
  // Save As.
  EXPECT_EQ(MenuKey('S'), Choice(132, 1));
  EXPECT_EQ(MenuKey('S', shiftKey), Choice(132, 2));

  // Modifiers are set and cleared in code; bits other than Shift are dropped.
  EXPECT_EQ(SetMenuItemModifiers(view, 1, 0xFF), noErr);
  // SetMenuItemModifiers kept only the Shift bit of 0xFF, so item 1 now needs Shift like item 2.
  UInt8 modifiers = 0;
  GetMenuItemModifiers(view, 1, &modifiers);
  EXPECT_EQ(modifiers, kMenuShiftModifier);
  // With both S items shifted, the earlier one wins, and an unshifted S matches nothing.
  EXPECT_EQ(MenuKey('S', shiftKey), Choice(132, 1));  // the first shifted S now
  EXPECT_EQ(MenuKey('S'), 0);
  // Item 9 lies past the menu's five items, and a null output pointer is also refused.
  EXPECT_EQ(SetMenuItemModifiers(view, 9, 0), paramErr);
  EXPECT_EQ(GetMenuItemModifiers(view, 1, nullptr), paramErr);

  // Modifier bytes must cover every item exactly.
  const std::vector<std::vector<UInt8>> broken = {
      {1, 'V', 0, 1, 1, 'a', 1, 'A', 0, 0, 0, 0, 0, 0, 1, 1},  // two modifier bytes for one item
      {1, 'V', 0, 2, 1, 'a', 1, 'A', 0, 0, 0, 0, 0, 0, 1, 'b', 1, 'B', 0, 0, 0, 0, 0, 0, 1},  // one for two
  };
  // As with the MENU tests above, each layout gets its own ID from 4100 and GetMenu must refuse
  // it.
  SInt16 id = 4100;
  for (const auto& bytes : broken) {
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    AddResource(h, FourCC("MENU"), id, nullptr);
    EXPECT_EQ(GetMenu(id), nullptr) << id;
    ++id;
  }
}

// Where the dark pixels of the shortcut at the right of an item start and end: the run of ink
// nearest the menu's right edge, set apart from the item's text by the key gap.
struct InkSpan {
  // Both columns stay -1 when no ink is found.
  SInt16 left = -1;
  SInt16 right = -1;
};

// Scans columns leftward from two pixels inside the item's right edge. A column is ink if any
// pixel in it has red, green and blue (bytes 1 to 3 of each four-byte pixel) summing below 300.
// The first inked column sets right and each later one moves left. Twelve blank columns after ink
// end the scan, so the item's text is left out. Ink in columns 180 to 140 followed by twelve
// blanks gives 140 and 180.
InkSpan ShortcutInk(const host::Image& shot, const Rect& item) {
  const auto dark = [&shot](SInt16 h, SInt16 v) {
    const UInt8* p = shot.Row(v) + h * 4;
    return p[1] + p[2] + p[3] < 3 * 100;
  };
  InkSpan span;
  SInt16 blank = 0;
  for (SInt16 h = SInt16(item.right - 2); h > item.left; --h) {
    bool ink = false;
    for (SInt16 v = item.top; v < item.bottom && !ink; ++v) ink = dark(h, v);
    if (ink) {
      if (span.right < 0) span.right = h;
      span.left = h;
      blank = 0;
    } else if (span.right >= 0 && ++blank >= 12) {
      break;
    }
  }
  return span;
}

TEST_F(MenusTest, DrawnMenuShowsShortcutsAsLinuxUsersReadThem) {
  InstallBar();
  MenuHandle view = GetMenu(132);
  ASSERT_NE(view, nullptr);
  InsertMenu(view, 0);
  // Bar 128 holds three menus, so View inserted at the end sits at index 3.
  const SInt16 index = 3;
  ASSERT_EQ(GetMenuInBarAt(index), view);

  host::Image shot;
  desk::SetPresentHook([&] {
    // Snapshots while Actual Size (item 5) is hot, before the release outside the menu closes it.
    if (!mnu::OpenMenus().empty() && mnu::OpenMenus().front().hot == 5) shot = mHost->Snapshot();
  });
  // Releasing at (600, 400), outside the menu, makes no choice, so SelectFromBar returns 0.
  PostDrag({TitlePoint(index), ItemPoint(index, 5), Pt(600, 400)});
  EXPECT_EQ(SelectFromBar(), 0);
  desk::SetPresentHook(nullptr);
  ASSERT_GT(shot.width, 0);
  SaveScreenshot("menu_shortcuts", shot);

  // Rebuilds the pulled-down menu's geometry so item rectangles match what the snapshot shows.
  const mnu::OpenMenu open = PulledDownMenu(index);
  MenuInfo* menu = open.menu;
  // "Ctrl+S" and "Shift+Ctrl+S" end at the same right margin; the shifted one reaches further left
  // by the width of "Shift+".
  const InkSpan save = ShortcutInk(shot, mnu::ItemRect(open, 1));
  const InkSpan saveAs = ShortcutInk(shot, mnu::ItemRect(open, 2));
  const InkSpan zoomIn = ShortcutInk(shot, mnu::ItemRect(open, 3));
  ASSERT_GT(save.left, 0);
  ASSERT_GT(saveAs.left, 0);
  EXPECT_NEAR(save.right, saveAs.right, 1);
  // "Shift+" must widen the span leftward by between 20 and 60 pixels while the right ends agree.
  EXPECT_GT(save.left - saveAs.left, 20);
  EXPECT_LT(save.left - saveAs.left, 60);
  // "Ctrl+=" is as wide as "Ctrl+S" give or take the last character.
  EXPECT_NEAR(zoomIn.left, save.left, 4);
  // ShortcutText spells the keys as "Shift+" and "Ctrl+" followed by the key itself; punctuation
  // keys such as '-' appear unchanged.
  EXPECT_EQ(mnu::ShortcutText(menu->items[0]), "Ctrl+S");
  EXPECT_EQ(mnu::ShortcutText(menu->items[1]), "Shift+Ctrl+S");
  EXPECT_EQ(mnu::ShortcutText(menu->items[3]), "Ctrl+-");
  EXPECT_EQ(mnu::ShortcutText(menu->items[4]), "Shift+Ctrl+0");
}

TEST_F(MenusTest, PopUpMenuPlacesTheItemAtThePointAndTracks) {
  MenuHandle m = RatesPopup();

  const SInt16 top = 200, left = 300;
  // Item 2's top is placed at top. With rows 18 pixels high, top + 9 is item 2's middle and top +
  // 9 - 18 is item 1's.
  const Point first = Pt(left + 20, top + 9 - 18);  // item 2 is placed at top: item 1 is one row up
  PostDrag({Pt(left + 20, top + 9), Pt(left + 20, top + 9 + 36)});
  mnu::OpenMenu seen{};
  desk::SetPresentHook([&] {
    if (!mnu::OpenMenus().empty()) seen = mnu::OpenMenus().front();
  });
  ASSERT_EQ(Next(mDownMask).what, mouseDown);
  // The low 16 bits are the item number: releasing 36 pixels (two rows) below item 2 picks item 4.
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 2) & 0xFFFF, 4);
  EXPECT_EQ(mnu::ItemRect(seen, 2).top, top);
  EXPECT_EQ(mnu::ItemRect(seen, 1).top, first.v - 9);

  struct Case {
    const char* what;
    Point release;
    SInt32 expected;
  };
  // 18 pixels below item 2 is item 3, which is disabled, and a return to item 2 chooses it.
  const Case cases[] = {
      {"dragged to a disabled item", Pt(left + 20, top + 9 + 18), 0},
      {"dragged outside", Pt(10, 400), 0},
      {"dragged away and back", Pt(left + 20, top + 9), Choice(303, 2)},
  };
  for (const Case& c : cases) {
    PostDrag({Pt(left + 20, top + 9), Pt(left + 20, top + 9 + 36), c.release});
    ASSERT_EQ(Next(mDownMask).what, mouseDown);
    EXPECT_EQ(PopUpMenuSelect(m, top, left, 2), c.expected) << c.what;
  }
  // Near the bottom of the screen the menu moves up to fit.
  PostDrag({Pt(20, 475)});
  mHost->PostSpecialKey(host::kCharEscape);
  ASSERT_EQ(Next(mDownMask).what, mouseDown);
  PopUpMenuSelect(m, 475, 600, 1);
  EXPECT_LE(seen.bounds.bottom, 480);
  EXPECT_LE(seen.bounds.right, 640);
  // A null menu returns 0 without tracking.
  EXPECT_EQ(PopUpMenuSelect(nullptr, 0, 0, 1), 0);
}

// A click (press and release in place) opens a pop-up and leaves it open, as the bar's menus do:
// the next click decides.
TEST_F(MenusTest, AClickLeavesAPopUpMenuOpenUntilTheNextClick) {
  MenuHandle m = RatesPopup();
  const SInt16 top = 200, left = 300;
  // item(n) is the middle of item n, 18 pixels per row counted from item 2 at top + 9.
  const auto item = [&](SInt16 n) { return Pt(left + 20, SInt16(top + 9 + 18 * (n - 2))); };
  host::Image open;
  desk::SetPresentHook([&] {
    // Keeps only the first frame drawn with the pop-up open.
    if (!mnu::OpenMenus().empty() && open.width == 0) open = mHost->Snapshot();
  });

  struct Case {
    const char* what;
    std::function<void()> then;
    SInt32 expected;
  };
  const Case cases[] = {
      {"a click on an item", [&] { PostDrag({item(4)}); }, Choice(303, 4)},
      {"a click on the item shown", [&] { PostDrag({Pt(left + 60, top + 9)}); }, Choice(303, 2)},
      {"a click on a disabled item, then on another", [&] { PostDrag({item(3)}), PostDrag({item(1)}); }, Choice(303, 1)},
      {"a drag inside the menu", [&] { PostDrag({item(1), item(4)}); }, Choice(303, 4)},
      {"a click elsewhere", [&] { PostDrag({Pt(10, 400)}); }, 0},
      {"Escape", [&] { mHost->PostSpecialKey(host::kCharEscape); }, 0},
      {"no further input", [] {}, 0},
  };
  for (const Case& c : cases) {
    // A click on item 2's middle opens the pop-up, and c.then queues what follows before tracking
    // starts.
    PostDrag({item(2)});
    c.then();
    ASSERT_EQ(Next(mDownMask).what, mouseDown);
    EXPECT_EQ(PopUpMenuSelect(m, top, left, 2), c.expected) << c.what;
    EXPECT_TRUE(mnu::OpenMenus().empty()) << c.what;
    // The menu's clicks are its own.
    EventRecord e;
    EXPECT_FALSE(EventAvail(mDownMask | mUpMask, &e)) << c.what;
    Drain();
  }
  desk::SetPresentHook(nullptr);
  ASSERT_GT(open.width, 0);
  SaveScreenshot("popup_open_after_click", open);
}

TEST_F(MenusTest, DesktopWithMenuBarWindowsAndAnOpenMenu) {
  InstallBar();
  Str255 t;
  PStr(t, "Untitled 1");
  const Rect docRect = {70, 40, 380, 420};
  // -1 as the behind argument puts a window in front, while nullptr puts Back behind the others.
  WindowPtr doc = NewCWindow(nullptr, &docRect, t, true, zoomDocProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  SetPort(doc);
  const RGBColor sky = {0x9999, 0xCCCC, 0xFFFF};
  RGBForeColor(&sky);
  const Rect inner = {20, 20, 200, 300};
  PaintRect(&inner);
  PStr(t, "Tools");
  const Rect toolRect = {90, 470, 300, 560};
  WindowPtr tools = NewCWindow(nullptr, &toolRect, t, true, floatProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(tools, nullptr);
  PStr(t, "Back");
  const Rect backRect = {250, 300, 440, 600};
  WindowPtr back = NewCWindow(nullptr, &backRect, t, true, zoomDocProc, nullptr, true, 0);
  SetPort(back);
  const Rect all = {0, 0, 190, 300};
  PaintRect(&all);

  host::Image shot;
  desk::SetPresentHook([&] {
    // Captures the frame in which Cut, item 3 of Edit, is hot.
    if (!mnu::OpenMenus().empty() && mnu::OpenMenus().front().hot == 3) shot = mHost->Snapshot();
  });
  PostDrag({TitlePoint(1), ItemPoint(1, 1), ItemPoint(1, 3), Pt(500, 300)});
  EXPECT_EQ(SelectFromBar(), 0);
  ASSERT_GT(shot.width, 0);
  SaveScreenshot("desktop_menu", shot);

  // Each pixel has four bytes with red, green and blue in bytes 1 to 3; at() packs them as
  // 0xRRGGBB to compare with Rgb.
  const auto at = [&shot](SInt16 h, SInt16 v) {
    const UInt8* p = shot.Row(v) + h * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  };
  EXPECT_EQ(at(600, 5), Rgb(look::kMenuBarFill));
  EXPECT_EQ(at(mnu::TitleRect(1).left + 2, 3), Rgb(look::kHilite));
  const Point cut = ItemPoint(1, 3);
  EXPECT_EQ(at(SInt16(cut.h - 15), cut.v), Rgb(look::kHilite));
  EXPECT_EQ(at(SInt16(cut.h - 15), ItemPoint(1, 1).v - 6), Rgb(look::kMenuFill));
  // The sky colour 0x9999, 0xCCCC, 0xFFFF reduces to 0x99CCFF in 8-bit components.
  EXPECT_EQ(at(300, 200), 0x99CCFFu);                        // the document's own drawing
  EXPECT_EQ(at(500, 270), Rgb(look::kBody));                   // the floating window above the back one
  EXPECT_EQ(at(580, 270), 0x000000u);
  EXPECT_EQ(at(610, 460), Rgb(look::kDesktop));
}

TEST_F(MenusTest, CompilerRefusesBrokenMenus) {
  // The process ID in the folder name keeps concurrent runs from sharing files.
  const fs::path dir = fs::temp_directory_path() / ("kino_menus_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* what;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"unknown item field", "- {type: 'MENU', id: 1, title: F, items: [{text: a, cmd: 3}]}", "'cmd'"},
      {"item without text", "- {type: 'MENU', id: 1, title: F, items: [{key: a}]}", "items[1]"},
      {"key of two characters", "- {type: 'MENU', id: 1, title: F, items: [{text: a, key: ab}]}", "key"},
      {"unknown mark", "- {type: 'MENU', id: 1, title: F, items: [{text: a, mark: tick}]}", "mark"},
      {"unknown style", "- {type: 'MENU', id: 1, title: F, items: [{text: a, style: [heavy]}]}", "heavy"},
      {"enabled not a flag", "- {type: 'MENU', id: 1, title: F, items: [{text: a, enabled: maybe}]}", "enabled"},
      {"command too large", "- {type: 'MENU', id: 1, title: F, items: [{text: a, command: 4294967296}]}", "command"},
      {"menu id not a number", "- {type: 'MBAR', id: 1, menus: [128, x]}", "menus[2]"},
      {"shift without a key", "- {type: 'MENU', id: 1, title: F, items: [{text: a, shift: true}]}", "no command key"},
      {"shift not a flag", "- {type: 'MENU', id: 1, title: F, items: [{text: a, key: A, shift: 1}]}", "shift"},
  };
  for (const Case& c : cases) {
    const fs::path source = dir / "broken.yaml";
    const fs::path output = dir / "out.rsrc";
    const fs::path errors = dir / "errors.txt";
    std::ofstream(source) << c.source << "\n";
    // Runs the resource compiler through the shell with standard error sent to the errors file;
    // every path is single-quoted.
    const std::string command = std::string("'") + KINO_RESCOMP + "' -o '" + output.string() + "' '" +
                                source.string() + "' 2>'" + errors.string() + "'";
    // A broken source must make the compiler exit non-zero, write no output file, and name the
    // faulty field or value in its message.
    EXPECT_NE(std::system(command.c_str()), 0) << c.what;
    EXPECT_FALSE(fs::exists(output)) << c.what;
    std::ifstream in(errors);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  }
  fs::remove_all(dir);
}

}  // namespace
