#include "platform/framework/UReanimator.h"

#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/LView.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/URegistrar.h"
#include "platform/toolbox/MacErrors.h"

namespace {

Log* gLog = nullptr;

class LogPane : public LPane {
 public:
  explicit LogPane(LStream* s) : LPane(s) {}
  void FinishCreateSelf() override { gLog->push_back("finish " + std::to_string(GetPaneID())); }
};

class LogView : public LView {
 public:
  explicit LogView(LStream* s) : LView(s) {}
  void FinishCreateSelf() override { gLog->push_back("finish " + std::to_string(GetPaneID())); }
};

// A class of the program's own: the view's data, then its own two fields.
class CTest : public LView {
 public:
  enum : ClassIDT { class_ID = FourCC("CTst") };
  explicit CTest(LStream* s) : LView(s) {
    *s >> mNumber;
    Str255 text;
    *s >> text;
    mText = FromPStr(text);
  }
  void FinishCreateSelf() override {
    // Subpanes are finished before their superview, so they can be looked up here.
    gLog->push_back("finish custom, child " + std::string(FindPaneByID(5) ? "found" : "missing"));
  }
  SInt32 mNumber = 0;
  std::string mText;
};

class ReanimatorTest : public FrameworkTest {
 public:
  void SetUp() override {
    FrameworkTest::SetUp();
    gLog = &mLog;
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LogView>(LView::class_ID);
    URegistrar::RegisterClass_<LogPane>(LPane::class_ID);
    URegistrar::RegisterClass_<LUndoer>();
    URegistrar::RegisterClass_<CTest>();
  }
  void TearDown() override {
    for (ClassIDT id : std::initializer_list<ClassIDT>{LWindow::class_ID, LView::class_ID, LPane::class_ID,
                                                        LUndoer::class_ID, CTest::class_ID}) {
      URegistrar::UnregisterClass(id);
    }
    gLog = nullptr;
    FrameworkTest::TearDown();
  }
  Log mLog;
};

TEST_F(ReanimatorTest, AWindowWithNestedViewsAndACustomClass) {
  LCommander top;
  LWindow* window = LWindow::CreateWindow(300, &top);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetSuperCommander(), &top);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_TRUE(window->HasAttribute(LWindow::windAttr_CloseBox));
  Str255 title;
  window->GetDescriptor(title);
  EXPECT_EQ(FromPStr(title), "Built");

  // The undoer attached to the window, which owns it.
  const auto attachments = window->GetAttachments();
  ASSERT_EQ(attachments.size(), 1u);
  EXPECT_NE(dynamic_cast<LUndoer*>(attachments[0]), nullptr);
  EXPECT_EQ(attachments[0]->GetOwnerHost(), static_cast<LAttachable*>(window));

  auto* view = dynamic_cast<LView*>(window->FindPaneByID(2));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetSuperView(), window);
  SDimension32 image;
  view->GetImageSize(image);
  EXPECT_EQ(image.width, 600);
  SPoint32 scroll, unit;
  view->GetScrollPosition(scroll);
  view->GetScrollUnit(unit);
  EXPECT_EQ(scroll.v, 20);
  EXPECT_EQ(unit.v, 8);
  SBooleanRect binding;
  view->GetFrameBinding(binding);
  EXPECT_TRUE(binding.right);
  EXPECT_FALSE(binding.bottom);

  LPane* three = window->FindPaneByID(3);
  ASSERT_NE(three, nullptr);
  EXPECT_FALSE(three->IsEnabled());
  EXPECT_EQ(three->GetUserCon(), 77);
  SPoint32 location;
  three->GetFrameLocation(location);
  // At 5 in its view's image, which is scrolled by 10: port coordinates.
  EXPECT_EQ(location.h, -5);

  auto* custom = dynamic_cast<CTest*>(window->FindPaneByID(4));
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->mNumber, 1234);
  EXPECT_EQ(custom->mText, "custom");
  EXPECT_EQ(custom->GetSuperView(), view);

  // Depth-first, a pane before its own subpanes: the custom view's child comes before its later
  // sibling with the same id.
  LPane* five = window->FindPaneByID(5);
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five->GetSuperView(), custom);
  EXPECT_FALSE(window->FindPaneByID(6)->IsVisible());
  EXPECT_EQ(window->FindPaneByID(99), nullptr);

  // Subpanes finish before their superview; the window itself has no logging.
  EXPECT_EQ(mLog, (Log{"finish 3", "finish 5", "finish custom, child found", "finish 5", "finish 2", "finish 6"}));
  delete window;
}

TEST_F(ReanimatorTest, BrokenResourcesBuildNothing) {
  LCommander top;
  EXPECT_EQ(LWindow::CreateWindow(999, &top), nullptr);  // missing
  EXPECT_EQ(LWindow::CreateWindow(301, &top), nullptr);  // not a window
  URegistrar::UnregisterClass(LView::class_ID);
  EXPECT_EQ(LWindow::CreateWindow(300, &top), nullptr);  // a class nobody registered
  EXPECT_EQ(GetWindowList(), nullptr);                    // the window made before the failure is gone
  URegistrar::RegisterClass_<LogView>(LView::class_ID);

  // A custom class that is not registered is built as its base.
  URegistrar::UnregisterClass(CTest::class_ID);
  LWindow* window = LWindow::CreateWindow(300, &top);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(dynamic_cast<CTest*>(window->FindPaneByID(4)), nullptr);
  EXPECT_NE(dynamic_cast<LView*>(window->FindPaneByID(4)), nullptr);
  delete window;

  // Every truncation of the resource fails cleanly (the sanitizer build checks for leaks).
  Handle resource = GetResource(FourCC("PPob"), 300);
  ASSERT_NE(resource, nullptr);
  const Size size = GetHandleSize(resource);
  for (Size cut = 0; cut < size; ++cut) {
    Handle copy = NewHandle(cut);
    std::memcpy(*copy, *resource, std::size_t(cut));
    LHandleStream stream(copy);
    LCommander::SetDefaultCommander(&top);
    EXPECT_EQ(UReanimator::ObjectsFromStream(&stream), nullptr) << cut;
  }
  LCommander::SetDefaultCommander(nullptr);
  EXPECT_EQ(GetWindowList(), nullptr);
  EXPECT_TRUE(top.GetSubCommanders().empty());
  ReleaseResource(resource);
}

TEST_F(ReanimatorTest, ExceptionsOfConstructorsPassOnAfterCleanUp) {
  struct Throwing : LPane {
    explicit Throwing(LStream* s) : LPane(s) {
      if (GetPaneID() == 5) throw MakeExceptionCode(-108);
    }
  };
  URegistrar::RegisterClass_<Throwing>(LPane::class_ID);
  LCommander top;
  try {
    LWindow::CreateWindow(300, &top);
    ADD_FAILURE() << "no exception";
  } catch (ExceptionCode code) {
    EXPECT_EQ(ExceptionValue(code), -108);
  }
  EXPECT_EQ(GetWindowList(), nullptr);
  EXPECT_EQ(LCommander::GetDefaultCommander(), nullptr);
  EXPECT_EQ(LPane::GetDefaultView(), nullptr);
}

}  // namespace

namespace {

// Classes registered by hand may leave out what they are not: such an object is neither a pane nor an
// attachment, so a resource that places one among the panes fails to build, and nothing is left.
TEST_F(ReanimatorTest, ObjectsThatAreNoPanesBuildNothing) {
  static int alive = 0;
  struct Plain {
    explicit Plain(LStream*) { ++alive; }
    ~Plain() { --alive; }
  };
  SRegisteredClass entry;
  entry.create = [](LStream* stream) -> void* { return new Plain(stream); };
  entry.destroy = [](void* object) { delete static_cast<Plain*>(object); };
  URegistrar::RegisterClass(LView::class_ID, entry);
  LCommander top;
  EXPECT_EQ(LWindow::CreateWindow(300, &top), nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(GetWindowList(), nullptr);
  URegistrar::RegisterClass(LWindow::class_ID, entry);
  EXPECT_EQ(LWindow::CreateWindow(300, &top), nullptr);
  EXPECT_EQ(alive, 0);
}

}  // namespace
