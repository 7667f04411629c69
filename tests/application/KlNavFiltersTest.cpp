/*
 * Tests the file choosers' filters. SetUp fills a fresh temporary folder with files whose names
 * and contents differ in small ways. Chosen then runs McNavSelectFile on the headless host with
 * SelectAllAndOpen as its event procedure, so the names it returns are exactly what a filter let
 * through. Other tests call each filter directly on unusual descriptors, and call KlNavEventProc
 * with each kind of event to see which reach the application's handler.
 */
#include "application/KlNavFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lattice_lib/VFile.h"
#include "mccode2/McNavServices.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/MacWindows.h"

namespace {

// The name is a Pascal string: its first byte holds the length and the characters follow it.
std::string NameOf(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }

struct PStr {
  // Puts the length in the first byte and the characters after it; callers pass short literals.
  explicit PStr(const std::string& s) {
    bytes[0] = UInt8(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
  Str255 bytes{};
};

// Each chooser is run for real on the headless desktop: its event procedure, at the start, selects
// every file listed (Command-A in the list) and opens them, so the reply is exactly what the
// filter let through. With a folder name given, the chooser first enters that folder.
struct Script {
  host::HeadlessHost* host = nullptr;
  std::string enter;
};

void SelectAllAndOpen(NavEventCallbackMessage selector, NavCBRecPtr, void* data) {
  // Only the start message posts keys, so the keys are queued once per chooser run and the chooser
  // handles them after it opens.
  if (selector != kNavCBStart) return;
  auto* script = static_cast<Script*>(data);
  if (!script->enter.empty()) {
    for (char c : script->enter) script->host->PostKey(std::string(1, c));
    script->host->PostSpecialKey(host::kCharReturn);
  }
  script->host->PostKey("a", host::kModControl);
  script->host->PostSpecialKey(host::kCharReturn);
}

class ChooserFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, which is why the writable buffer of `pattern` is
    // passed; each run gets a folder of its own.
    mHost = &host::StartHeadless(800, 600);
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-choosers-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    // Some files differ from others in one respect: gif8-only.gif has only the first four
    // signature bytes, empty.gif has a GIF name but no bytes, and table has no extension but is
    // 768 bytes long.
    Write("anim.gif", std::string("GIF89a") + std::string(20, '\0'));
    Write("old.GIF", std::string("GIF87a") + std::string(20, '\0'));
    Write("gif8-only.gif", "GIF8xa and more bytes");
    Write("layers.psd", std::string("8BPS") + std::string(30, '\0'));
    Write("clip.bin", "MOVIE not really");
    Write("colours.act", std::string(12, '\x11'));
    Write("table", std::string(768, '\x7F'));
    Write("empty.gif", "");
    Write("readme.txt", "hello there, reader");
    Write("more/x.gif", std::string("GIF89a") + std::string(20, '\0'));
    Write("more/y.gif", std::string("GIF87a") + std::string(20, '\0'));
    Write("more/z.txt", "not a picture");
    // Movies are recognised by content through the movie layer's probe; this one knows "MOVIE".
    SetMovieFileProbe([](const char* path) {
      // A file shorter than five bytes leaves gcount below 5, so it is never taken for a movie.
      std::ifstream in(path, std::ios::binary);
      char head[5] = {};
      in.read(head, 5);
      return in.gcount() == 5 && std::memcmp(head, "MOVIE", 5) == 0;
    });
    NavSetStartFolderForTesting(mFolder);
  }
  // The probe and the start folder are reset before the folder is removed, so no later test sees
  // either one.
  void TearDown() override {
    SetMovieFileProbe(nullptr);
    NavSetStartFolderForTesting("");
    std::filesystem::remove_all(mFolder);
    host::StopHost();
  }
  void Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = mFolder + "/" + name;
    // Creates the parent folders that names such as "more/x.gif" need.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs McNavSelectFile as the program's choosers do and answers the names chosen.
  std::vector<std::string> Chosen(NavObjectFilterProcPtr filter, const std::string& enter = "") {
    // Set again on every call so that each run starts in the temporary folder.
    NavSetStartFolderForTesting(mFolder);
    Script script{mHost, enter};
    AEDescList result{};
    AEInitializeDesc(&result);
    // The script is passed as the callback data, and SelectAllAndOpen receives it as `data`.
    const OSErr err = McNavSelectFile(PStr("Kinoloop").bytes, PStr("Select a file").bytes, 1, 0, 1, filter,
                                      &SelectAllAndOpen, &result, &script);
    EXPECT_EQ(err, noErr);
    std::vector<std::string> names;
    SInt32 count = 0;
    AECountItems(&result, &count);
    // Items of an AE list are numbered from 1.
    for (SInt32 i = 1; i <= count; ++i) {
      FSSpec spec{};
      EXPECT_EQ(AEGetNthPtr(&result, i, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr), noErr);
      names.push_back(NameOf(spec));
    }
    AEDisposeDesc(&result);
    return names;
  }

  host::HeadlessHost* mHost = nullptr;
  std::string mFolder;
};

}  // namespace

TEST_F(ChooserFilters, EachChooserListsWhatItsFilterAccepts) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* filter;
    NavObjectFilterProcPtr proc;
    Names shown;
  } cases[] = {
      // "GIF8" is enough for the Open dialog; GIF import and palettes want the whole signature.
      {"McNavGIFFilter", &McNavGIFFilter, {"anim.gif", "gif8-only.gif", "old.GIF"}},
      {"KlNavGIFFilter", &KlNavGIFFilter, {"anim.gif", "old.GIF"}},
      {"KlNavPSDFilter", &KlNavPSDFilter, {"layers.psd"}},
      {"NavQuickTimeFilter", &NavQuickTimeFilter, {"clip.bin"}},
      // Palette files by name or by their 768 bytes, whatever they hold.
      {"KlNavPaletteFilter", &KlNavPaletteFilter, {"anim.gif", "colours.act", "old.GIF", "table"}},
  };
  // The vectors are compared whole, so the reply must match both the set of names and their order.
  for (const Case& c : cases) EXPECT_EQ(Chosen(c.proc), c.shown) << c.filter;

  // Importable images: the readers' tests decide; text and empty files never pass.
  const Names imported = Chosen(&LatticeNavFilter);
  for (const char* name : {"anim.gif", "old.GIF", "layers.psd"}) {
    EXPECT_NE(std::find(imported.begin(), imported.end(), name), imported.end()) << name;
  }
  for (const char* name : {"readme.txt", "empty.gif", "gif8-only.gif"}) {
    EXPECT_EQ(std::find(imported.begin(), imported.end(), name), imported.end()) << name;
  }
}

TEST_F(ChooserFilters, EntersAFolderAndReturnsSeveralFiles) {
  // z.txt is in the same folder but is filtered out.
  EXPECT_EQ(Chosen(&KlNavGIFFilter, "more"), (std::vector<std::string>{"x.gif", "y.gif"}));
}

TEST_F(ChooserFilters, FiltersShowFoldersAndOtherDescriptorsAndHideWhatTheyCannotRead) {
  FSSpec folder{};
  ASSERT_EQ(FSSpecFromPath((mFolder + "/more").c_str(), &folder), noErr);
  AEDesc folderItem{};
  ASSERT_EQ(AECreateDesc(typeFSS, &folder, sizeof folder, &folderItem), noErr);
  NavFileOrFolderInfo folderInfo{};
  folderInfo.isFolder = true;
  AEDesc text{};
  ASSERT_EQ(AECreateDesc(typeChar, "x", 1, &text), noErr);
  FSSpec missing{};
  // FSSpecFromPath returns fnfErr for the absent file but still fills the spec, which is then
  // wrapped as a descriptor.
  ASSERT_EQ(FSSpecFromPath((mFolder + "/gone.gif").c_str(), &missing), fnfErr);
  AEDesc missingItem{};
  ASSERT_EQ(AECreateDesc(typeFSS, &missing, sizeof missing, &missingItem), noErr);
  // Fewer bytes than an FSSpec record: the filters do not read past them.
  AEDesc cut{};
  ASSERT_EQ(AECreateDesc(typeFSS, &folder, 10, &cut), noErr);
  NavFileOrFolderInfo fileInfo{};
  // Every filter must accept a folder and a descriptor that is not a file spec, and must reject a
  // missing file and a truncated spec.
  for (NavObjectFilterProcPtr filter : {&McNavGIFFilter, &KlNavGIFFilter, &KlNavPSDFilter, &NavQuickTimeFilter,
                                        &KlNavPaletteFilter, &LatticeNavFilter}) {
    EXPECT_TRUE(filter(&folderItem, &folderInfo, nullptr, kNavFilteringBrowserList));
    EXPECT_TRUE(filter(&text, &fileInfo, nullptr, kNavFilteringBrowserList));
    EXPECT_FALSE(filter(&missingItem, &fileInfo, nullptr, kNavFilteringBrowserList));
    EXPECT_FALSE(filter(&cut, &fileInfo, nullptr, kNavFilteringBrowserList));
  }
  AEDisposeDesc(&folderItem);
  AEDisposeDesc(&text);
  AEDisposeDesc(&missingItem);
  AEDisposeDesc(&cut);
}

TEST(KlNavEventProc, HandsOnlyNullUpdateAndActivateEventsToTheApplication) {
  host::StartHeadless(200, 200);
  std::vector<UInt16> handled;
  // The vector is reached through a static so that the lambda needs no capture.
  static std::vector<UInt16>* sink;
  sink = &handled;
  KlSetNavEventHandler([](EventRecord* e) { sink->push_back(e->what); });
  for (UInt16 what : {nullEvent, mouseDown, keyDown, updateEvt, activateEvt, osEvt, kHighLevelEvent}) {
    EventRecord e{};
    e.what = what;
    NavCBRec rec{};
    rec.eventData.eventDataParms.event = &e;
    KlNavEventProc(kNavCBEvent, &rec, nullptr);
    // Each event is also passed with the start message, which must forward nothing, so each kind
    // can appear at most once.
    KlNavEventProc(kNavCBStart, &rec, nullptr);
  }
  // An event message with a null record must be tolerated and must forward nothing.
  KlNavEventProc(kNavCBEvent, nullptr, nullptr);
  KlSetNavEventHandler(nullptr);
  // The handled kinds appear in the order the loop sent them.
  EXPECT_EQ(handled, (std::vector<UInt16>{nullEvent, updateEvt, activateEvt}));
  host::StopHost();
}
