// A tiny application on the framework, driven through the harness the way the real one will be:
// it opens a window from a layout written with defaults, is commanded through Shift and plain
// shortcuts and the menu, and answers an alert.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/framework/LCaption.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/SViewFields.h"
#include "platform/framework/URegistrar.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/Quickdraw.h"
#include "support/AppHarness.h"

namespace {

constexpr ResIDT kHarnessMenuBar = 900;
constexpr ResIDT kHarnessWindow = 900;
constexpr ResIDT kHarnessAlert = 901;
constexpr CommandT kNewWindow = 9001, kSaveAs = 9002, kSave = 9003, kAbout = 9004;

void PStr(Str255 out, const std::string& text) {
  out[0] = UInt8(text.size());
  std::memcpy(out + 1, text.data(), text.size());
}

UInt32 CellColour(SInt32 column, SInt32 row) { return UInt32(0x200000 * (column % 8) + 0x4000 * (row % 4) + 0xC0); }

// The application's palette grid as far as the layout goes: it reads its own fields after the
// control's and paints one colour per cell.
class TestPalette : public LControl {
 public:
  static constexpr ClassIDT class_ID = FourCC("CPal");

  explicit TestPalette(LStream* stream) : LControl(stream) {
    const SViewFields f(*stream, class_ID);
    columns = f.Int("columns");
    rows = f.Int("rows");
    cellWidth = f.Int("cellWidth");
    cellHeight = f.Int("cellHeight");
  }

  SInt32 columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;

 protected:
  void DrawSelf() override {
    Rect frame;
    CalcLocalFrameRect(frame);
    for (SInt32 row = 0; row < rows; ++row) {
      for (SInt32 column = 0; column < columns; ++column) {
        const UInt32 rgb = CellColour(column, row);
        const RGBColor colour{UInt16(((rgb >> 16) & 0xFF) * 257), UInt16(((rgb >> 8) & 0xFF) * 257),
                              UInt16((rgb & 0xFF) * 257)};
        RGBForeColor(&colour);
        const Rect cell{SInt16(frame.top + row * cellHeight), SInt16(frame.left + column * cellWidth),
                        SInt16(frame.top + (row + 1) * cellHeight), SInt16(frame.left + (column + 1) * cellWidth)};
        PaintRect(&cell);
      }
    }
  }
};

class HarnessApp : public LApplication {
 public:
  HarnessApp() {
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LPane>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<TestPalette>();
  }
  ~HarnessApp() override {
    for (ClassIDT id : {ClassIDT(LWindow::class_ID), ClassIDT(LPane::class_ID), ClassIDT(LCaption::class_ID),
                        TestPalette::class_ID}) {
      URegistrar::UnregisterClass(id);
    }
  }

  Boolean ObeyCommand(CommandT command, void* param) override {
    switch (command) {
      case kNewWindow:
        window = LWindow::CreateWindow(kHarnessWindow, this);
        log.push_back(window ? "new window" : "no window");
        return true;
      case kSaveAs:
        log.push_back("save as");
        if (LPane* caption = window ? window->FindPaneByID(3) : nullptr) {
          Str255 text;
          PStr(text, "Saved as a copy");
          caption->SetDescriptor(text);
        }
        return true;
      case kSave: log.push_back("save"); return true;
      case kAbout: log.push_back("about answered " + std::to_string(Alert(kHarnessAlert, nullptr))); return true;
      default: return LApplication::ObeyCommand(command, param);
    }
  }
  void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark, Str255 name) override {
    if (command >= kNewWindow && command <= kAbout) {
      enabled = true;
      return;
    }
    LApplication::FindCommandStatus(command, enabled, usesMark, mark, name);
  }

  std::vector<std::string> log;
  LWindow* window = nullptr;

 protected:
  void MakeMenuBar() override { SetMenuBar(new LMenuBar(kHarnessMenuBar)); }
};

class HarnessAppTest : public AppHarness {
 protected:
  void SetUp() override {
    AppHarness::SetUp();
    OpenResources(KINO_HARNESS_RSRC);
  }

  // The composited colour at a point of a window's content, as 0xRRGGBB.
  UInt32 ContentPixel(WindowPtr window, SInt16 h, SInt16 v) {
    desk::Present();
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    const host::Image shot = Desktop().Snapshot();
    const UInt8* p = shot.Row(content.top + v) + (content.left + h) * 4;
    return (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
  }
};

TEST_F(HarnessAppTest, OpensALayoutAndTellsShiftedShortcutsFromPlainOnes) {
  HarnessApp app;
  ASSERT_TRUE(Start(app));
  // One pass takes one event: the key that opens the window.
  Shortcut('n');
  Pass();
  EXPECT_NE(app.window, nullptr);
  ASSERT_TRUE(RunScript({
      [&] { Shortcut('s', true); },
      [&] { Shortcut('s'); },
  }));
  EXPECT_EQ(app.log, (std::vector<std::string>{"new window", "save as", "save"}));
  ASSERT_NE(app.window, nullptr);

  // The window's class was never registered: it was built as the framework window it derives
  // from; so was the swatch, as a plain pane. The palette grid is the test's own class, with the
  // sizes the layout gave and the control's defaults.
  EXPECT_EQ(typeid(*app.window), typeid(LWindow));
  auto* palette = dynamic_cast<TestPalette*>(app.window->FindPaneByID(1));
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->columns, 8);
  EXPECT_EQ(palette->rows, 4);
  EXPECT_EQ(palette->cellWidth, 16);
  EXPECT_EQ(palette->GetValue(), 0);
  EXPECT_TRUE(palette->IsVisible());
  LPane* swatch = app.window->FindPaneByID(2);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(typeid(*swatch), typeid(LPane));
  Str255 title;
  app.window->GetDescriptor(title);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Harness");
  Str255 caption;
  app.window->FindPaneByID(3)->GetDescriptor(caption);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(caption + 1), caption[0]), "Saved as a copy");

  // The window is on the desktop and drawn: a cell of the grid shows its colour.
  WindowPtr mac = app.window->GetMacWindow();
  EXPECT_TRUE(IsWindowVisible(mac));
  EXPECT_EQ(ContentPixel(mac, 10 + 16 * 3 + 8, 10 + 16 * 2 + 8), CellColour(3, 2));
  SaveScreen("harness_app");

  ASSERT_TRUE(RunScript({[&] { Shortcut('q'); }}));
  EXPECT_FALSE(Running());
  EXPECT_EQ(app.GetState(), programState_Quitting);
}

TEST_F(HarnessAppTest, ScriptedAnswersReachTheAlertAMenuChoiceBringsUp) {
  HarnessApp app;
  ASSERT_TRUE(Start(app));
  ASSERT_TRUE(RunScript({
      [&] {
        ChooseMenuItem(0, 5);
        PressEscape();
      },
      [&] {
        ChooseMenuItem(0, 5);
        PressReturn();
      },
  }));
  EXPECT_EQ(app.log, (std::vector<std::string>{"about answered 2", "about answered 1"}));
  EXPECT_EQ(GetWindowList(), nullptr);  // the alert is gone
  EXPECT_TRUE(Running());
}

// Every run has a home folder of its own, so nothing the application stores there reaches the
// user's.
TEST_F(HarnessAppTest, TheRunHasAHomeFolderOfItsOwn) {
  std::string home;
  ASSERT_EQ(GetHomeFolderPath(&home), noErr);
  EXPECT_EQ(home, HomeFolder());
  EXPECT_TRUE(std::filesystem::is_directory(home));
  EXPECT_NE(home.find("kinoloop-home-"), std::string::npos);
}

}  // namespace
