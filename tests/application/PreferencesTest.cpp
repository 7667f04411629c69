// The preference store of the application: defaults, validation at start-up, the saved palettes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLSavedPalettes.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "platform/toolbox/MacFolders.h"
#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvColorTable.h"

namespace {

// Each test gets its own home folder, the fixture's mPath, before any test opens the store, so the
// preference file each test reads and writes lives in that folder.
class PreferencesTest : public FileTestFolder {
 protected:
  void SetUp() override {
    FileTestFolder::SetUp();
    SetHomeFolderForTesting(mPath.c_str());
  }
  void TearDown() override {
    // The store is closed while the home folder still points at the test folder, so it is written
    // there. This also runs after tests that never opened the store, such as the first one below.
    CKinoloopApp::ClosePrefs();
    SetHomeFolderForTesting(nullptr);
    FileTestFolder::TearDown();
  }
  // Starting at -1 shows nothing while the store is open: GetPref zeroes the whole buffer for an
  // unknown key, as ReadsZeroTheWholeBuffer checks, so a missing key reads 0. While the store is
  // closed, GetPref throws.
  static i32 Long(const char (&key)[5]) {
    i32 value = -1;
    CKinoloopApp::GetPref(FourCC(key), &value, sizeof value);
    return value;
  }
  static void SetLong(const char (&key)[5], i32 value) { CKinoloopApp::SetPref(FourCC(key), &value, sizeof value); }
  // Restarts the program's preference store: written out, then read back in.
  static void Restart() {
    // Closing comes first so the values pass through the file rather than staying in memory.
    CKinoloopApp::ClosePrefs();
    CKinoloopApp::OpenPrefs();
  }
  // KLGetPalettes hands back an array made with new[], which the unique_ptr frees. Each name is a
  // Pascal string: a length byte, then that many bytes.
  static std::vector<std::pair<u16, std::string>> List() {
    u32 count = 0;
    std::unique_ptr<QvResDesc[]> list(KLGetPalettes(count));
    std::vector<std::pair<u16, std::string>> names;
    for (u32 i = 0; i < count; ++i) {
      names.emplace_back(list[i].id, std::string(reinterpret_cast<const char*>(list[i].name + 1), list[i].name[0]));
    }
    return names;
  }
  // Every entry differs from its neighbours, so an equality check catches swapped or lost entries.
  // The u8 casts wrap: for Ramp(200), entry 100 has blue 300 - 256 = 44.
  static QvColorTable Ramp(u32 n) {
    QvColorTable table(n);
    for (u32 i = 0; i < n; ++i) table.SetTableColor(i, u8(i), u8(255 - i), u8(i * 3));
    return table;
  }
};

using Names = std::vector<std::pair<u16, std::string>>;

// No OpenPrefs here, so all three accessors must throw. The second GetPref is caught so that the
// code itself, 27, can be checked.
TEST_F(PreferencesTest, AccessorsRaise27WhileTheFileIsClosed) {
  i32 value = 0;
  u32 size = 0;
  EXPECT_THROW(CKinoloopApp::GetPref(FourCC("rfwp"), &value, sizeof value), QvErrorCode);
  EXPECT_THROW(CKinoloopApp::SetPref(FourCC("rfwp"), &value, sizeof value), QvErrorCode);
  EXPECT_THROW(CKinoloopApp::GetPrefSize(FourCC("rfwp"), &size), QvErrorCode);
  try {
    CKinoloopApp::GetPref(FourCC("rfwp"), &value, sizeof value);
    FAIL() << "no error";
  } catch (const QvErrorCode& e) {
    EXPECT_EQ(e.GetErrorCode(), 27u);
  }
}

// Every built-in key is stored 4 bytes wide. The palette record "pals" has its own size, and its
// three built-in palettes fill slots 0 to 2.
TEST_F(PreferencesTest, AnEmptyFileReceivesTheDefaults) {
  CKinoloopApp::OpenPrefs();
  const struct {
    const char key[5];
    i32 value;
  } kDefaults[] = {{"bgwa", 1}, {"frwa", 1}, {"tlwa", 1}, {"plwa", 1}, {"rfwp", 1}, {"cndl", 1}, {"dsps", 0},
                   {"rudm", 0}, {"dltm", 10}, {"loop", 0}, {"lval", 5}, {"cmpt", 1}, {"algn", 0}, {"bgre", 255},
                   {"bggr", 255}, {"bgbl", 255}, {"pal1", 0}, {"pal2", 0}, {"bitd", 8}, {"clrs", 0}, {"pal3", 3},
                   {"dthr", 1}, {"dtra", 0}, {"sqdi", 1}, {"sldi", 1}, {"pal4", 0}};
  for (const auto& row : kDefaults) {
    u32 size = 0;
    EXPECT_TRUE(CKinoloopApp::GetPrefSize(FourCC(row.key), &size)) << row.key;
    EXPECT_EQ(size, 4u) << row.key;
    EXPECT_EQ(Long(row.key), row.value) << row.key;
  }
  u32 size = 0;
  EXPECT_TRUE(CKinoloopApp::GetPrefSize(FourCC("pals"), &size));
  EXPECT_EQ(size, kKLPalettesPrefSize);
  EXPECT_EQ(List(), (Names{{0, "Grayscale"}, {1, "Mac System"}, {2, "Netscape"}}));
}

// "dltm" is never set here, yet it still reads its default of 10 after the restart, so defaults
// are stored in the file too.
TEST_F(PreferencesTest, SettingsSurviveARestart) {
  CKinoloopApp::OpenPrefs();
  SetLong("dsps", 2);
  SetLong("algn", 5);
  Restart();
  EXPECT_EQ(Long("dsps"), 2);
  EXPECT_EQ(Long("algn"), 5);
  EXPECT_EQ(Long("dltm"), 10);
}

// Each case stores one value, restarts, and reads back what the start-up check left. The cases
// give the accepted ranges: "algn" keeps 8 but not 9, "loop" keeps 2 but not 3, "clrs" keeps 256
// but not 257, "bitd" keeps 0 but drops 9 and -3 to 8, "dltm" keeps 70000, and "rudm" keeps any
// value.
TEST_F(PreferencesTest, OutOfRangeValuesGoBackToTheirDefaultsAtStartUp) {
  CKinoloopApp::OpenPrefs();
  const struct {
    const char key[5];
    i32 stored;
    i32 expected;
  } kCases[] = {
      {"algn", 9, 0},     {"algn", -1, 0},  {"algn", 8, 8},   {"loop", 3, 0},     {"loop", 2, 2},
      {"bitd", 9, 8},     {"bitd", -3, 8},  {"bitd", 0, 0},   {"clrs", 257, 0},   {"clrs", 256, 256},
      {"dsps", 4, 0},     {"bgre", 256, 255}, {"pal3", 51, 3}, {"dltm", 70000, 70000}, {"pal1", 2, 0},
      {"rudm", 7, 7},  // flags: any value means on
  };
  for (const auto& c : kCases) {
    SetLong(c.key, c.stored);
    Restart();
    EXPECT_EQ(Long(c.key), c.expected) << c.key << " stored " << c.stored;
  }
}

// One byte is stored and eight are read: the stored byte is copied and the other seven are zeroed.
// A missing key returns false and zeroes all eight bytes, so no 0xEE filler is left.
TEST_F(PreferencesTest, ReadsZeroTheWholeBuffer) {
  CKinoloopApp::OpenPrefs();
  u8 shortValue = 7;
  CKinoloopApp::SetPref(FourCC("abcd"), &shortValue, 1);
  u8 buffer[8];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(CKinoloopApp::GetPref(FourCC("abcd"), buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], 7);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(buffer[i], 0) << i;
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_FALSE(CKinoloopApp::GetPref(FourCC("none"), buffer, sizeof buffer));
  for (u8 b : buffer) EXPECT_EQ(b, 0);
}

// As these cases show, the stored 12 is returned only when it lies within the two bounds, here 1
// to 12, both ends included. With bounds 1 to 11, or with a missing key, the fallback 8 comes
// back.
TEST_F(PreferencesTest, GetPrefLongAnswersTheFallbackOutsideTheRange) {
  CKinoloopApp::OpenPrefs();
  SetLong("xxxx", 12);
  EXPECT_EQ(CKinoloopApp::GetPrefLong(FourCC("xxxx"), 1, 12, 8), 12);
  EXPECT_EQ(CKinoloopApp::GetPrefLong(FourCC("xxxx"), 1, 11, 8), 8);
  EXPECT_EQ(CKinoloopApp::GetPrefLong(FourCC("none"), 1, 8, 8), 8);
}

// User palettes take the first free slot from 3 upward. The list sorts by name ignoring case;
// "gray" and "Gray" are both kept, in the order they were saved. Deleting "Mac System" frees slot
// 1, which "Web" then reuses, and "Web" sorts last. Deleting an unknown name changes nothing.
TEST_F(PreferencesTest, SavedPalettesListSortedIgnoringCaseWithTheirSlots) {
  CKinoloopApp::OpenPrefs();
  QvColorTable table = Ramp(4);
  EXPECT_TRUE(KLSavePalette("beta", &table));
  EXPECT_TRUE(KLSavePalette("Alpha", &table));
  EXPECT_TRUE(KLSavePalette("gray", &table));
  EXPECT_TRUE(KLSavePalette("Gray", &table));
  EXPECT_EQ(List(), (Names{{4, "Alpha"}, {3, "beta"}, {5, "gray"}, {6, "Gray"}, {0, "Grayscale"},
                           {1, "Mac System"}, {2, "Netscape"}}));
  KLDeletePalette("Mac System");
  EXPECT_TRUE(KLSavePalette("Web", &table));
  Names names = List();
  EXPECT_EQ(names.back(), (std::pair<u16, std::string>{1, "Web"}));
  KLDeletePalette("nothing of that name");
  EXPECT_EQ(List(), names);
}

// The same palette is found by C name, by Pascal name and by slot 3, the first user slot. Slot 4
// is empty here, and slot 50 is past the 50 slots that the full-store test fills.
TEST_F(PreferencesTest, PalettesReadBackByNameAndSlot) {
  CKinoloopApp::OpenPrefs();
  QvColorTable ramp = Ramp(200);
  ASSERT_TRUE(KLSavePalette("Ramp", &ramp));
  std::unique_ptr<QvColorTable> byName(KLGetPaletteByName("Ramp"));
  ASSERT_NE(byName, nullptr);
  EXPECT_TRUE(*byName == ramp);
  const unsigned char pname[] = "\x04Ramp";
  std::unique_ptr<QvColorTable> byPName(KLGetPaletteByPName(pname));
  ASSERT_NE(byPName, nullptr);
  EXPECT_TRUE(*byPName == ramp);
  std::unique_ptr<QvColorTable> bySlot(KLGetPaletteByIndex(3));
  ASSERT_NE(bySlot, nullptr);
  EXPECT_TRUE(*bySlot == ramp);
  std::unique_ptr<QvColorTable> netscape(KLGetPaletteByName("Netscape"));
  ASSERT_NE(netscape, nullptr);
  EXPECT_EQ(netscape->GetTableSize(), 216u);
  EXPECT_EQ(KLGetPaletteByName("ramp"), nullptr);  // names are told apart exactly
  EXPECT_EQ(KLGetPaletteByIndex(4), nullptr);
  EXPECT_EQ(KLGetPaletteByIndex(50), nullptr);
}

// The 300-character name is stored cut to 255. The count works out as 3 built-in palettes, plus
// the long name, plus 46 more from i = 4 to 49, which makes 50. The 51st save is refused and is
// not stored.
TEST_F(PreferencesTest, AFullStoreRefusesAndLongNamesAreCut) {
  CKinoloopApp::OpenPrefs();
  QvColorTable table = Ramp(2);
  const std::string longName(300, 'x');
  EXPECT_TRUE(KLSavePalette(longName.c_str(), &table));
  EXPECT_EQ(List().back().second, std::string(255, 'x'));
  EXPECT_FALSE(QvQOpAcceptLUTTName(longName.c_str()));
  for (int i = 4; i < 50; ++i) EXPECT_TRUE(KLSavePalette(("p" + std::to_string(i)).c_str(), &table)) << i;
  EXPECT_FALSE(KLSavePalette("one too many", &table));
  EXPECT_EQ(List().size(), 50u);
  EXPECT_EQ(KLGetPaletteByName("one too many"), nullptr);
}

// The whole record is replaced, so the built-in palettes disappear and only slot 0 remains. Its
// name has 256 'A's and no terminator, and its entry count at offset 260 is 100000. Reading it
// gives a 255-character name and a 256-entry table.
TEST_F(PreferencesTest, DamagedSlotsAreReadWithinTheirBounds) {
  CKinoloopApp::OpenPrefs();
  std::vector<u8> record(kKLPalettesPrefSize, 0);
  u8* slot = record.data();
  slot[0] = 9;                                // any non-zero flag means used
  std::memset(slot + 1, 'A', 256);            // no terminating NUL
  const u32 hugeCount = 100000;
  std::memcpy(slot + 260, &hugeCount, 4);     // more entries than a slot holds
  CKinoloopApp::SetPref(FourCC("pals"), record.data(), kKLPalettesPrefSize);
  Names names = List();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].second, std::string(255, 'A'));
  std::unique_ptr<QvColorTable> table(KLGetPaletteByIndex(0));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetTableSize(), 256u);
}

// The validator refuses empty and all-blank names and a built-in name spelled exactly. It accepts
// the same name in another case and a name with padding spaces.
TEST_F(PreferencesTest, TheNamingValidator) {
  CKinoloopApp::OpenPrefs();
  EXPECT_FALSE(QvQOpAcceptLUTTName(""));
  EXPECT_FALSE(QvQOpAcceptLUTTName("   "));
  EXPECT_FALSE(QvQOpAcceptLUTTName("Netscape"));
  EXPECT_TRUE(QvQOpAcceptLUTTName("netscape"));
  EXPECT_TRUE(QvQOpAcceptLUTTName(" My palette "));
}

// This covers saved palettes as well as plain settings, read back after the store is written and
// reopened.
TEST_F(PreferencesTest, PalettesSurviveARestart) {
  CKinoloopApp::OpenPrefs();
  QvColorTable table = Ramp(16);
  ASSERT_TRUE(KLSavePalette("Kept", &table));
  Restart();
  std::unique_ptr<QvColorTable> kept(KLGetPaletteByName("Kept"));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(*kept == table);
}

}  // namespace

namespace {

// SetNewDocumentDefaults changes process-wide defaults, so they would leak into later tests. The
// frame info is copied when the fixture is built, and the frame info, background and global info
// are all restored before the base TearDown closes the store.
class NewDocumentDefaultsTest : public PreferencesTest {
 protected:
  void TearDown() override {
    *QvGIFFrame::GetDefaultFrameInfoPtr() = mSavedFrame;
    CGIFDoc::SetDefaultBackgroundColor({255, 255, 255});
    CGIFDoc::SetDefaultGlobalInfo(QvGIFGlobalInfo());
    PreferencesTest::TearDown();
  }
  QvGIFFrameInfo mSavedFrame = *QvGIFFrame::GetDefaultFrameInfoPtr();
};

// A fresh file gives new documents what its stored defaults say: white background, global table
// on, resolution 8, no looping, delay 10, no user input.
TEST_F(NewDocumentDefaultsTest, TheDefaultsOfAFreshFile) {
  CKinoloopApp::OpenPrefs();
  CKinoloopApp::SetNewDocumentDefaults();
  const QvRGBColor& background = CGIFDoc::GetDefaultBackgroundColor();
  EXPECT_EQ(background.red, 255);
  EXPECT_EQ(background.green, 255);
  EXPECT_EQ(background.blue, 255);
  const QvGIFGlobalInfo& global = CGIFDoc::GetDefaultGlobalInfo();
  EXPECT_EQ(global.mGlobalCTFlag, 1);
  EXPECT_EQ(global.mColorResolution, 8);
  EXPECT_EQ(global.mLoopingFlag, 0);
  const QvGIFFrameInfo* frame = QvGIFFrame::GetDefaultFrameInfoPtr();
  EXPECT_EQ(frame->mDelay, 10);
  EXPECT_EQ(frame->mUserInputFlag, 0);
}

// The cases map "loop" to the global info: 0 turns looping off, 1 turns it on with count 0, and 2
// turns it on with "lval" as the count. For "lval" 70000 the count is 4464, which is 70000 -
// 65536, the value kept by a 16-bit field. The delay of 70000 below gives the same 4464.
TEST_F(NewDocumentDefaultsTest, SettingsReachNewDocuments) {
  CKinoloopApp::OpenPrefs();
  const struct {
    i32 loop, lval;
    u8 flag;
    u16 count;
  } kLoops[] = {{0, 9, 0, 0}, {1, 9, 1, 0}, {2, 5, 1, 5}, {2, 70000, 1, 4464}};
  for (const auto& c : kLoops) {
    SetLong("loop", c.loop);
    SetLong("lval", c.lval);
    CKinoloopApp::SetNewDocumentDefaults();
    EXPECT_EQ(CGIFDoc::GetDefaultGlobalInfo().mLoopingFlag, c.flag) << c.loop;
    EXPECT_EQ(CGIFDoc::GetDefaultGlobalInfo().mLoopCount, c.count) << c.loop;
  }
  SetLong("pal1", 1);
  SetLong("bitd", 5);
  SetLong("dsps", 2);
  SetLong("rudm", 7);
  SetLong("dltm", 70000);
  SetLong("bgre", 0);
  SetLong("bggr", 128);
  CKinoloopApp::SetNewDocumentDefaults();
  EXPECT_EQ(CGIFDoc::GetDefaultGlobalInfo().mGlobalCTFlag, 0);
  EXPECT_EQ(CGIFDoc::GetDefaultGlobalInfo().mColorResolution, 5);
  const QvGIFFrameInfo* frame = QvGIFFrame::GetDefaultFrameInfoPtr();
  EXPECT_EQ(frame->mDisposal, kGIFDisposalBackground);
  EXPECT_EQ(frame->mUserInputFlag, 1);
  EXPECT_EQ(frame->mDelay, 4464);
  EXPECT_EQ(CGIFDoc::GetDefaultBackgroundColor().red, 0);
  EXPECT_EQ(CGIFDoc::GetDefaultBackgroundColor().green, 128);

  // Values no reader can use leave the built-in defaults.
  SetLong("bitd", 0);
  SetLong("dsps", 4);
  CKinoloopApp::SetNewDocumentDefaults();
  EXPECT_EQ(CGIFDoc::GetDefaultGlobalInfo().mColorResolution, 8);
  EXPECT_EQ(frame->mDisposal, kGIFDisposalBackground);
}

// Rects are top, left, bottom, right. Empty and inverted rects are refused. Any other rect is
// moved just far enough to lie on the screen. For example, {100,2000,300,2300} is 300 wide, so its
// right edge is set to 1280 and its left to 980. A rect larger than the screen is placed so its
// top-left corner shows.
TEST(SavedWindowRects, AreRefusedWhenEmptyAndPulledOntoTheScreen) {
  const Rect screen = {0, 0, 800, 1280};
  const struct {
    Rect saved;
    bool accepted;
    Rect placed;
  } kCases[] = {
      {{100, 100, 300, 400}, true, {100, 100, 300, 400}},      // on the screen: kept
      {{0, 0, 0, 0}, false, {}},                               // never saved
      {{300, 400, 100, 100}, false, {}},                       // inverted
      {{100, 2000, 300, 2300}, true, {100, 980, 300, 1280}},   // off to the right
      {{-500, -900, -300, -600}, true, {0, 0, 200, 300}},      // off to the top-left
      {{700, 100, 1000, 300}, true, {500, 100, 800, 300}},     // hangs below the bottom
      {{10, 10, 1000, 1500}, true, {0, 0, 990, 1490}},         // larger than the screen: top-left shows
  };
  for (const auto& c : kCases) {
    Rect rect = c.saved;
    EXPECT_EQ(CKinoloopApp::FitSavedRect(rect, screen), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(rect.top, c.placed.top);
      EXPECT_EQ(rect.left, c.placed.left);
      EXPECT_EQ(rect.bottom, c.placed.bottom);
      EXPECT_EQ(rect.right, c.placed.right);
    }
  }
}

}  // namespace
