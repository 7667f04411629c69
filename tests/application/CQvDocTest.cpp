#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/document/CQvDoc.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/MacWindows.h"
#include "support/AppHarness.h"

namespace {

std::string Title(const CQvDoc& doc) {
  Str255 title;
  doc.GetDescriptor(title);
  return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
}

// A new document with a plain framework window, which records how it was asked to close.
class TestDoc : public CQvDoc {
 public:
  explicit TestDoc(bool withWindow = true) {
    if (!withWindow) return;
    const Rect bounds{50, 50, 150, 150};
    // Titled as the document window's resource is, which naming must not count as taken.
    mWindow = new LWindow(this, bounds,
                          reinterpret_cast<const unsigned char*>("\x08"
                                                                 "Untitled"),
                          0);
    NameNewDoc();
  }
  // Its window shows its name, as the program's document window does when the document tells it.
  void TitleChanged() override {
    if (mWindow == nullptr) return;
    Str255 title;
    GetDescriptor(title);
    mWindow->SetDescriptor(title);
  }
  void AttemptClose(Boolean recordIt) override { closes += recordIt ? "attempt(record);" : "attempt;"; }
  void DoAEClose(const AppleEvent&) override { closes += "event;"; }
  LWindow* Window() const { return mWindow; }
  std::string closes;
};

class CQvDocTest : public AppHarness {};

TEST_F(CQvDocTest, NewDocumentsTakeTheFirstFreeUntitledName) {
  auto first = std::make_unique<TestDoc>();
  auto second = std::make_unique<TestDoc>();
  auto third = std::make_unique<TestDoc>();
  EXPECT_EQ(Title(*first), "Untitled");
  EXPECT_EQ(Title(*second), "Untitled 1");
  EXPECT_EQ(Title(*third), "Untitled 2");
  second.reset();
  TestDoc fourth;
  EXPECT_EQ(Title(fourth), "Untitled 1") << "a freed name is used again";
  // The names are the documents': one without a window takes the next as well.
  TestDoc windowless(false);
  windowless.NameNewDoc();
  EXPECT_EQ(Title(windowless), "Untitled 3");
}

TEST_F(CQvDocTest, WindowsThatAreNotTheFrameworksDoNotHideTakenNames) {
  TestDoc first;
  const Rect bounds{10, 10, 60, 60};
  // A toolbox window in front of the document window, as an alert would be.
  WindowPtr plain = NewCWindow(nullptr, &bounds,
                               reinterpret_cast<const unsigned char*>("\x05"
                                                                      "Alert"),
                               true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(plain, nullptr);
  TestDoc second;
  EXPECT_EQ(Title(second), "Untitled 1");
  EXPECT_EQ(FindWindowByTitle(LStr255("Untitled")), first.Window());
  EXPECT_EQ(FindWindowByTitle(LStr255("Nothing")), nullptr);
  DisposeWindow(plain);
}

TEST_F(CQvDocTest, RemovingTheWindowClosesTheDocumentAndOtherSubcommandersGoAtOnce) {
  TestDoc doc;
  EXPECT_FALSE(doc.AllowSubRemoval(doc.Window()));
  EXPECT_EQ(doc.closes, "attempt(record);") << "no Apple event is being handled";
  LCommander other(&doc);
  EXPECT_TRUE(doc.AllowSubRemoval(&other));
  EXPECT_EQ(doc.closes, "attempt(record);");
}

TEST_F(CQvDocTest, ADocumentWithoutAWindowHasAnEmptyDescriptor) {
  TestDoc doc(false);
  EXPECT_EQ(Title(doc), "");
  EXPECT_TRUE(doc.AllowSubRemoval(nullptr));
}

}  // namespace
