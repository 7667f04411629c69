// Saving by name through the choosers: a new document proposes "Untitled.gif", a name typed without
// an extension takes ".gif", and a path typed as the name saves there or says why it cannot.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/app/CKinoloopApp.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LDocument.h"
#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacNavigation.h"
#include "platform/toolbox/MacWindows.h"
#include "support/AppHarness.h"
#include "support/NoPermissionOverride.h"

namespace fs = std::filesystem;

namespace {

std::string Title(const LDocument* doc) {
  Str255 title;
  doc->GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// The title its window shows.
std::string WindowTitle(LDocument* doc) {
  Str255 title;
  dynamic_cast<CGIFDoc&>(*doc).GetWindowPtr()->GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

bool IsGIF(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(6, '\0');
  in.read(head.data(), 6);
  return in && head == "GIF89a";
}

class SaveByNameTest : public actiontest::ActionTest {
 protected:
  // The real windows.
  void RegisterTestClasses() override {}

  void SetUp() override {
    ActionTest::SetUp();
    ASSERT_TRUE(Settle());
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    mFolder = fs::path(HomeFolder()) / "work";
    fs::create_directory(mFolder);
    NavSetStartFolderForTesting(mFolder.string());
    // A new document with a frame, in front.
    CGIFDoc* doc = MakeDoc(1);
    doc->GetWindowPtr()->Select();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Title(Doc()), "Untitled");
    // Each text a message box of the chooser shows, as it is drawn.
    desk::SetPresentHook([this] {
      WindowPtr front = FrontWindow();
      if (front == nullptr || GetWindowKind(front) != dialogKind) return;
      DialogItemType type = 0;
      Handle item = nullptr;
      Rect box{};
      GetDialogItem(front, 2, &type, &item, &box);
      if ((type & 0x7F) != kStaticTextDialogItem || item == nullptr) return;
      Str255 text{};
      GetDialogItemText(item, text);
      const std::string said(reinterpret_cast<const char*>(text + 1), text[0]);
      if (mSaid.empty() || mSaid.back() != said) mSaid.push_back(said);
    });
  }
  void TearDown() override {
    desk::SetPresentHook(nullptr);
    for (LDocument* doc : std::vector<LDocument*>(LDocument::GetDocumentList())) delete doc;
    NavSetStartFolderForTesting("");
    ActionTest::TearDown();
  }

  static LDocument* Doc() { return LDocument::GetDocumentList().front(); }
  // Save As with `name` typed over the proposed one, then Return.
  void SaveAs(const std::string& name) {
    ASSERT_TRUE(RunScript({[&] {
      Shortcut('s', true);
      TypeKey("a", host::kModControl);
      TypeText(name);
      PressReturn();
    }}));
  }

  // What the message boxes said of places refused (the chooser's own texts left aside).
  std::vector<std::string> Refusals() const {
    std::vector<std::string> refusals;
    for (const std::string& said : mSaid) {
      if (said.rfind("The folder", 0) == 0 || said.rfind("You do not have", 0) == 0) refusals.push_back(said);
    }
    return refusals;
  }

  fs::path mFolder;
  std::vector<std::string> mSaid;
};

TEST_F(SaveByNameTest, ANewDocumentProposesUntitledGIFAndATypedNameTakesTheExtension) {
  // Save of the new document with the proposed name as it stands.
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('s');
    PressReturn();
  }}));
  EXPECT_TRUE(IsGIF(mFolder / "Untitled.gif"));
  EXPECT_EQ(Title(Doc()), "Untitled.gif");
  EXPECT_EQ(WindowTitle(Doc()), "Untitled.gif") << "the window shows the document's name";

  const struct {
    std::string typed, written;
  } cases[] = {
      {"work", "work.gif"},
      {"two words", "two words.gif"},
      {".hidden", ".hidden.gif"},
      {"kept.GIF", "kept.GIF"},
      {"other.png", "other.png"},
      // Named so by the user, the document's own extension is what a bare name takes.
      {"again", "again.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAs(c.typed);
    EXPECT_TRUE(IsGIF(mFolder / c.written));
    EXPECT_EQ(Title(Doc()), c.written);
    EXPECT_EQ(WindowTitle(Doc()), c.written);
  }
  EXPECT_FALSE(fs::exists(mFolder / "work"));

  // The export, always a GIF, proposes the document's name with ".gif" and gives a bare name that.
  ASSERT_TRUE(RunScript({[&] {
    Shortcut('e');
    TypeKey("a", host::kModControl);
    TypeText("exported");
    PressReturn();
  }}));
  EXPECT_TRUE(IsGIF(mFolder / "exported.gif"));
  EXPECT_TRUE(Refusals().empty());
}

TEST_F(SaveByNameTest, APathTypedAsTheNameSavesThereOrSaysWhyNot) {
  fs::create_directory(mFolder / "sub");
  fs::create_directory(fs::path(HomeFolder()) / "closed");
  fs::permissions(fs::path(HomeFolder()) / "closed", fs::perms::owner_read | fs::perms::owner_exec);

  SaveAs((mFolder / "sub" / "full.gif").string());
  EXPECT_TRUE(IsGIF(mFolder / "sub" / "full.gif"));
  EXPECT_EQ(Title(Doc()), "full.gif");

  SaveAs("~/from home");
  EXPECT_TRUE(IsGIF(fs::path(HomeFolder()) / "from home.gif"));

  // Relative to the folder the chooser shows: beside the file saved last.
  SaveAs("work/sub/relative");
  EXPECT_TRUE(IsGIF(mFolder / "sub" / "relative.gif"));
  EXPECT_TRUE(Refusals().empty());

  const struct {
    std::string typed, said;
  } refused[] = {
      {(mFolder / "missing" / "a.gif").string(), "The folder “" + (mFolder / "missing").string() + "” does not exist."},
      {"~/closed/b.gif",
       "You do not have permission to save in the folder “" + (fs::path(HomeFolder()) / "closed").string() + "”."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    mSaid.clear();
    // The message's OK, then the chooser, still open, is cancelled.
    NoPermissionOverride asAnyUser;
    ASSERT_TRUE(RunScript({[&] {
      Shortcut('s', true);
      TypeKey("a", host::kModControl);
      TypeText(c.typed);
      PressReturn();
      PressReturn();
      PressEscape();
    }}));
    EXPECT_EQ(Refusals(), std::vector<std::string>{c.said});
    EXPECT_EQ(Title(Doc()), "relative.gif");
  }
  EXPECT_FALSE(fs::exists(fs::path(HomeFolder()) / "closed" / "b.gif"));
  fs::permissions(fs::path(HomeFolder()) / "closed", fs::perms::owner_all);
}

}  // namespace
