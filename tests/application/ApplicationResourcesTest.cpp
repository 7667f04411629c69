// The application's resource file: every command reachable from a menu, the undo texts and save
// question, and each picture, cursor, pattern, text style, alert and the about box as the program
// reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "application/LayoutTestSupport.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostPng.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/QDPictures.h"
#include "platform/toolbox/Quickdraw.h"
#include "platform/toolbox/TextLayout.h"

namespace {

// Commands the application and the document answer (handled, or given a status): the framework's and
// the application's own, and the document's rows. A menu item whose command has none of these is
// named by the test below.
const std::set<SInt32> kAnsweredCommands = [] {
  std::set<SInt32> c;
  // The framework's
  for (SInt32 n : {cmd_About, cmd_New, cmd_Open, cmd_Close}) c.insert(n);
  // The application's
  for (SInt32 n :
       {cmd_KLToolsWindow, cmd_KLFramesWindow, cmd_KLPaletteWindow, cmd_KLBackgroundWindow, cmd_KLPreferences})
    c.insert(n);
  // The document's
  for (const KLDocCommand& row : KLEveryDocCommand()) c.insert(row.command);
  return c;
}();

// The framework's own commands that the menus must offer: Quit and Undo.
const std::set<SInt32> kFrameworkCommands = {cmd_Quit, cmd_Undo};

// Answered commands that no menu item needs: swallowed or answered with nothing (Revert, Print,
// Print One, Rotate), given a status only (the reserved ones), the second Preferences number, and
// those the canvas tools and the background-colour window send themselves.
const std::set<SInt32> kNoUserRoad = [] {
  std::set<SInt32> c = {cmd_Revert, cmd_Print};
  for (SInt32 n : {cmd_KLPrintOne, cmd_KLRotate, cmd_KLReservedCurrentFrame1, cmd_KLReservedCurrentFrame2,
                   cmd_KLReservedCurrentFrame3, cmd_KLReservedSelected, cmd_KLReservedAlways1, cmd_KLReservedAlways2,
                   cmd_KLReservedAlways3, cmd_KLPreferences})
    c.insert(n);
  for (SInt32 n : {cmd_KLSetBackgroundColor, cmd_KLZoomIn, cmd_KLZoomOut, cmd_KLDropper, cmd_KLMove, cmd_KLCropToRect,
                   cmd_KLAlphaBrush, cmd_KLDefuzzBrush})
    c.insert(n);
  return c;
}();

// The layouts of the windows and dialogs whose controls may send commands.
constexpr ResIDT kLayouts[] = {1, 2, 3, 4, 6, 10, 18, 31000, 31001};

// The menus of the bar and the Window menu, which the program adds at the end when it starts.
constexpr SInt16 kMenuBarID = 129;
constexpr SInt16 kWindowMenuID = 131;

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string IndString(SInt16 list, SInt16 index) {
  Str255 text;
  GetIndString(text, list, index);
  return Text(text);
}

struct PString {
  explicit PString(const std::string& s) {
    bytes[0] = UInt8(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
  Str255 bytes{};
};

class ApplicationResources : public ::testing::Test {
 protected:
  void SetUp() override {
    mHost = &host::StartHeadless(800, 600);
    mRes = OpenResFileAtPath(KINO_APP_RSRC);
    ASSERT_GT(mRes, 0) << "ResError " << ResError();
    ClearShownAlerts();
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    for (MenuHandle m : mMenus) DisposeMenu(m);
    CloseResFile(mRes);
    ClearShownAlerts();
    host::StopHost();
  }

  // A menu from its resource, disposed of after the test.
  MenuHandle Menu(SInt16 id) {
    MenuHandle m = GetMenu(id);
    if (m) mMenus.push_back(m);
    return m;
  }

  // The menus a user sees in the bar: those of 'MBAR' 129, then the Window menu.
  std::vector<MenuHandle> BarMenus() {
    Handle bar = GetResource(FourCC("MBAR"), kMenuBarID);
    EXPECT_NE(bar, nullptr);
    std::vector<SInt16> ids;
    if (bar) {
      const auto* p = reinterpret_cast<const UInt8*>(*bar);
      const int count = (p[0] << 8) | p[1];
      EXPECT_EQ(GetHandleSize(bar), Size(2 + 2 * count));
      for (int i = 0; i < count; ++i) ids.push_back(SInt16((p[2 + 2 * i] << 8) | p[3 + 2 * i]));
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kWindowMenuID), 0) << "the program adds the Window menu itself";
    ids.push_back(kWindowMenuID);
    std::vector<MenuHandle> menus;
    for (SInt16 id : ids) {
      MenuHandle m = Menu(id);
      EXPECT_NE(m, nullptr) << "MENU " << id;
      if (m) menus.push_back(m);
    }
    return menus;
  }

  // A click at the centre of an item of the front dialog or alert.
  void ClickItem(DialogItemIndex item) {
    DialogRef dialog = GetDialogFromWindow(FrontWindow());
    DialogItemType type;
    Handle handle;
    Rect box, content;
    GetDialogItem(dialog, item, &type, &handle, &box);
    GetWindowBounds(dialog, kWindowContentRgn, &content);
    const int h = content.left + (box.left + box.right) / 2, v = content.top + (box.top + box.bottom) / 2;
    mHost->PostMouseDown(h, v, 0);
    mHost->PostMouseUp(h, v, 0);
  }

  void SaveScreen(const std::string& name) {
    std::filesystem::create_directories(KINO_SCREENS_DIR);
    EXPECT_TRUE(host::WritePng(std::string(KINO_SCREENS_DIR) + "/" + name + ".png", mHost->Snapshot()));
  }

  host::HeadlessHost* mHost = nullptr;
  SInt16 mRes = 0;
  std::vector<MenuHandle> mMenus;
};

TEST_F(ApplicationResources, EveryCommandWithAUserRoadIsOnAMenuOrAControlAndEveryMenuCommandIsAnswered) {
  std::map<SInt32, std::string> onMenus;  // command → where it is
  for (MenuHandle m : BarMenus()) {
    Str255 title;
    GetMenuTitle(m, title);
    for (SInt16 item = 1; item <= SInt16(CountMenuItems(m)); ++item) {
      MenuCommand command = 0;
      ASSERT_EQ(GetMenuItemCommandID(m, item, &command), noErr);
      if (command == 0) continue;
      Str255 text;
      GetMenuItemText(m, item, text);
      const std::string where = Text(title) + " > " + Text(text);
      EXPECT_TRUE(onMenus.emplace(command, where).second)
          << "command " << command << " is on two items: " << onMenus[command] << " and " << where;
      EXPECT_TRUE(kAnsweredCommands.count(command) || kFrameworkCommands.count(command))
          << where << " sends " << command << ", which nothing answers";
    }
  }
  // A control of a layout is a road too.
  std::set<SInt32> sentByControls;
  {
    const FrameworkClasses classes;
    for (ResIDT layout : kLayouts) {
      std::unique_ptr<LWindow> window = BuildLayout(layout);
      ASSERT_NE(window, nullptr) << "PPob " << layout;
      for (MessageT message : ControlMessages(*window)) sentByControls.insert(message);
    }
  }
  std::set<SInt32> needed = kFrameworkCommands;
  for (SInt32 c : kAnsweredCommands) {
    if (!kNoUserRoad.count(c)) needed.insert(c);
  }
  for (SInt32 c : needed) {
    EXPECT_TRUE(onMenus.count(c) || sentByControls.count(c)) << "command " << c << " is on no menu and no control";
  }
}

TEST_F(ApplicationResources, NoTwoMenuItemsShareAShortcut) {
  std::map<std::pair<SInt16, bool>, std::string> taken;  // (key, with Shift) → the item
  for (MenuHandle m : BarMenus()) {
    for (SInt16 item = 1; item <= SInt16(CountMenuItems(m)); ++item) {
      SInt16 key = 0;
      GetItemCmd(m, item, &key);
      if (key == 0) continue;
      UInt8 modifiers = 0;
      ASSERT_EQ(GetMenuItemModifiers(m, item, &modifiers), noErr);
      Str255 text;
      GetMenuItemText(m, item, text);
      const auto shortcut = std::make_pair(SInt16(std::toupper(key)), (modifiers & kMenuShiftModifier) != 0);
      const auto [at, added] = taken.emplace(shortcut, Text(text));
      EXPECT_TRUE(added) << Text(text) << " and " << at->second << " share a shortcut";
    }
  }
  EXPECT_GT(taken.size(), 10u);
}

TEST_F(ApplicationResources, MenuShortcutsLeaveTheDigitsToTheWindowMenu) {
  // Document windows take Ctrl+1 to Ctrl+9 in the Window menu.
  for (MenuHandle m : BarMenus()) {
    for (SInt16 item = 1; item <= SInt16(CountMenuItems(m)); ++item) {
      SInt16 key = 0;
      GetItemCmd(m, item, &key);
      EXPECT_FALSE(key >= '1' && key <= '9') << "MENU " << GetMenuID(m) << " item " << item;
    }
  }
}

TEST_F(ApplicationResources, PopupMenusHaveTheItemsTheirOwnersCountOn) {
  // The transfer rates: items 1-10, each a caption the document window shows.
  MenuHandle rates = Menu(303);
  ASSERT_NE(rates, nullptr);
  ASSERT_EQ(CountMenuItems(rates), 10u);
  for (SInt16 item = 1; item <= 10; ++item) {
    Str255 text;
    GetMenuItemText(rates, item, text);
    EXPECT_GT(text[0], 0) << "rate " << item;
  }
  // The background-colour window's popup: 1 save, 2 remove, 4 white, 5 black, 3 and 6 separators,
  // saved colours appended after item 6.
  MenuHandle colours = Menu(313);
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(CountMenuItems(colours), 6u);
  for (SInt16 separator : {3, 6}) {
    Str255 text;
    GetMenuItemText(colours, separator, text);
    EXPECT_EQ(Text(text), "-") << "item " << separator;
  }
  // Popups filled with the saved palettes when their dialog opens start empty.
  for (SInt16 id : {311, 312}) {
    MenuHandle m = Menu(id);
    ASSERT_NE(m, nullptr) << "MENU " << id;
    EXPECT_EQ(CountMenuItems(m), 0u) << "MENU " << id;
  }
  // The preferences dialog's pages: item n shows page pane n + 2, and pane 7 is the popup itself.
  MenuHandle pages = Menu(310);
  ASSERT_NE(pages, nullptr);
  EXPECT_GE(CountMenuItems(pages), 1u);
  EXPECT_LE(CountMenuItems(pages), 4u);
}

TEST_F(ApplicationResources, EveryUndoTextAndTheSaveQuestionExist) {
  // Items the actions name; 11, 13, 14 and 15 belong to none, 45 is the movie import's.
  for (SInt16 item = 1; item <= 45; ++item) {
    if (item == 11 || (item >= 13 && item <= 15)) continue;
    const std::string redo = IndString(5000, item), undo = IndString(5001, item);
    ASSERT_GT(redo.size(), 5u) << "STR# 5000 item " << item;
    ASSERT_GT(undo.size(), 5u) << "STR# 5001 item " << item;
    EXPECT_EQ(redo.substr(0, 5), "Redo ") << "STR# 5000 item " << item;
    EXPECT_EQ(undo.substr(0, 5), "Undo ") << "STR# 5001 item " << item;
    EXPECT_EQ(redo.substr(5), undo.substr(5)) << "item " << item << " names two different actions";
  }
  EXPECT_FALSE(IndString(200, 1).empty());
  EXPECT_FALSE(IndString(150, 1).empty());
}

TEST_F(ApplicationResources, PicturesHaveTheSizesTheirOwnersDrawThemAt) {
  struct Group {
    const char* what;
    std::vector<SInt16> ids;
    SInt16 width, height;  // 0: any, but the same for the whole group
  };
  std::vector<SInt16> tools;
  for (SInt16 base : {3000, 3100, 3200, 3300}) {
    for (SInt16 t = 11; t <= 17; ++t) tools.push_back(SInt16(base + t));
  }
  std::vector<SInt16> credits;
  for (SInt16 id = 1200; id <= 1210; ++id) credits.push_back(id);
  const Group groups[] = {
      {"credit strip", credits, 180, 16},
      {"frame row button", {180, 181, 182, 183}, 24, 40},
      {"document window buttons", {151, 155, 161, 165, 152, 153, 154, 162, 163, 164}, 0, 0},
      {"onion-skin buttons", {171, 172, 173, 174, 175, 176, 177, 178, 185, 186, 187, 188}, 0, 0},
      {"trash button", {190, 191}, 0, 0},
      {"titled button", {192, 193}, 0, 0},
      {"disclosure triangle", {194, 195, 196, 197}, 16, 16},
      {"tool buttons", tools, 0, 0},
      {"about box", {1111}, 0, 0},
      {"about box", {1112}, 0, 0},
      {"about box", {1113}, 0, 0},
  };
  for (const Group& g : groups) {
    SInt16 width = g.width, height = g.height;
    for (SInt16 id : g.ids) {
      PicHandle pic = GetPicture(id);
      ASSERT_NE(pic, nullptr) << g.what << " PICT " << id;
      Rect frame;
      QDGetPictureBounds(pic, &frame);
      KillPicture(pic);
      if (width == 0) width = SInt16(frame.right - frame.left), height = SInt16(frame.bottom - frame.top);
      EXPECT_EQ(frame.right - frame.left, width) << g.what << " PICT " << id;
      EXPECT_EQ(frame.bottom - frame.top, height) << g.what << " PICT " << id;
    }
  }
}

TEST_F(ApplicationResources, CursorsPatternsIconsAndTextTraitsLoad) {
  for (SInt16 id : {136, 137, 138, 139, 140, 141, 143, 238}) {
    CursHandle cursor = GetCursor(id);
    ASSERT_NE(cursor, nullptr) << "CURS " << id;
    const Cursor& c = **cursor;
    EXPECT_TRUE(c.hotSpot.h >= 0 && c.hotSpot.h < 16 && c.hotSpot.v >= 0 && c.hotSpot.v < 16) << "CURS " << id;
    // The hot spot is where the tool acts: it must be a pixel the user sees.
    const UInt16 bit = UInt16(0x8000u >> c.hotSpot.h);
    EXPECT_TRUE((c.mask[c.hotSpot.v] & bit) || (c.data[c.hotSpot.v] & bit)) << "CURS " << id;
  }
  for (SInt16 id : {5016, 5017}) {
    PixPatHandle pat = GetPixPat(id);
    EXPECT_NE(pat, nullptr) << "ppat " << id;
    if (pat) DisposePixPat(pat);
  }
  // The arrow pop-ups draw the first small icon of 'SICN' 128: 16 rows of 16 bits, some of them set.
  Handle icons = GetResource(FourCC("SICN"), 128);
  ASSERT_NE(icons, nullptr);
  const Size iconBytes = GetHandleSize(icons);
  EXPECT_GE(iconBytes, 32);
  EXPECT_EQ(iconBytes % 32, 0);
  const auto* bits = reinterpret_cast<const UInt8*>(*icons);
  EXPECT_TRUE(std::any_of(bits, bits + std::min<Size>(iconBytes, 32), [](UInt8 b) { return b != 0; }));
  // The first field is the text size. Frame rows set their three lines 11 pixels apart, and the
  // palette window's caption starts 14 - size from the top, so their traits stay within 11.
  for (SInt16 id : {130, 132, 133, 135, 137}) {
    Handle traits = GetResource(FourCC("Txtr"), id);
    ASSERT_NE(traits, nullptr) << "Txtr " << id;
    ASSERT_GE(GetHandleSize(traits), 2);
    const auto* p = reinterpret_cast<const UInt8*>(*traits);
    const SInt16 size = SInt16((p[0] << 8) | p[1]);
    EXPECT_GT(size, 0) << "Txtr " << id;
    if (id != 137) {
      EXPECT_LE(size, 11) << "Txtr " << id;
    }
  }
}

TEST_F(ApplicationResources, TheAboutBoxLeavesRoomForTheCreditStripAndTheNotices) {
  DialogRef about = GetNewDialog(1111, nullptr, reinterpret_cast<WindowPtr>(-1));
  ASSERT_NE(about, nullptr);
  Rect content;
  GetWindowBounds(about, kWindowContentRgn, &content);
  EXPECT_GE(content.right - content.left, 468);
  EXPECT_GE(content.bottom - content.top, 320);
  // Drawn by the program itself, over no item.
  const Rect strip{217, 139, 233, 319}, notices{277, 0, 320, 468};
  EXPECT_EQ(CountDITL(about), 4);
  for (DialogItemIndex item = 1; item <= 4; ++item) {
    DialogItemType type;
    Handle handle;
    Rect box, overlap;
    GetDialogItem(about, item, &type, &handle, &box);
    EXPECT_FALSE(SectRect(&box, &strip, &overlap)) << "item " << item;
    EXPECT_FALSE(SectRect(&box, &notices, &overlap)) << "item " << item;
    if (item == 1) {
      EXPECT_EQ(type & ~kItemDisableBit, kButtonDialogItem);
      continue;
    }
    // Pictures 1111-1113 are drawn into items 2-4: at their own size, never scaled.
    PicHandle pic = GetPicture(SInt16(1109 + item));
    ASSERT_NE(pic, nullptr);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    KillPicture(pic);
    EXPECT_EQ(box.right - box.left, frame.right - frame.left) << "item " << item;
    EXPECT_EQ(box.bottom - box.top, frame.bottom - frame.top) << "item " << item;
  }
  // As the user sees it once the strip has moved on to its first credit.
  ShowWindow(about);
  DrawDialog(about);
  SetPort(reinterpret_cast<GrafPtr>(GetDialogPort(about)));
  PicHandle credit = GetPicture(1200);
  ASSERT_NE(credit, nullptr);
  DrawPicture(credit, &strip);
  KillPicture(credit);
  desk::Present();
  SaveScreen("about_box");
  DisposeDialog(about);
}

TEST_F(ApplicationResources, SaveQuestionsShowTheQuestionAndTheNameAndAnswerSaveCancelDiscard) {
  struct Case {
    SInt16 alert;
    std::function<void()> answer;
    DialogItemIndex expected;
  };
  const Case cases[] = {
      {402, [&] { mHost->PostSpecialKey(host::kCharReturn); }, 1},
      {402, [&] { mHost->PostSpecialKey(host::kCharEscape); }, 2},
      {401, [&] { mHost->PostSpecialKey(host::kCharReturn); }, 1},
      {401, [&] { mHost->PostKey(".", host::kModControl); }, 2},
      {402, [&] { ClickItem(3); }, 3},
      {401, [&] { ClickItem(3); }, 3},
  };
  const std::string question = IndString(200, 1);
  ParamText(PString(question).bytes, PString("Walk cycle.gif").bytes, PString("").bytes, PString("").bytes);
  for (const Case& c : cases) {
    bool answered = false;
    desk::SetPresentHook([&] {
      if (!answered && FrontWindow()) {
        answered = true;
        if (&c == &cases[0]) SaveScreen("save_question");
        c.answer();
      }
    });
    EXPECT_EQ(CautionAlert(c.alert, nullptr), c.expected) << "ALRT " << c.alert;
    desk::SetPresentHook(nullptr);
  }
  ASSERT_EQ(ShownAlerts().size(), std::size(cases));
  for (const ShownAlert& shown : ShownAlerts()) {
    EXPECT_FALSE(shown.builtIn) << "ALRT " << shown.alertID;
    std::string all;
    for (const std::string& t : shown.texts) all += t + "\n";
    EXPECT_NE(all.find(question), std::string::npos) << all;
    EXPECT_NE(all.find("“Walk cycle.gif”"), std::string::npos) << all;
  }
}

// The save questions' text box holds every line of its text, however long the document's name, and
// the buttons stay below it inside the alert: the questions of closing or quitting with changes (the
// question in ^0, the name in ^1), the one asked before saving over a file another program changed
// (the name in ^0), through a link put in its place (the name, and in ^1 the path the link leads to,
// as long as 255 bytes), or making anew a file that is gone (the name, and its folder in ^1).
TEST_F(ApplicationResources, TheSaveQuestionsShowTheirWholeTextAboveTheirButtons) {
  const std::string question = IndString(200, 1);
  const std::string names[] = {"Walk cycle.gif", "Walk cycle of the horse at full gallop, frames 1 to 24, copy.gi"};
  std::string longPath = "/home/someone";
  while (longPath.size() < 230) longPath += "/Animations of the horse at full gallop";
  longPath = longPath.substr(0, 230) + "/Walk cycle of the horse.gif";
  longPath = longPath.substr(0, 255);
  struct Alert {
    SInt16 id;
    DialogItemIndex buttons;
    SInt32 leastLines;  // the question, the name and the warning, with a blank line between each
    const char* screen;  // of the long name
    DialogItemIndex cancel;
  };
  const Alert alerts[] = {{402, 3, 5, "save_question_long_name", 2},
                          {401, 3, 5, nullptr, 2},
                          {403, 2, 3, "save_over_changed_file", 1},
                          {404, 2, 4, "save_through_planted_link", 1},
                          {405, 2, 3, "save_gone_file", 2}};
  for (const std::string& name : names) {
    for (const Alert& alert : alerts) {
      SCOPED_TRACE("ALRT " + std::to_string(alert.id) + ", " + name);
      if (alert.id == 403)
        ParamText(PString(name).bytes, PString("").bytes, PString("").bytes, PString("").bytes);
      else if (alert.id == 404)
        ParamText(PString(name).bytes, PString(longPath).bytes, PString("").bytes, PString("").bytes);
      else if (alert.id == 405)
        ParamText(PString(name).bytes, PString(longPath.substr(0, longPath.rfind('/'))).bytes, PString("").bytes,
                  PString("").bytes);
      else
        ParamText(PString(question).bytes, PString(name).bytes, PString("").bytes, PString("").bytes);
      ClearShownAlerts();
      Rect text{}, window{};
      std::vector<Rect> buttons;
      SInt32 lines = 0, lineHeight = 0;
      bool answered = false;
      desk::SetPresentHook([&] {
        if (answered || !FrontWindow() || ShownAlerts().empty()) return;
        answered = true;
        DialogRef dialog = GetDialogFromWindow(FrontWindow());
        DialogItemType type;
        Handle handle;
        for (DialogItemIndex item = 1; item <= alert.buttons; ++item) {
          Rect box;
          GetDialogItem(dialog, item, &type, &handle, &box);
          buttons.push_back(box);
        }
        GetDialogItem(dialog, alert.buttons + 1, &type, &handle, &text);
        GetPortBounds(GetDialogPort(dialog), &window);
        // The text as shown, laid out in the dialog's font in the box's width.
        GrafPtr saved;
        GetPort(&saved);
        SetPort(reinterpret_cast<GrafPtr>(GetDialogPort(dialog)));
        TextFont(applFont);
        TextSize(12);
        TextFace(normal);
        FontInfo info;
        GetFontInfo(&info);
        lineHeight = info.ascent + info.descent + info.leading;
        lines = SInt32(txt::LineStarts(ShownAlerts().back().texts.at(0), text.right - text.left).size());
        SetPort(saved);
        if (alert.screen && name.size() > 20) SaveScreen(alert.screen);
        if (alert.id == 403 && name.size() < 20) SaveScreen("save_over_changed_file_short_name");
        mHost->PostSpecialKey(host::kCharEscape);
      });
      EXPECT_EQ(CautionAlert(alert.id, nullptr), alert.cancel) << "Escape cancels";
      desk::SetPresentHook(nullptr);
      ASSERT_TRUE(answered);
      EXPECT_GE(lines, alert.leastLines);
      EXPECT_LE(lines * lineHeight, text.bottom - text.top) << lines << " lines";
      for (const Rect& button : buttons) {
        EXPECT_GE(button.top, text.bottom) << "a button over the text";
        EXPECT_LE(button.bottom, window.bottom) << "a button outside the alert";
        EXPECT_LE(button.right, window.right) << "a button outside the alert";
      }
      for (size_t i = 0; i + 1 < buttons.size(); ++i) {
        for (size_t j = i + 1; j < buttons.size(); ++j) {
          Rect overlap;
          EXPECT_FALSE(SectRect(&buttons[i], &buttons[j], &overlap)) << "buttons " << i + 1 << " and " << j + 1;
        }
      }
    }
  }
}

TEST_F(ApplicationResources, TheAboutBoxFailureAlertIsOurs) {
  bool answered = false;
  desk::SetPresentHook([&] {
    if (!answered && FrontWindow()) {
      answered = true;
      mHost->PostSpecialKey(host::kCharReturn);
    }
  });
  EXPECT_EQ(StopAlert(2600, nullptr), 1);
  ASSERT_EQ(ShownAlerts().size(), 1u);
  EXPECT_FALSE(ShownAlerts()[0].builtIn);
}

}  // namespace
