// The application's view layouts, built through the registrar as the program builds them: every
// pane the program looks up is where it looks, with the message it is expected to send; the
// floating windows share the screen; and pictures of each layout and of each menu of the bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "application/LayoutTestSupport.h"
#include "application/app/KLMessages.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/windows/CToolWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LDialogBox.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/LToggleButton.h"
#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacIcons.h"
#include "platform/toolbox/Quickdraw.h"
#include "support/AppHarness.h"

namespace {

// What a looked-up pane must be for the code that finds it.
enum class Is { kPane, kControl, kView, kScroller, kCaption, kEditField };

constexpr MessageT kAnyMessage = -1;

struct Pane {
  PaneIDT id;
  PaneIDT inside;  // looked up in this pane; 0: in the window
  Is is;
  MessageT message = kAnyMessage;
};

struct Layout {
  ResIDT id;
  std::vector<Pane> panes;
};

std::vector<Pane> ColourPanes(PaneIDT inside) {
  std::vector<Pane> panes;
  for (PaneIDT slider : {70, 71, 72}) panes.push_back({slider, inside, Is::kControl});
  panes.push_back({73, inside, Is::kPane});
  for (PaneIDT text = 80; text <= 85; ++text) panes.push_back({text, inside, Is::kCaption});
  return panes;
}

std::vector<Pane> operator+(std::vector<Pane> a, const std::vector<Pane>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// OK and Cancel, which every small dialog has, and the controls and fields listed.
Layout Dialog(ResIDT id, std::vector<Pane> panes) {
  panes.push_back({900, 0, Is::kControl, 900});
  panes.push_back({901, 0, Is::kControl, 901});
  return {id, std::move(panes)};
}

std::vector<Pane> Controls(std::initializer_list<PaneIDT> ids, MessageT message = kAnyMessage) {
  std::vector<Pane> panes;
  for (PaneIDT id : ids) panes.push_back({id, 0, Is::kControl, message});
  return panes;
}

std::vector<Pane> Fields(std::initializer_list<PaneIDT> ids) {
  std::vector<Pane> panes;
  for (PaneIDT id : ids) panes.push_back({id, 0, Is::kEditField});
  return panes;
}

// The logical screen size dialog, the frame option dialogs and the palette dialogs.
std::vector<Layout> DialogLayouts() {
  std::vector<Pane> size = {{1, 0, Is::kPane}, {24, 0, Is::kControl, 2009}, {25, 0, Is::kControl, 2010}};
  for (PaneIDT button = 13; button <= 21; ++button) size.push_back({button, 0, Is::kControl, MessageT(button + 1987)});
  const std::vector<Pane> colours = Controls({15, 16, 17, 18, 19, 20}, 203) + Fields({21});
  return {
      Dialog(5, size + Fields({22, 23})),
      Dialog(7, Fields({10}) + Controls({11, 12}, 203)),
      Dialog(12, Controls({3})),
      Dialog(14, Fields({3})),
      Dialog(15, {{3, 0, Is::kCaption}}),
      Dialog(16, std::vector<Pane>{{6, 0, Is::kCaption},
                                   {7, 0, Is::kCaption},
                                   {8, 0, Is::kCaption},
                                   {10, 0, Is::kCaption},
                                   {20, 0, Is::kCaption}} +
                     Fields({9, 13}) + Controls({11, 12}, 203) + Controls({15}, 16015)),
      Dialog(17, Controls({3, 4}, 203)),
      Dialog(2000, Controls({3, 4, 5}, 203) + Fields({6})),
      Dialog(2001, Controls({8, 9, 10, 11}, 203) + Controls({12})),
      Dialog(2002, Controls({4, 5}, 203) + Fields({6})),
      Dialog(2003, Fields({3, 4})),
      Dialog(2004, Fields({3})),
      Dialog(2006, Fields({3, 4})),
      Dialog(2007, Fields({3, 4, 5, 6})),
      Dialog(2008, Fields({3, 4})),
      Dialog(2009, colours),
      Dialog(2010, std::vector<Pane>{{14, 0, Is::kPane}} + Controls({23}, 5000) + colours),
      Dialog(8, colours + Controls({12, 13, 26, 27, 28, 29}, 203) + Controls({23}, 12023) + Controls({24}, 12024) +
                    Fields({25}) + Controls({30, 33}) + Controls({31}, 12031) + Controls({32}, 12032) +
                    Controls({34}, 12034)),
      Dialog(9, std::vector<Pane>{{3, 0, Is::kCaption}, {6, 0, Is::kCaption}} + Controls({4}) + Controls({5}, 13005)),
      Dialog(11, Controls({4, 5, 6}, 203)),
  };
}

// The panes each layout's code looks up. Messages the code sets itself, or that no code reads, are
// left open.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = [] {
    std::vector<Layout> all;
    all.push_back({1,
                   {{2, 0, Is::kScroller},
                    {3, 2, Is::kView},
                    {8, 2, Is::kControl, msg_KLOnionPrevious},
                    {9, 2, Is::kControl, msg_KLOnionNone},
                    {10, 2, Is::kControl, msg_KLOnionNext},
                    {4, 0, Is::kControl, msg_KLPlayPause},
                    {6, 0, Is::kControl, msg_KLStop},
                    {7, 0, Is::kControl, msg_KLPreviousFrame},
                    {11, 0, Is::kControl, msg_KLNextFrame},
                    {5, 0, Is::kControl, msg_KLFrameSliderMoved},
                    {12, 0, Is::kControl, msg_KLTransferRate},
                    {13, 0, Is::kCaption}}});
    Layout tools{2, {}};
    for (PaneIDT tool = 11; tool <= 17; ++tool)
      tools.panes.push_back({tool, 0, Is::kControl, MessageT(CToolWindow::kToolMessageBase + tool)});
    all.push_back(tools);
    all.push_back({3,
                   {{1, 0, Is::kControl},
                    {2, 0, Is::kControl, msg_KLLogicalSizeButton},
                    {4, 0, Is::kControl, msg_KLDeleteFramesButton},
                    {6, 0, Is::kControl, msg_KLLoopingButton},
                    {7, 0, Is::kCaption},
                    {8, 0, Is::kControl},
                    {5, 0, Is::kScroller},
                    {2, 5, Is::kView}}});
    all.push_back({4, std::vector<Pane>{{10, 0, Is::kControl, CPaletteWindow::msg_ZoomToggle},
                                        {11, 0, Is::kControl},
                                        {30, 0, Is::kControl, CPaletteWindow::msg_OnlyTransparent},
                                        {31, 0, Is::kControl, CPaletteWindow::msg_AddTransparent},
                                        {32, 0, Is::kControl, CPaletteWindow::msg_RemoveTransparent}} +
                          ColourPanes(0)});
    all.push_back({6, std::vector<Pane>{{50, 0, Is::kControl, CBackgndWindow::msg_PopupChoice}} + ColourPanes(0)});
    std::vector<Pane> prefs = {{1, 0, Is::kControl, 900}, {2, 0, Is::kControl, 901}, {7, 0, Is::kControl}};
    for (PaneIDT page = 3; page <= 6; ++page) prefs.push_back({page, 0, Is::kView});
    for (PaneIDT box : {311, 312, 313, 314}) prefs.push_back({box, 3, Is::kControl});
    for (PaneIDT button = 420; button <= 426; ++button) prefs.push_back({button, 4, Is::kControl});
    prefs.push_back({410, 4, Is::kControl});
    for (PaneIDT field : {430, 431}) prefs.push_back({field, 4, Is::kEditField});
    for (PaneIDT button = 450; button <= 458; ++button) {
      prefs.push_back({button, 5, Is::kControl, MessageT(button + 1550)});
    }
    prefs = prefs + ColourPanes(5);
    prefs.push_back({620, 6, Is::kControl, 2503});
    prefs.push_back({621, 6, Is::kControl, 2502});
    for (PaneIDT button : {622, 623, 624, 625, 626, 627, 628, 629, 680, 681, 610, 650}) {
      prefs.push_back({button, 6, Is::kControl});
    }
    prefs.push_back({630, 6, Is::kEditField});
    prefs.push_back({660, 6, Is::kControl, 2501});
    prefs.push_back({670, 6, Is::kEditField});
    all.push_back({10, prefs});
    for (const Layout& dialog : DialogLayouts()) all.push_back(dialog);
    return all;
  }();
  return layouts;
}

bool IsA(LPane& pane, Is is) {
  switch (is) {
    case Is::kPane: return true;
    case Is::kControl: return dynamic_cast<LControl*>(&pane) != nullptr;
    case Is::kView: return dynamic_cast<LView*>(&pane) != nullptr;
    case Is::kScroller: return dynamic_cast<LScroller*>(&pane) != nullptr;
    case Is::kCaption: return dynamic_cast<LCaption*>(&pane) != nullptr;
    case Is::kEditField: return dynamic_cast<LEditField*>(&pane) != nullptr;
  }
  return false;
}

Rect PortFrame(const LPane& pane) {
  Rect r{};
  pane.CalcPortFrameRect(r);
  return r;
}

Rect StructureOf(const LWindow& window) {
  Rect r{};
  GetWindowBounds(window.GetMacWindow(), kWindowStructureRgn, &r);
  return r;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

void DrawLabel(const std::string& text, const Rect& frame) {
  StTextState savedText;
  TextFont(applFont);
  TextSize(9);
  const SInt16 width = TextWidth(text.data(), 0, SInt16(text.size()));
  MoveTo(SInt16((frame.left + frame.right - width) / 2), SInt16((frame.top + frame.bottom) / 2 + 3));
  DrawText(text.data(), 0, SInt16(text.size()));
}

void DrawTextAt(const std::string& text, SInt16 h, SInt16 v) {
  MoveTo(h, v);
  DrawText(text.data(), 0, SInt16(text.size()));
}

// Stand-ins for the screenshots only: a framework class that, after its own drawing, draws what the
// application's class adds, so a picture of a layout shows what the user will see there.
template <class Base, ClassIDT kClass, void (*kDraw)(Base&)>
class Sketch : public Base {
 public:
  static constexpr ClassIDT class_ID = kClass;
  explicit Sketch(LStream* stream) : Base(stream) {}

 protected:
  void DrawSelf() override {
    Base::DrawSelf();
    kDraw(*this);
  }
};

// A class that draws nothing as its framework base: an outline with its class id.
template <class Base, ClassIDT kClass>
void DrawOutline(Base& pane) {
  Rect frame;
  if (!pane.CalcLocalFrameRect(frame)) return;
  StColorState savedColours;
  const RGBColor fill{0xF0F0, 0xF2F2, 0xF8F8}, line{0x8080, 0x8C8C, 0xA0A0};
  RGBForeColor(&fill);
  PaintRect(&frame);
  RGBForeColor(&line);
  FrameRect(&frame);
  const char name[5] = {char(kClass >> 24), char(kClass >> 16), char(kClass >> 8), char(kClass), 0};
  if (frame.right - frame.left >= 30 && frame.bottom - frame.top >= 12) DrawLabel(name, frame);
}

template <class Base, ClassIDT kClass>
using Outline = Sketch<Base, kClass, DrawOutline<Base, kClass>>;

// The arrow pop-up: the first small icon of 'SICN' 128.
void DrawArrow(LControl& arrow) {
  Rect frame;
  if (arrow.CalcLocalFrameRect(frame)) PlotIconID(&frame, kAlignNone, kTransformNone, 128);
}

// The frames window's header band above the divider (8), with a document's size and looping written
// right of their buttons (2, 6) in the band's traits.
void DrawFramesHeader(LWindow& window) {
  LPane* divider = window.FindPaneByID(8);
  if (!divider) return;
  Rect band = PortFrame(*divider);
  band.bottom = SInt16(band.top + 1);
  band.top = 0;
  StColorState savedColours;
  StTextState savedText;
  const RGBColor light{0xEF00, 0xEF00, 0xEF00}, black{0, 0, 0};
  RGBForeColor(&light);
  PaintRect(&band);
  RGBForeColor(&black);
  FrameRect(&band);
  UTextTraits::SetPortTextTraits(132);
  const SInt16 size = 9;
  for (const auto& [anchor, text] : {std::pair<PaneIDT, std::string>{2, " 150 W x 150 H"}, {6, " Forever"}}) {
    if (LPane* pane = window.FindPaneByID(anchor)) {
      const Rect r = PortFrame(*pane);
      DrawTextAt(text, r.right, SInt16(r.top + (r.bottom - r.top - size) / 2 + size));
    }
  }
}

// The palette window's caption over its top and the line above its grid.
void DrawPaletteCaption(LWindow&) {
  StTextState savedText;
  MoveTo(0, 105);
  LineTo(290, 105);
  TextFont(systemFont);
  TextSize(11);
  DrawTextAt("Frame #1 (Global) 8 bit", 31, 13);
}

// The titled picture button: its title over its picture, as the frames window shows it.
class TitledButton : public LButton {
 public:
  static constexpr ClassIDT class_ID = FourCC("QvPb");
  explicit TitledButton(LStream* stream) : LButton(stream) {
    const SViewFields f(*stream, class_ID);
    Str255 title;
    f.Text("title", title);
    mTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]);
  }

 protected:
  void DrawGraphic(ResIDT graphicID) override {
    LButton::DrawGraphic(graphicID);
    Rect frame;
    if (!CalcLocalFrameRect(frame)) return;
    StTextState savedText;
    UTextTraits::SetPortTextTraits(130);
    const SInt16 width = TextWidth(mTitle.data(), 0, SInt16(mTitle.size()));
    MoveTo(SInt16(frame.left + (frame.right - frame.left - width) / 2), SInt16(frame.top + 12));
    DrawText(mTitle.data(), 0, SInt16(mTitle.size()));
  }

 private:
  std::string mTitle;
};

class StandIns {
 public:
  StandIns() {
    URegistrar::RegisterClass_<Outline<LView, FourCC("CFrV")>>();
    URegistrar::RegisterClass_<Outline<LView, FourCC("FrLs")>>();
    URegistrar::RegisterClass_<Outline<LPane, FourCC("Cswt")>>();
    URegistrar::RegisterClass_<Outline<LControl, FourCC("CFrS")>>();
    URegistrar::RegisterClass_<Outline<LControl, FourCC("CPal")>>();
    URegistrar::RegisterClass_<Outline<LControl, FourCC("Crgb")>>();
    URegistrar::RegisterClass_<Sketch<LControl, FourCC("Capu"), DrawArrow>>();
    URegistrar::RegisterClass_<Sketch<LWindow, FourCC("FrsW"), DrawFramesHeader>>();
    URegistrar::RegisterClass_<Sketch<LWindow, FourCC("PalW"), DrawPaletteCaption>>();
    URegistrar::RegisterClass_<TitledButton>();
  }
  ~StandIns() {
    for (ClassIDT id : {FourCC("CFrV"), FourCC("FrLs"), FourCC("Cswt"), FourCC("CFrS"), FourCC("CPal"), FourCC("Crgb"),
                        FourCC("Capu"), FourCC("QvPb"), FourCC("FrsW"), FourCC("PalW")}) {
      URegistrar::UnregisterClass(id);
    }
  }
};

class ApplicationLayouts : public AppHarness {
 protected:
  FrameworkClasses mClasses;
};

TEST_F(ApplicationLayouts, EveryPaneTheProgramLooksUpIsWhereItLooks) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE("PPob " + std::to_string(layout.id));
    std::unique_ptr<LWindow> window = BuildLayout(layout.id);
    ASSERT_NE(window, nullptr);
    for (const Pane& expected : layout.panes) {
      LPane* container = expected.inside == 0 ? window.get() : window->FindPaneByID(expected.inside);
      ASSERT_NE(container, nullptr) << "pane " << expected.inside;
      LPane* pane = container->FindPaneByID(expected.id);
      ASSERT_NE(pane, nullptr) << "pane " << expected.id << " in " << expected.inside;
      EXPECT_TRUE(IsA(*pane, expected.is)) << "pane " << expected.id << " is a " << typeid(*pane).name();
      if (expected.message != kAnyMessage) {
        auto* control = dynamic_cast<LControl*>(pane);
        ASSERT_NE(control, nullptr) << "pane " << expected.id;
        EXPECT_EQ(control->GetValueMessage(), expected.message) << "pane " << expected.id;
      }
    }
  }
}

TEST_F(ApplicationLayouts, WindowsAreOfTheirKind) {
  struct Kind {
    ResIDT id;
    bool floating, modal, resizable, zoomable;
  };
  const Kind kinds[] = {{1, false, false, true, true}, {2, true, false, false, false}, {3, true, false, true, true},
                        {4, true, false, false, true}, {6, true, false, false, false}, {10, false, true, false, false}};
  std::vector<Kind> all(std::begin(kinds), std::end(kinds));
  for (const Layout& dialog : DialogLayouts()) all.push_back({dialog.id, false, true, false, false});
  for (const Kind& k : all) {
    std::unique_ptr<LWindow> window = BuildLayout(k.id);
    ASSERT_NE(window, nullptr) << "PPob " << k.id;
    EXPECT_EQ(window->IsFloating(), k.floating) << "PPob " << k.id;
    EXPECT_EQ(window->IsModal(), k.modal) << "PPob " << k.id;
    EXPECT_EQ(window->HasAttribute(LWindow::windAttr_Resizable), k.resizable) << "PPob " << k.id;
    EXPECT_EQ(window->HasAttribute(LWindow::windAttr_Zoomable), k.zoomable) << "PPob " << k.id;
    EXPECT_TRUE(window->HasAttribute(LWindow::windAttr_CloseBox) != k.modal) << "PPob " << k.id;
    // The program shows each window when it is ready.
    EXPECT_FALSE(window->IsVisible()) << "PPob " << k.id;
  }
  // The preferences dialog answers Return with OK (1) and Escape with Cancel (2).
  std::unique_ptr<LWindow> prefs = BuildLayout(10);
  ASSERT_NE(dynamic_cast<LDialogBox*>(prefs.get()), nullptr);
  auto* ok = dynamic_cast<LStdButton*>(prefs->FindPaneByID(1));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->IsDefaultButton());
}

// Where the windows themselves draw, or look up by order, the layouts keep out of the way.
TEST_F(ApplicationLayouts, LayoutsLeaveRoomForWhatTheWindowsDrawThemselves) {
  {
    // Frame rows take their index as pane id and a look-up takes the first match: the window's own
    // panes come before the scroller. The divider ends the header band right above the scroller.
    std::unique_ptr<LWindow> frames = BuildLayout(3);
    ASSERT_NE(frames, nullptr);
    const std::vector<LPane*>& subs = frames->GetSubPanes();
    const auto at = [&](PaneIDT id) {
      return std::find_if(subs.begin(), subs.end(), [id](LPane* p) { return p->GetPaneID() == id; }) - subs.begin();
    };
    for (PaneIDT id : {1, 2, 4, 6, 7, 8}) EXPECT_LT(at(id), at(5)) << "pane " << id;
    LPane* dividerPane = frames->FindPaneByID(8);
    LPane* scrollerPane = frames->FindPaneByID(5);
    ASSERT_TRUE(dividerPane && scrollerPane && scrollerPane->FindPaneByID(2));
    const Rect divider = PortFrame(*dividerPane), scroller = PortFrame(*scrollerPane);
    EXPECT_EQ(divider.top, scroller.top - 1);
    SDimension16 window;
    frames->GetFrameSize(window);
    EXPECT_EQ(divider.right - divider.left, window.width);
    // Zoomed, the window is the Size button's top + 56 + 40 per frame high; rows are 39 apart and
    // one pixel shares, so that holds the band and every row when it holds the band alone.
    const Rect sizeButton = PortFrame(*frames->FindPaneByID(2));
    EXPECT_GE(sizeButton.top + 56, scroller.top + 1);
    // The list is as wide as its rows; the scroller adds only its bar.
    const Rect list = PortFrame(*scrollerPane->FindPaneByID(2));
    EXPECT_EQ(list.right - list.left, 211);
    EXPECT_EQ(scroller.right - list.right, LScroller::kBarWidth);
  }
  {
    // The caption strip (x 31-281, above y 16) and the line at y 105 are the window's; the grid of
    // 16 × 16 cells of 15 lies below the line, and the zoomed window holds it.
    std::unique_ptr<LWindow> palette = BuildLayout(4);
    ASSERT_NE(palette, nullptr);
    const Rect caption{0, 31, 16, 281}, line{105, 0, 106, 290};
    ForEachSubPane(*palette, [&](LPane& pane) {
      const Rect r = PortFrame(pane);
      Rect overlap;
      EXPECT_FALSE(SectRect(&r, &caption, &overlap)) << "pane " << pane.GetPaneID() << " " << Describe(r);
      EXPECT_FALSE(SectRect(&r, &line, &overlap)) << "pane " << pane.GetPaneID() << " " << Describe(r);
    });
    ASSERT_TRUE(palette->FindPaneByID(10) && palette->FindPaneByID(11));
    EXPECT_LE(PortFrame(*palette->FindPaneByID(10)).right, 31);
    const Rect grid = PortFrame(*palette->FindPaneByID(11));
    EXPECT_EQ(grid.right - grid.left, 16 * 16 + 1);
    EXPECT_EQ(grid.bottom - grid.top, 16 * 16 + 1);
    EXPECT_GT(grid.top, 105);
    Rect limits;
    palette->GetMinMaxSize(limits);
    EXPECT_LE(grid.bottom, limits.bottom) << "the zoomed window is " << limits.right << " × " << limits.bottom;
    EXPECT_LE(grid.right, limits.right);
  }
  {
    // The dialog opens on the first page; the others share its frame, hidden and disabled. Of the
    // two pairs of palette options the global palette's is shown.
    std::unique_ptr<LWindow> prefs = BuildLayout(10);
    ASSERT_NE(prefs, nullptr);
    const Rect first = PortFrame(*prefs->FindPaneByID(3));
    for (PaneIDT page = 3; page <= 6; ++page) {
      LPane* pane = prefs->FindPaneByID(page);
      ASSERT_NE(pane, nullptr) << "page " << page;
      const Rect frame = PortFrame(*pane);
      EXPECT_TRUE(EqualRect(&first, &frame)) << "page " << page;
      EXPECT_EQ(pane->IsVisibleSelf(), page == 3) << "page " << page;
      EXPECT_EQ(pane->IsEnabledSelf(), page == 3) << "page " << page;
    }
    auto* pages = dynamic_cast<LStdPopupMenu*>(prefs->FindPaneByID(7));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(CountMenuItems(pages->GetMacMenuH()), 4u);
    for (PaneIDT id : {680, 681, 622, 623}) {
      LPane* pane = prefs->FindPaneByID(id);
      ASSERT_NE(pane, nullptr) << "pane " << id;
      EXPECT_EQ(pane->IsVisibleSelf(), id >= 680) << "pane " << id;
    }
  }
}

// A control's value stays within its range, so an on-off control needs the range 0..1 to be turned
// on at all, by the user or by code.
TEST_F(ApplicationLayouts, OnOffControlsCanBeTurnedOn) {
  for (const Layout& layout : Layouts()) {
    std::unique_ptr<LWindow> window = BuildLayout(layout.id);
    ASSERT_NE(window, nullptr) << "PPob " << layout.id;
    ForEachSubPane(*window, [&](LPane& pane) {
      if (!dynamic_cast<LStdCheckBox*>(&pane) && !dynamic_cast<LStdRadioButton*>(&pane) &&
          !dynamic_cast<LToggleButton*>(&pane)) {
        return;
      }
      auto& control = dynamic_cast<LControl&>(pane);
      EXPECT_EQ(control.GetMinValue(), 0) << "PPob " << layout.id << " pane " << pane.GetPaneID();
      EXPECT_EQ(control.GetMaxValue(), 1) << "PPob " << layout.id << " pane " << pane.GetPaneID();
    });
  }
}

// Each pop-up shows the menu its owner fills or reads, and its range covers that menu's items.
TEST_F(ApplicationLayouts, PopupsShowTheirMenus) {
  // The document's rate arrow names its menu by its user constant; the rates are items 1-10.
  std::unique_ptr<LWindow> document = BuildLayout(1);
  ASSERT_NE(document, nullptr);
  auto* rates = dynamic_cast<LControl*>(document->FindPaneByID(12));
  ASSERT_NE(rates, nullptr);
  EXPECT_EQ(rates->GetUserCon(), 303);
  MenuHandle rateMenu = GetMenu(303);
  ASSERT_NE(rateMenu, nullptr);
  EXPECT_EQ(SInt32(CountMenuItems(rateMenu)), rates->GetMaxValue());
  EXPECT_EQ(rates->GetMinValue(), 1);
  EXPECT_EQ(rates->GetValue(), 1);
  DisposeMenu(rateMenu);
  // The background colours start on White (item 4 of 'MENU' 313).
  std::unique_ptr<LWindow> background = BuildLayout(6);
  ASSERT_NE(background, nullptr);
  auto* colours = dynamic_cast<LStdPopupMenu*>(background->FindPaneByID(50));
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(GetMenuID(colours->GetMacMenuH()), 313);
  EXPECT_EQ(colours->GetValue(), 4);
  Str255 white;
  GetMenuItemText(colours->GetMacMenuH(), 4, white);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(white + 1), white[0]), "White");
  // The saved palettes of the preferences dialog.
  std::unique_ptr<LWindow> prefs = BuildLayout(10);
  ASSERT_NE(prefs, nullptr);
  auto* palettes = dynamic_cast<LStdPopupMenu*>(prefs->FindPaneByID(650));
  ASSERT_NE(palettes, nullptr);
  EXPECT_EQ(GetMenuID(palettes->GetMacMenuH()), 311);
}

// Nothing is cut off by its superview, and nothing shown covers anything else shown beside it.
TEST_F(ApplicationLayouts, PanesFitInsideTheirViewsAndDoNotOverlap) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE("PPob " + std::to_string(layout.id));
    std::unique_ptr<LWindow> window = BuildLayout(layout.id);
    ASSERT_NE(window, nullptr);
    // A window's panes may lie where it shows them only when zoomed.
    Rect limits;
    window->GetMinMaxSize(limits);
    SDimension16 size;
    window->GetFrameSize(size);
    const Rect room{0, 0, SInt16(std::max<SInt16>(size.height, std::min<SInt16>(limits.bottom, 600))),
                    SInt16(std::max<SInt16>(size.width, std::min<SInt16>(limits.right, 800)))};
    const auto check = [&](const LView& view, const Rect& inside) {
      std::vector<const LPane*> shown;
      for (const LPane* sub : view.GetSubPanes()) {
        if (sub->IsVisibleSelf()) shown.push_back(sub);
      }
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const Rect r = PortFrame(*shown[i]);
        Rect clipped;
        SectRect(&r, &inside, &clipped);
        EXPECT_TRUE(EqualRect(&clipped, &r))
            << "pane " << shown[i]->GetPaneID() << " " << Describe(r) << " sticks out of " << Describe(inside);
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          const Rect other = PortFrame(*shown[j]);
          Rect overlap;
          EXPECT_FALSE(SectRect(&r, &other, &overlap))
              << "panes " << shown[i]->GetPaneID() << " " << Describe(r) << " and " << shown[j]->GetPaneID() << " "
              << Describe(other) << " overlap";
        }
      }
    };
    check(*window, room);
    ForEachSubPane(*window, [&](LPane& pane) {
      if (auto* view = dynamic_cast<LView*>(&pane)) check(*view, PortFrame(*view));
    });
  }
}

// The menus spell "Colour" and "Optimised": so does every title and text of the layouts.
TEST_F(ApplicationLayouts, TextsSpellColourAndOptimisedAsTheMenusDo) {
  const auto check = [](const std::string& where, const Str255 text) {
    std::string lower(reinterpret_cast<const char*>(text + 1), text[0]);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("color"), std::string::npos) << where << ": " << lower;
    EXPECT_EQ(lower.find("optimiz"), std::string::npos) << where << ": " << lower;
  };
  for (const Layout& layout : Layouts()) {
    std::unique_ptr<LWindow> window = BuildLayout(layout.id);
    ASSERT_NE(window, nullptr) << layout.id;
    Str255 text;
    window->GetDescriptor(text);
    check("PPob " + std::to_string(layout.id), text);
    ForEachSubPane(*window, [&](LPane& pane) {
      pane.GetDescriptor(text);
      check("PPob " + std::to_string(layout.id) + " pane " + std::to_string(pane.GetPaneID()), text);
    });
  }
}

TEST_F(ApplicationLayouts, FloatingWindowsShareTheScreenBelowTheMenuBar) {
  std::vector<std::unique_ptr<LWindow>> floating;
  for (ResIDT id : {2, 3, 4, 6}) {
    floating.push_back(BuildLayout(id));
    ASSERT_NE(floating.back(), nullptr) << "PPob " << id;
  }
  const Rect screen{GetMBarHeight(), 0, kDesktopHeight, kDesktopWidth};
  for (std::size_t i = 0; i < floating.size(); ++i) {
    const Rect r = StructureOf(*floating[i]);
    Rect clipped;
    SectRect(&r, &screen, &clipped);
    EXPECT_TRUE(EqualRect(&clipped, &r)) << "window " << i << " " << Describe(r);
    for (std::size_t j = i + 1; j < floating.size(); ++j) {
      const Rect other = StructureOf(*floating[j]);
      Rect overlap;
      EXPECT_FALSE(SectRect(&r, &other, &overlap)) << Describe(r) << " and " << Describe(other);
    }
  }
  // Tools at the left, the others at the right.
  EXPECT_LT(StructureOf(*floating[0]).left, kDesktopWidth / 4);
  for (std::size_t i = 1; i < floating.size(); ++i) {
    EXPECT_GT(StructureOf(*floating[i]).right, kDesktopWidth * 3 / 4) << "window " << i;
  }
}

class LayoutScreens : public ApplicationLayouts {
 protected:
  StandIns mStandIns;
};

TEST_F(LayoutScreens, EachLayoutAsTheUserSeesIt) {
  // The preferences dialog turned to one of its pages, as its pop-up does.
  const auto page = [](PaneIDT shown) {
    return [shown](LWindow& prefs) {
      for (PaneIDT id = 3; id <= 6; ++id) {
        LPane* pane = prefs.FindPaneByID(id);
        pane->SetVisible(id == shown);
        if (id == shown) {
          pane->Enable();
        } else {
          pane->Disable();
        }
      }
      if (auto* popup = dynamic_cast<LControl*>(prefs.FindPaneByID(7))) popup->SetValue(shown - 2);
    };
  };
  const auto zoomed = [](LWindow& palette) {
    palette.DoSetZoom(true);
    if (auto* toggle = dynamic_cast<LControl*>(palette.FindPaneByID(10))) toggle->SetValue(1);
  };
  struct Screen {
    const char* name;
    std::vector<ResIDT> layouts;
    std::function<void(LWindow&)> prepare;
  };
  const Screen screens[] = {
      {"layout_document_window", {1}, nullptr},    {"layout_floating_windows", {2, 3, 4, 6}, nullptr},
      {"layout_palette_zoomed", {4}, zoomed},      {"layout_prefs_general", {10}, page(3)},
      {"layout_prefs_new_frames", {10}, page(4)},  {"layout_prefs_alignment", {10}, page(5)},
      {"layout_prefs_palettes", {10}, page(6)},    {"layout_palette_options", {8}, nullptr},
      {"layout_gif_palette_picker", {9}, nullptr},
  };
  for (const Screen& s : screens) {
    std::vector<std::unique_ptr<LWindow>> windows;
    for (ResIDT id : s.layouts) {
      windows.push_back(BuildLayout(id));
      ASSERT_NE(windows.back(), nullptr) << s.name;
      LWindow& window = *windows.back();
      // The colour components as the windows show them for white.
      for (PaneIDT text = 80; text <= 85; ++text) {
        if (auto* caption = dynamic_cast<LCaption*>(window.FindPaneByID(text))) {
          Str255 value = {3, '2', '5', '5'}, hex = {2, 'F', 'F'};
          caption->SetDescriptor(text < 83 ? value : hex);
        }
      }
      window.Show();
      if (s.prepare) s.prepare(window);
    }
    windows.back()->Select();
    windows.back()->Activate();
    for (auto& w : windows) w->Draw(nullptr);
    SaveScreen(s.name);
  }
}

// The gallery holds every layout of the program: those not shown above, each alone as it first opens.
TEST_F(LayoutScreens, EveryOtherLayoutAsItFirstOpens) {
  const ResIDT shownAbove[] = {1, 2, 3, 4, 6, 8, 9, 10};
  const ResIDT others[] = {5,    7,    11,   12,   14,   15,   16,   17,    18,   2000,
                           2001, 2002, 2003, 2004, 2006, 2007, 2008, 2009, 2010, 31000, 31001};
  EXPECT_EQ(size_t(CountResources(FourCC("PPob"))), std::size(shownAbove) + std::size(others))
      << "a layout was added: give it a place in the gallery";
  for (ResIDT id : others) {
    std::unique_ptr<LWindow> window = BuildLayout(id);
    ASSERT_NE(window, nullptr) << id;
    window->Show();
    window->Select();
    window->Activate();
    window->Draw(nullptr);
    SaveScreen("layout_" + std::to_string(id));
  }
}

// The menu bar as the program installs it (the Window menu last), each menu pulled down in turn.
TEST_F(LayoutScreens, EachMenuOfTheBarPulledDown) {
  // The bar does not own its menus: they go with it however the test ends.
  struct BarMenus {
    ~BarMenus() {
      std::vector<MenuHandle> menus;
      for (SInt16 i = 0; i < CountMenusInBar(); ++i) menus.push_back(GetMenuInBarAt(i));
      ClearMenuBar();
      for (MenuHandle m : menus) DisposeMenu(m);
    }
  } disposeBarMenus;
  Handle bar = GetNewMBar(129);
  ASSERT_NE(bar, nullptr);
  SetMenuBar(bar);
  DisposeHandle(bar);
  MenuHandle window = GetMenu(131);
  ASSERT_NE(window, nullptr);
  InsertMenu(window, 0);
  DrawMenuBar();
  const SInt16 count = CountMenusInBar();
  ASSERT_EQ(count, 7);
  for (SInt16 index = 0; index < count; ++index) {
    MenuHandle menu = GetMenuInBarAt(index);
    Str255 title;
    GetMenuTitle(menu, title);
    std::string name(reinterpret_cast<const char*>(title + 1), title[0]);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c == ' ' ? '_' : char(std::tolower(c)); });
    // Press on the title, drag off below the menu and let go there: nothing is chosen.
    const Point press = MenuTitlePoint(index);
    const mnu::OpenMenu open = PulledDownMenu(index);
    Desktop().PostMouseDown(press.h, press.v);
    Desktop().PostMouseMove(press.h, SInt16(open.bounds.bottom + 20));
    Desktop().PostMouseUp(press.h, SInt16(open.bounds.bottom + 20));
    host::Image shot;
    desk::SetPresentHook([&] {
      if (!mnu::OpenMenus().empty() && shot.width == 0) shot = Desktop().Snapshot();
    });
    EventRecord down{};
    for (int i = 0; i < 10 && !GetNextEvent(mDownMask, &down); ++i) {
    }
    ASSERT_EQ(down.what, mouseDown);
    EXPECT_EQ(MenuSelect(down.where), 0) << "menu " << name;
    desk::SetPresentHook(nullptr);
    ASSERT_GT(shot.width, 0) << "menu " << name;
    SaveScreenshot("menu_" + name, shot);
  }
}

}  // namespace
