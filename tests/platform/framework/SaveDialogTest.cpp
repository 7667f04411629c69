#include "platform/framework/UNavServicesDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FrameworkTestSupport.h"
#include "platform/framework/LDocument.h"

namespace {

class SaveDialogTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "kinoloop-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    NavSetStartFolderForTesting(mFolder);
  }
  void TearDown() override {
    NavSetStartFolderForTesting("");
    std::filesystem::remove_all(mFolder);
    FrameworkTest::TearDown();
  }
  std::string mFolder;
};

// Saves as whatever the put-file dialog answers.
class SavingDocument : public LDocument {
 public:
  using LDocument::LDocument;
  void GetDescriptor(Str255 outName) const override { PStr(outName, "Untitled.gif"); }
  void DoAESave(FSSpec& spec, OSType) override { saved = spec; }
  FSSpec saved{};
};

}  // namespace

TEST_F(SaveDialogTest, DocumentsSaveAsThroughThePutFileDialog) {
  // Return takes the proposed name, in the folder shown.
  mHost->PostSpecialKey(host::kCharReturn);
  FSSpec spec{};
  Boolean replacing = true;
  Str255 name;
  PStr(name, "picture.gif");
  ASSERT_TRUE(UNavServicesDialogs::AskSaveFile(name, FourCC("****"), spec, replacing));
  EXPECT_EQ(FromPStr(spec.name), "picture.gif");
  EXPECT_FALSE(replacing);
  std::string path;
  ASSERT_EQ(FSSpecToPath(&spec, &path), noErr);
  EXPECT_EQ(path, mFolder + "/picture.gif");

  // Escape cancels.
  mHost->PostSpecialKey(host::kCharEscape);
  EXPECT_FALSE(UNavServicesDialogs::AskSaveFile(name, FourCC("****"), spec, replacing));

  // Documents save as through it (the framework's default chooser; installed here again because
  // other tests of this program replace it).
  LDocument::SetSaveFileChooser(&UNavServicesDialogs::AskSaveFileForDocument);
  SavingDocument doc(nullptr);
  mHost->PostSpecialKey(host::kCharReturn);
  FSSpec chosen{};
  ASSERT_TRUE(doc.AskSaveAs(chosen, false));
  EXPECT_EQ(FromPStr(doc.saved.name), "Untitled.gif");
}
