/*
 * Tests the navigation chooser and save dialog by driving them with posted host input from inside
 * their own event procedure. The fixture fills a fresh temporary folder with files, makes it the
 * chooser's start folder, and removes it again afterwards. Choose and Put fill in dialog options,
 * store a script, and pass the fixture as callback data, so EventProc can record each event record
 * and hand every callback to that script. Most scripts queue keys and clicks on kNavCBStart, and
 * the dialog then reads them as input. The chooser keeps the folder it last showed between runs
 * inside one test, and some tests depend on that.
 */
#include "platform/toolbox/MacNavigation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "FileTestFolder.h"
#include "support/NoPermissionOverride.h"

namespace {

// FSSpec names are length-prefixed: byte 0 holds the count and the text follows, so "alpha.gif" is
// stored as 9 and then its nine characters.
std::string NameOf(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }

class NavigationTest : public DialogDesktopTest {
 protected:
  void SetUp() override {
    DialogDesktopTest::SetUp();
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's own writable buffer;
    // a failure stops SetUp before any files are made.
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-nav-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    // Each file holds its own name as content. ".secret" is only there to be hidden. The "sub/"
    // paths create the one subfolder that the tests enter.
    for (const char* name : {"alpha.gif", "beta.txt", "Gamma.gif", ".secret", "sub/a.gif", "sub/b.gif", "sub/c.gif"}) {
      const std::string path = mFolder + "/" + name;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      std::ofstream(path) << name;
    }
    // Every chooser opens here. TearDown clears this setting before it deletes the folder, so a
    // later test never starts in a folder that is gone.
    NavSetStartFolderForTesting(mFolder);
  }
  void TearDown() override {
    NavSetStartFolderForTesting("");
    std::filesystem::remove_all(mFolder);
    DialogDesktopTest::TearDown();
  }

  // Runs the chooser; `script` is called with every event the event procedure receives, the
  // start included (event null), and posts the input.
  using Script = std::function<void(NavEventCallbackMessage, NavCBRec&)>;
  // Clearing kNavAllowMultipleFiles is the only change from the default options. Passing `this` as
  // the last argument is what lets the static EventProc find mScript and mEvents.
  OSErr Choose(NavReplyRecord& reply, Script script, bool multiple = true, NavObjectFilterUPP filter = &GifFilter) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    if (!multiple) options.dialogOptionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
    mScript = std::move(script);
    return NavChooseFile(nullptr, &reply, &options, &EventProc, nullptr, filter, nullptr, this);
  }
  // savedFileName and message are both Pascal strings, so each one gets a length byte followed by
  // its text.
  OSErr Put(NavReplyRecord& reply, const std::string& proposed, Script script) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.savedFileName[0] = UInt8(proposed.size());
    proposed.copy(reinterpret_cast<char*>(options.savedFileName + 1), proposed.size());
    const std::string message = "Export to:";
    options.message[0] = UInt8(message.size());
    message.copy(reinterpret_cast<char*>(options.message + 1), message.size());
    mScript = std::move(script);
    return NavPutFile(nullptr, &reply, &options, &EventProc, FourCC("****"), FourCC("????"), this);
  }

  // Only kNavCBEvent callbacks that carry an event are copied into mEvents. The script, however,
  // sees every selector, so the start callback and event-less callbacks reach it as well.
  static void EventProc(NavEventCallbackMessage selector, NavCBRecPtr rec, void* data) {
    auto* self = static_cast<NavigationTest*>(data);
    if (selector == kNavCBEvent && rec->eventData.eventDataParms.event) {
      self->mEvents.push_back(*rec->eventData.eventDataParms.event);
    }
    if (self->mScript) self->mScript(selector, *rec);
  }

  // Shows folders and names ending ".gif"; asking about "beta.txt" throws, which hides it.
  static Boolean GifFilter(AEDesc* item, void* info, void*, NavFilterModes) {
    // Every item the chooser asks about is logged before any decision, so beta.txt is recorded
    // even though the throw hides it. The size check rejects a bare ".gif": for "alpha.gif" (9
    // characters) the comparison starts at index 5.
    FSSpec spec{};
    EXPECT_EQ(item->descriptorType, typeFSS);
    EXPECT_EQ(AEGetDescData(item, &spec, sizeof spec), noErr);
    const std::string name = NameOf(spec);
    Asked().push_back(name);
    if (static_cast<NavFileOrFolderInfo*>(info)->isFolder) return true;
    if (name == "beta.txt") throw std::runtime_error("unreadable");
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".gif") == 0;
  }
  // The log is a function-local static because the static filter has no fixture to write to. It
  // therefore persists across tests, and a test must clear it before checking it.
  static std::vector<std::string>& Asked() {
    static std::vector<std::string> asked;
    return asked;
  }

  // A local point of a list row, in global coordinates.
  Point RowPoint(WindowPtr dialog, int row) {
    // Dialog item 6 is taken as the list. A row is 18 pixels tall below a 1-pixel border, and the
    // point is placed at its middle, so row 2 lands at box.top + 1 + 36 + 9 = box.top + 46.
    const Point centre = ItemCentre(dialog, 6);
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(dialog, 6, &type, &handle, &box);
    return Global(dialog, Pt(centre.h, SInt16(box.top + 1 + row * 18 + 9)));
  }
  // A down and an up at the same point make a click, and two ClickAt calls in a row at the same
  // point are what the tests use as a double click.
  void ClickAt(Point global, uint32_t modifiers = 0) {
    mHost->PostMouseDown(global.h, global.v, modifiers);
    mHost->PostMouseUp(global.h, global.v, modifiers);
  }

  // AE list indices start at 1. Each item must come back as a whole FSSpec, which the size check
  // confirms.
  static std::vector<std::string> Names(const NavReplyRecord& reply) {
    std::vector<std::string> names;
    SInt32 count = 0;
    EXPECT_EQ(AECountItems(&reply.selection, &count), noErr);
    for (SInt32 i = 1; i <= count; ++i) {
      FSSpec spec{};
      Size size = 0;
      EXPECT_EQ(AEGetNthPtr(&reply.selection, i, typeFSS, nullptr, nullptr, &spec, sizeof spec, &size), noErr);
      EXPECT_EQ(size, Size(sizeof spec));
      names.push_back(NameOf(spec));
    }
    return names;
  }

  // Path of the temporary folder created in SetUp.
  std::string mFolder;
  Script mScript;
  // Grows across every dialog run in a test and is never cleared, so scripts read the newest event
  // with back().
  std::vector<EventRecord> mEvents;
};

}  // namespace

TEST_F(NavigationTest, TypeAheadAndReturnChooseAFileThroughTheFilter) {
  // Asked() is static and shared by all tests, so it is emptied here before this test counts on
  // its contents.
  Asked().clear();
  NavReplyRecord reply;
  const OSErr err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec& rec) {
    // Input is only queued at the start callback, and the chooser reads it after this callback
    // returns.
    if (selector != kNavCBStart) return;
    SaveScreen("nav_choose");
    // "g" goes to Gamma.gif (alpha.gif, Gamma.gif, sub: beta.txt is hidden); Return opens it.
    (void)rec;
    mHost->PostKey("g");
    mHost->PostSpecialKey(host::kCharReturn);
  });
  ASSERT_EQ(err, noErr);
  EXPECT_TRUE(reply.validRecord);
  EXPECT_FALSE(reply.replacing);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"Gamma.gif"});
  NavDisposeReply(&reply);
  // Every item was asked once, the folder too; hidden names never.
  std::vector<std::string> asked = Asked();
  // With byte-wise sorting, uppercase comes before lowercase, so "Gamma.gif" sorts ahead of
  // "alpha.gif". ".secret" and the files inside sub never reach the filter.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"Gamma.gif", "alpha.gif", "beta.txt", "sub"}));
}

TEST_F(NavigationTest, DoubleClickEntersAFolderAndSeveralFilesAreChosenInOrder) {
  NavReplyRecord reply;
  const OSErr err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec& rec) {
    if (selector != kNavCBStart) return;
    // Rows: alpha.gif, Gamma.gif, sub. Inside sub: a.gif, b.gif, c.gif.
    const Point sub = RowPoint(rec.window, 2);
    ClickAt(sub);
    ClickAt(sub);
    // Inside sub, row 2 is c.gif. The Control-click on row 0 then adds a.gif, and the reply lists
    // the files in the order they were clicked.
    ClickAt(RowPoint(rec.window, 2));
    ClickAt(RowPoint(rec.window, 0), host::kModControl);
    ClickAt(Global(rec.window, ItemCentre(rec.window, 1)));
  });
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(Names(reply), (std::vector<std::string>{"c.gif", "a.gif"}));
  NavDisposeReply(&reply);

  // Shift extends from the anchor; without multiple files a click chooses one.
  ASSERT_EQ(Choose(reply,
                   [&](NavEventCallbackMessage selector, NavCBRec& rec) {
                     // This run starts inside sub. The Shift-click extends the selection from the
                     // row-0 anchor through row 2.
                     if (selector != kNavCBStart) return;
                     ClickAt(RowPoint(rec.window, 0));
                     ClickAt(RowPoint(rec.window, 2), host::kModShift);
                     mHost->PostSpecialKey(host::kCharReturn);
                   }),
            noErr);
  // The chooser starts in the folder last shown.
  EXPECT_EQ(Names(reply), (std::vector<std::string>{"a.gif", "b.gif", "c.gif"}));
  NavDisposeReply(&reply);
  ASSERT_EQ(Choose(
                reply,
                [&](NavEventCallbackMessage selector, NavCBRec& rec) {
                  if (selector != kNavCBStart) return;
                  // With multiple files turned off, the same Shift-click leaves only the row that
                  // was clicked last.
                  ClickAt(RowPoint(rec.window, 0));
                  ClickAt(RowPoint(rec.window, 2), host::kModShift);
                  mHost->PostSpecialKey(host::kCharReturn);
                },
                false),
            noErr);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"c.gif"});
  NavDisposeReply(&reply);
}

TEST_F(NavigationTest, PathFieldUpButtonAndCancel) {
  NavReplyRecord reply;
  // Typed into the path field, a folder is listed and a file is chosen; Command-Up and the Up
  // button go to the parent.
  OSErr err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec&) {
    if (selector != kNavCBStart) return;
    // Tab moves to the path field. The path is typed one key per character and is resolved against
    // the folder being shown.
    mHost->PostSpecialKey(host::kCharTab);
    mHost->PostKey("a", host::kModControl);
    for (char c : std::string("sub/b.gif")) mHost->PostKey(std::string(1, c));
    mHost->PostSpecialKey(host::kCharReturn);
  });
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"b.gif"});
  NavDisposeReply(&reply);

  err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec& rec) {
    if (selector != kNavCBStart) return;
    // Starts in sub (last shown); Command-Up back to the top, where sub is selected; Command-Down
    // enters it again and Up leaves it: then "a" and Return choose alpha.gif.
    mHost->PostSpecialKey(host::kCharUp, host::kModControl);
    mHost->PostSpecialKey(host::kCharDown, host::kModControl);
    // Dialog item 5 is the Up button named in the comment above. Clicking it returns to the top
    // folder before "a" selects alpha.gif.
    ClickAt(Global(rec.window, ItemCentre(rec.window, 5)));
    mHost->PostKey("a");
    mHost->PostSpecialKey(host::kCharReturn);
  });
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"alpha.gif"});
  NavDisposeReply(&reply);

  // Set beforehand, so the check below shows that cancelling clears the flag rather than leaving
  // it unset.
  reply.validRecord = true;
  err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec&) {
    if (selector == kNavCBStart) mHost->PostSpecialKey(host::kCharEscape);
  });
  EXPECT_EQ(err, userCanceledErr);
  EXPECT_FALSE(reply.validRecord);
  NavDisposeReply(&reply);
}

TEST_F(NavigationTest, EventProcedureHearsNullUpdateAndActivateEventsOfOtherWindows) {
  const Rect bounds{60, 20, 200, 220};
  // Passing -1 as the behind argument opens the window in front of all others. The chooser then
  // has to deactivate it and later pass it the update created below.
  WindowPtr behind = NewCWindow(nullptr, &bounds, PName("Document"), true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(behind, nullptr);
  // Drain takes the new window's own pending events first, so the events checked below come from
  // the chooser.
  Drain();  // its first activate and update wait
  const Rect local{0, 0, 50, 50};
  // Invalidating part of the window leaves an update pending, and the chooser has to pass that
  // update to the event procedure.
  InvalWindowRect(behind, &local);
  NavReplyRecord reply;
  int keys = 0;
  const OSErr err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec&) {
    if (selector == kNavCBStart) {
      for (int i = 0; i < 6; ++i) mHost->PostSpecialKey(host::kCharDown);
      return;
    }
    // After six Down keys, the script counts null events and cancels on the twentieth, so the run
    // produces a fixed number of idle callbacks.
    if (selector == kNavCBEvent && mEvents.back().what == nullEvent && ++keys == 20) mHost->PostSpecialKey(host::kCharEscape);
  });
  EXPECT_EQ(err, userCanceledErr);
  bool update = false, deactivate = false;
  UInt32 lastNull = 0, widestGap = 0;
  for (const EventRecord& e : mEvents) {
    if (e.what == updateEvt && WindowFromEventMessage(e.message) == behind) update = true;
    if (e.what == activateEvt && WindowFromEventMessage(e.message) == behind && !(e.modifiers & activeFlag)) {
      deactivate = true;
    }
    if (e.what == nullEvent) {
      // The `when` values of consecutive null events may be at most 5 ticks apart. lastNull starts
      // at 0, so the first null event only sets the baseline.
      if (lastNull) widestGap = std::max(widestGap, e.when - lastNull);
      lastNull = e.when;
    }
  }
  EXPECT_TRUE(update);
  EXPECT_TRUE(deactivate);
  EXPECT_LE(widestGap, 5u);
  for (const EventRecord& e : mEvents) {
    // Key and mouse events used by the chooser must not reach the event procedure. Only null,
    // update and activate events are allowed.
    EXPECT_TRUE(e.what == nullEvent || e.what == updateEvt || e.what == activateEvt) << e.what;
  }
  DisposeWindow(behind);
}

TEST_F(NavigationTest, PutFileProposesANameAndAsksBeforeReplacing) {
  NavReplyRecord reply;
  int step = 0;
  // The replace question is found as whatever window is frontmost but is not the chooser. The
  // lambda returns null while the chooser itself is in front.
  const auto question = [&](NavCBRec& rec) { return FrontWindow() != rec.window ? FrontWindow() : nullptr; };
  OSErr err = Put(reply, "alpha.gif", [&](NavEventCallbackMessage selector, NavCBRec& rec) {
    if (selector == kNavCBStart) {
      SaveScreen("nav_put");
      mHost->PostSpecialKey(host::kCharReturn);
      step = 1;
      return;
    }
    // The script acts only on a null event with no input still queued, so each step waits until
    // the previous key has been handled.
    if (selector != kNavCBEvent || mEvents.back().what != nullEvent || mHost->PendingEvents() > 0) return;
    WindowPtr asked = question(rec);
    // The steps run in order: Return on the existing name raises the question, Return keeps the
    // file, Return asks again, and clicking dialog item 2 replaces it. Reaching step 4 proves the
    // question was asked twice.
    if (step == 1 && asked) {
      SaveScreen("nav_replace");
      mHost->PostSpecialKey(host::kCharReturn);  // the default answer keeps the file
      step = 2;
    } else if (step == 2 && !asked) {
      mHost->PostSpecialKey(host::kCharReturn);
      step = 3;
    } else if (step == 3 && asked) {
      ClickAt(Global(asked, ItemCentre(asked, 2)));
      step = 4;
    }
  });
  EXPECT_EQ(step, 4);
  ASSERT_EQ(err, noErr);
  EXPECT_TRUE(reply.replacing);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"alpha.gif"});
  NavDisposeReply(&reply);

  // Typing replaces the proposed name's stem; a new name is not asked about and need not exist.
  err = Put(reply, "alpha.gif", [&](NavEventCallbackMessage selector, NavCBRec&) {
    if (selector != kNavCBStart) return;
    // The stem of "alpha.gif" is replaced by the typed "n" and the extension is kept, which gives
    // "n.gif" even though no such file exists.
    mHost->PostKey("n");
    mHost->PostSpecialKey(host::kCharReturn);
  });
  ASSERT_EQ(err, noErr);
  EXPECT_FALSE(reply.replacing);
  EXPECT_EQ(Names(reply), std::vector<std::string>{"n.gif"});
  FSSpec spec{};
  ASSERT_EQ(AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr), noErr);
  std::string path;
  ASSERT_EQ(FSSpecToPath(&spec, &path), noErr);
  EXPECT_EQ(path, mFolder + "/n.gif");
  NavDisposeReply(&reply);

  // A name cannot lead out of the folder shown: it is refused with a beep.
  const uint64_t beeps = mHost->BeepCount();
  err = Put(reply, "../escape", [&](NavEventCallbackMessage selector, NavCBRec&) {
    if (selector != kNavCBStart) return;
    // Return on "../escape" beeps and is refused, and Escape then cancels, so the result is
    // userCanceledErr and not a reply.
    mHost->PostSpecialKey(host::kCharReturn);
    mHost->PostSpecialKey(host::kCharEscape);
  });
  EXPECT_EQ(err, userCanceledErr);
  EXPECT_GT(mHost->BeepCount(), beeps);
}

// A folder that went away while the chooser showed it, or one that cannot be listed: a message that
// names it and says why, not only a beep, and the chooser stays where it was.
TEST_F(NavigationTest, AFolderThatCannotBeOpenedIsSaidToBe) {
  namespace fs = std::filesystem;
  const std::string sub = mFolder + "/sub";
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* said;
  };
  // Each case changes sub after the chooser has listed it, then double-clicks it and expects a
  // message dialog instead.
  const Case cases[] = {
      {"unreadable", [&] { fs::permissions(sub, fs::perms::none); },
       "The folder \u201Csub\u201D cannot be opened because you do not have permission to see what it holds."},
      {"gone", [&] { fs::remove_all(sub); }, "The folder \u201Csub\u201D cannot be opened because it no longer exists."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set up fresh for each case and held for the whole chooser run.
    NoPermissionOverride asAnyUser;
    NavReplyRecord reply;
    std::string said;
    bool answered = false;
    WindowPtr chooser = nullptr;
    const OSErr err = Choose(reply, [&](NavEventCallbackMessage selector, NavCBRec& rec) {
      if (selector == kNavCBStart) {
        // The chooser window is remembered so that any other window coming to the front can be
        // recognised as the message.
        chooser = rec.window;
        c.change();
        // Rows: alpha.gif, Gamma.gif, sub.
        const Point row = RowPoint(rec.window, 2);
        ClickAt(row);
        ClickAt(row);
        return;
      }
      // Only the first callback after a message appears reads it: the text of dialog item 2 of the
      // frontmost dialog.
      if (answered || FrontWindow() == nullptr || FrontWindow() == chooser) return;
      answered = true;
      DialogItemType type;
      Handle handle;
      Rect box;
      GetDialogItem(GetDialogFromWindow(FrontWindow()), 2, &type, &handle, &box);
      Str255 text;
      GetDialogItemText(handle, text);
      said.assign(reinterpret_cast<const char*>(text + 1), text[0]);
      SaveScreen(std::string("nav_folder_cannot_be_opened_") + c.what);
      // Return dismisses the message and Escape then cancels the chooser, which is why each case
      // expects userCanceledErr.
      mHost->PostSpecialKey(host::kCharReturn);
      mHost->PostSpecialKey(host::kCharEscape);
    });
    EXPECT_EQ(err, userCanceledErr);
    EXPECT_TRUE(answered);
    EXPECT_EQ(said, c.said);
    NavDisposeReply(&reply);
    // Permissions are restored so that TearDown's remove_all can delete sub when this case left it
    // unreadable.
    if (fs::exists(sub)) fs::permissions(sub, fs::perms::owner_all);
  }
}
