// The effect dialog driven headless by scripted input, as a transition command runs it: every
// event goes to QTIsStandardParameterDialogEvent until it answers confirmed or cancelled.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/movies/StandardParameterDialog.h"
#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/ToolboxTestSupport.h"
#include "support/Screenshot.h"

namespace {

constexpr DialogItemIndex kOK = 1;
constexpr DialogItemIndex kCancel = 2;
constexpr DialogItemIndex kList = 3;
constexpr DialogItemIndex kPreview = 4;
constexpr SInt16 kRowHeight = 16;

constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};
constexpr RGBColor kYellow{0xFFFF, 0xFFFF, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

struct Paint {
  Rect rect;
  RGBColor colour;
};

// A picture of w × h pixels painted with the rectangles in order, as the document's previews are
// recorded.
PicHandle MakePicture(SInt16 w, SInt16 h, std::initializer_list<Paint> paints) {
  const Rect bounds{0, 0, h, w};
  GWorldPtr source = nullptr;
  GWorldPtr port = nullptr;
  EXPECT_EQ(NewGWorld(&source, 32, &bounds, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(NewGWorld(&port, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(source, nullptr);
  for (const Paint& paint : paints) {
    RGBForeColor(&paint.colour);
    PaintRect(&paint.rect);
  }
  SetGWorld(port, nullptr);
  ForeColor(blackColor);
  BackColor(whiteColor);
  OpenCPicParams params{bounds, 0x00480000, 0x00480000, -2, 0, 0};
  PicHandle picture = OpenCPicture(&params);
  CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(port), &bounds, &bounds, srcCopy, nullptr);
  ClosePicture();
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(source);
  DisposeGWorld(port);
  return picture;
}

PicHandle SolidPicture(SInt16 w, SInt16 h, const RGBColor& colour) {
  return MakePicture(w, h, {{{0, 0, h, w}, colour}});
}

OSType TypeAt(size_t index) { return VideoEffects()[index].type; }

bool Near(UInt32 pixel, UInt32 expected, int tolerance = 4) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace

class EffectDialogTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    ASSERT_EQ(QTGetEffectsList(&mList, 2, 2, 0), noErr);
    ASSERT_EQ(QTNewAtomContainer(&mParameters), noErr);
  }
  void TearDown() override {
    if (mDialog) QTDismissStandardParameterDialog(mDialog);
    QTDisposeAtomContainer(mList);
    QTDisposeAtomContainer(mParameters);
    while (WindowPtr w = GetWindowList()) DisposeWindow(w);
    DesktopTest::TearDown();
  }

  void Open() {
    ASSERT_EQ(QTCreateStandardParameterDialog(mList, mParameters, 0, &mDialog), noErr);
    ASSERT_NE(mDialog, 0);
    mWindow = FrontWindow();
    ASSERT_NE(GetDialogFromWindow(mWindow), nullptr);
  }

  // Runs the dialog's loop until it answers confirmed or cancelled, or the scripted input is used
  // up (noErr then: the dialog is still up). Events it does not take are collected and, for
  // updates, answered as the application would.
  OSErr Run() {
    for (int i = 0; i < 1000; ++i) {
      EventRecord e{};
      WaitNextEvent(everyEvent, &e, 0, nullptr);
      const OSErr answer = QTIsStandardParameterDialogEvent(&e, mDialog);
      if (answer == featureUnsupported) {
        mForeign.push_back(e);
        // What the application does with another window's update: draw it.
        if (e.what == updateEvt) {
          BeginUpdate(WindowFromEventMessage(e.message));
          EndUpdate(WindowFromEventMessage(e.message));
        }
        if (e.what == nullEvent && mHost->PendingEvents() == 0) return noErr;
      } else if (answer != noErr) {
        return answer;
      }
    }
    ADD_FAILURE() << "the dialog loop did not settle";
    return noErr;
  }

  OSType Written() {
    OSType type = 0;
    return ReadEffectChoice(mParameters, &type) == noErr ? type : 0;
  }

  Rect ItemBox(DialogItemIndex item) {
    DialogItemType type;
    Handle handle;
    Rect box;
    GetDialogItem(mWindow, item, &type, &handle, &box);
    return box;
  }

  Point Global(Point local) {
    Rect content{};
    GetWindowBounds(mWindow, kWindowContentRgn, &content);
    return Pt(SInt16(local.h + content.left), SInt16(local.v + content.top));
  }

  void Click(Point local, uint32_t modifiers = 0) {
    const Point g = Global(local);
    mHost->PostMouseDown(g.h, g.v, modifiers);
    mHost->PostMouseUp(g.h, g.v, modifiers);
  }
  void ClickItem(DialogItemIndex item) {
    const Rect r = ItemBox(item);
    Click(Pt(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2)));
  }
  // The list shows the effects from the top when they all fit.
  void ClickRow(SInt32 row) {
    const Rect r = ItemBox(kList);
    Click(Pt(SInt16(r.left + 30), SInt16(r.top + 1 + row * kRowHeight + kRowHeight / 2)));
  }

  // A pixel of the preview at (x, y) of its 128 × 92.
  UInt32 PreviewPixel(SInt16 x, SInt16 y) {
    const Rect r = ItemBox(kPreview);
    const Point g = Global(Pt(SInt16(r.left + x), SInt16(r.top + y)));
    return ScreenPixel(g.h, g.v);
  }

  void SetPreview(SInt32 source, PicHandle picture) {
    QTParamPreviewRecord record{source, picture};
    EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, pdActionSetPreviewPicture, &record), noErr);
    KillPicture(picture);  // the dialog keeps its own copy
  }

  void SaveScreen(const std::string& name) {
    desk::Present();
    SaveScreenshot(name, mHost->Snapshot());
  }

  QTAtomContainer mList = nullptr;
  QTAtomContainer mParameters = nullptr;
  QTParameterDialog mDialog = 0;
  WindowPtr mWindow = nullptr;
  std::vector<EventRecord> mForeign;
};

// Each way of choosing and confirming writes the chosen effect into the parameters.
TEST_F(EffectDialogTest, ChoosingAnEffectAndConfirmingWritesIt) {
  struct Case {
    const char* name;
    std::function<void()> script;
    size_t expected;
  };
  const size_t last = VideoEffects().size() - 1;
  const Case cases[] = {
      {"row then OK button",
       [&] {
         ClickRow(3);
         ClickItem(kOK);
       },
       3},
      {"arrow keys then Return",
       [&] {
         for (int i = 0; i < 3; ++i) mHost->PostSpecialKey(31);
         mHost->PostSpecialKey(30);
         mHost->PostSpecialKey(13);
       },
       2},
      {"last row then Enter",
       [&] {
         ClickRow(SInt32(last));
         mHost->PostSpecialKey(3);
       },
       last},
      {"up past the first row, then OK",
       [&] {
         mHost->PostSpecialKey(30);
         mHost->PostSpecialKey(30);
         ClickItem(kOK);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(QTDisposeAtomContainer(mParameters), noErr);
    ASSERT_EQ(QTNewAtomContainer(&mParameters), noErr);
    Open();
    c.script();
    EXPECT_EQ(Run(), codecParameterDialogConfirm);
    EXPECT_EQ(Written(), TypeAt(c.expected));
    EXPECT_EQ(QTCountChildrenOfType(mParameters, kParentAtomIsContainer, kEffectTypeAtom), 1);
    EXPECT_EQ(QTDismissStandardParameterDialog(mDialog), noErr);
    mDialog = 0;
    EXPECT_EQ(GetWindowList(), nullptr);
  }
}

// A description that already names an effect opens on it and, confirmed, keeps one 'what' atom.
TEST_F(EffectDialogTest, OpensOnTheEffectAlreadyChosen) {
  ASSERT_EQ(WriteEffectChoice(mParameters, kEffectPush), noErr);
  Open();
  mHost->PostSpecialKey(31);
  mHost->PostSpecialKey(13);
  EXPECT_EQ(Run(), codecParameterDialogConfirm);
  EXPECT_EQ(Written(), kEffectSlide);
  EXPECT_EQ(QTCountChildrenOfType(mParameters, kParentAtomIsContainer, kEffectTypeAtom), 1);
}

// Cancel by its button, Escape and Command-period; the parameters stay untouched.
TEST_F(EffectDialogTest, CancellingLeavesTheParametersAlone) {
  const struct {
    const char* name;
    std::function<void()> script;
  } cases[] = {
      {"button", [&] { ClickItem(kCancel); }},
      {"Escape", [&] { mHost->PostSpecialKey(27); }},
      {"Command-period", [&] { mHost->PostKey(".", host::kModControl); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    ClickRow(5);
    c.script();
    EXPECT_EQ(Run(), userCanceledErr);
    EXPECT_EQ(QTCountChildrenOfType(mParameters, kParentAtomIsContainer, kEffectTypeAtom), 0);
    EXPECT_EQ(QTDismissStandardParameterDialog(mDialog), noErr);
    mDialog = 0;
  }
}

// Clicks outside the dialog and Command keys are taken with a beep, so no other window or command
// acts while it is up; null events, other windows' updates and OS events are handed back.
TEST_F(EffectDialogTest, EventsOutsideTheDialogAreTakenOrHandedBack) {
  Str255 title;
  PStr(title, "Document");
  const Rect docBounds{60, 4, 200, 90};
  WindowPtr document =
      NewCWindow(nullptr, &docBounds, title, true, documentProc, reinterpret_cast<WindowPtr>(-1), true, 0);
  ASSERT_NE(document, nullptr);
  Drain();
  Open();
  EXPECT_EQ(Run(), noErr);
  mForeign.clear();

  const UInt64 beeps = mHost->BeepCount();
  mHost->PostMouseDown(40, 150);
  mHost->PostMouseUp(40, 150);
  mHost->PostMouseDown(620, 460);  // the desktop
  mHost->PostMouseUp(620, 460);
  mHost->PostKey("q", host::kModControl);
  EXPECT_EQ(Run(), noErr);
  EXPECT_EQ(mHost->BeepCount(), beeps + 3);
  EXPECT_EQ(FrontWindow(), mWindow);
  for (const EventRecord& e : mForeign) EXPECT_NE(e.what, mouseDown);

  // The document's update is the application's to draw; the dialog's own is drawn here.
  mForeign.clear();
  const Rect some{0, 0, 10, 10};
  InvalWindowRect(document, &some);
  InvalWindowRect(mWindow, &some);
  EXPECT_EQ(Run(), noErr);
  int documentUpdates = 0;
  for (const EventRecord& e : mForeign) {
    EXPECT_TRUE(e.what == nullEvent || e.what == updateEvt || e.what == activateEvt || e.what == osEvt) << e.what;
    if (e.what == updateEvt) {
      EXPECT_EQ(WindowFromEventMessage(e.message), document);
      ++documentUpdates;
    }
  }
  EXPECT_EQ(documentUpdates, 1);

  EventRecord os{};
  os.what = osEvt;
  os.message = UInt32(suspendResumeMessage) << 24;
  EXPECT_EQ(QTIsStandardParameterDialogEvent(&os, mDialog), featureUnsupported);
  EventRecord up{};
  up.what = mouseUp;
  EXPECT_EQ(QTIsStandardParameterDialogEvent(&up, mDialog), noErr);
  EXPECT_EQ(Written(), 0u);
}

// The preview starts on source 1 and moves towards source 2 through the chosen effect.
TEST_F(EffectDialogTest, PreviewShowsTheChosenEffectBetweenTheSources) {
  Open();
  SetPreview(1, SolidPicture(kEffectPreviewWidth, kEffectPreviewHeight, kRed));
  SetPreview(2, SolidPicture(kEffectPreviewWidth, kEffectPreviewHeight, kBlue));

  const size_t crossFade = 0;
  ASSERT_EQ(TypeAt(crossFade), kEffectCrossFade);
  ClickRow(1);
  ClickRow(SInt32(crossFade));
  EXPECT_EQ(Run(), noErr);
  EXPECT_TRUE(Near(PreviewPixel(64, 46), 0xFF0000)) << std::hex << PreviewPixel(64, 46);
  mHost->AdvanceTicks(45);
  EXPECT_EQ(Run(), noErr);
  const UInt32 faded = PreviewPixel(64, 46);
  EXPECT_TRUE(Near(faded, 0x800080, 0x20)) << std::hex << faded;
  EXPECT_EQ(PreviewPixel(4, 4), faded);

  // Wipe right at the same point of its run: source 2 on the left, source 1 on the right.
  size_t wipe = 0;
  while (TypeAt(wipe) != kEffectWipeRight) ++wipe;
  ClickRow(SInt32(wipe));
  EXPECT_EQ(Run(), noErr);
  mHost->AdvanceTicks(45);
  EXPECT_EQ(Run(), noErr);
  EXPECT_EQ(PreviewPixel(16, 46), 0x0000FFu);
  EXPECT_EQ(PreviewPixel(112, 46), 0xFF0000u);

  // The end of the run shows source 2 alone for a while.
  mHost->AdvanceTicks(50);
  EXPECT_EQ(Run(), noErr);
  EXPECT_EQ(PreviewPixel(112, 46), 0x0000FFu);
  EXPECT_EQ(PreviewPixel(0, 0), 0x0000FFu);
}

// Pictures smaller than the preview sit in its middle; larger ones are scaled down to fit.
TEST_F(EffectDialogTest, PreviewPicturesAreCentredAndFitted) {
  Open();
  // 122 × 92, as a 400 × 300 animation's previews are: three columns of letterbox on each side.
  SetPreview(1, SolidPicture(122, 92, kYellow));
  EXPECT_EQ(PreviewPixel(1, 46), 0x000000u);
  EXPECT_EQ(PreviewPixel(4, 46), 0xFFFF00u);
  EXPECT_EQ(PreviewPixel(124, 46), 0xFFFF00u);
  EXPECT_EQ(PreviewPixel(126, 46), 0x000000u);
  // 512 × 92 becomes 128 × 23 across the middle.
  SetPreview(1, SolidPicture(512, 92, kWhite));
  EXPECT_EQ(PreviewPixel(64, 46), 0xFFFFFFu);
  EXPECT_EQ(PreviewPixel(64, 30), 0x000000u);
  EXPECT_EQ(PreviewPixel(0, 46), 0xFFFFFFu);
  // Null brings the sample back.
  QTParamPreviewRecord sample{1, nullptr};
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, pdActionSetPreviewPicture, &sample), noErr);
  EXPECT_NE(PreviewPixel(64, 30), 0x000000u);
}

TEST_F(EffectDialogTest, RefusedCallsAndArguments) {
  QTParameterDialog dialog = 0;
  EXPECT_EQ(QTCreateStandardParameterDialog(nullptr, mParameters, 0, &dialog), paramErr);
  EXPECT_EQ(QTCreateStandardParameterDialog(mList, nullptr, 0, &dialog), paramErr);
  EXPECT_EQ(QTCreateStandardParameterDialog(mList, mParameters, 0, nullptr), paramErr);
  // A list naming only effects we do not have.
  QTAtomContainer foreign = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&foreign), noErr);
  ASSERT_EQ(QTInsertChild(foreign, 0, kEffectListTypeAtom, 1, 0, 4, "zzzz", nullptr), noErr);
  ASSERT_EQ(QTInsertChild(foreign, 0, kEffectListNameAtom, 1, 0, 5, "Fancy", nullptr), noErr);
  EXPECT_EQ(QTCreateStandardParameterDialog(foreign, mParameters, 0, &dialog), paramErr);
  QTDisposeAtomContainer(foreign);
  EXPECT_EQ(dialog, 0);
  EXPECT_EQ(GetWindowList(), nullptr);

  Open();
  PicHandle red = SolidPicture(8, 8, kRed);
  QTParamPreviewRecord third{3, red};
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, pdActionSetPreviewPicture, &third), paramErr);
  QTParamPreviewRecord first{1, red};
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, 5, &first), paramErr);
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, pdActionSetPreviewPicture, nullptr), paramErr);
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog + 1, pdActionSetPreviewPicture, &first), paramErr);
  KillPicture(red);
  PicHandle empty = SolidPicture(8, 8, kRed);
  (**empty).picSizeAndFrame[6] = (**empty).picSizeAndFrame[2];  // bottom = top
  (**empty).picSizeAndFrame[7] = (**empty).picSizeAndFrame[3];
  QTParamPreviewRecord flat{2, empty};
  EXPECT_EQ(QTStandardParameterDialogDoAction(mDialog, pdActionSetPreviewPicture, &flat), paramErr);
  KillPicture(empty);
  EXPECT_EQ(QTIsStandardParameterDialogEvent(nullptr, mDialog), paramErr);

  const QTParameterDialog gone = mDialog;
  EXPECT_EQ(QTDismissStandardParameterDialog(gone), noErr);
  mDialog = 0;
  EXPECT_EQ(QTDismissStandardParameterDialog(gone), paramErr);
  EventRecord e{};
  EXPECT_EQ(QTIsStandardParameterDialogEvent(&e, gone), paramErr);
}

// A 'what' atom of the wrong size in the description cannot take the choice: confirming answers
// the error rather than a confirmation that wrote nothing.
TEST_F(EffectDialogTest, ConfirmingIntoABrokenDescriptionFails) {
  ASSERT_EQ(QTInsertChild(mParameters, 0, kEffectTypeAtom, 1, 0, 2, "xx", nullptr), noErr);
  Open();
  mHost->PostSpecialKey(13);
  EXPECT_EQ(Run(), paramErr);
}

// More effects than rows: the list scrolls to follow the selection.
TEST_F(EffectDialogTest, LongListsScroll) {
  QTAtomContainer longList = nullptr;
  ASSERT_EQ(QTNewAtomContainer(&longList), noErr);
  const size_t count = 20;
  for (size_t i = 0; i < count; ++i) {
    const OSType type = TypeAt(i % VideoEffects().size());
    const UInt8 raw[4] = {UInt8(type >> 24), UInt8(type >> 16), UInt8(type >> 8), UInt8(type)};
    const std::string name = "Effect " + std::to_string(i + 1);
    ASSERT_EQ(
        QTInsertChild(longList, 0, kEffectListNameAtom, QTAtomID(i + 1), 0, SInt32(name.size()), name.data(), nullptr),
        noErr);
    ASSERT_EQ(QTInsertChild(longList, 0, kEffectListTypeAtom, QTAtomID(i + 1), 0, 4, raw, nullptr), noErr);
  }
  ASSERT_EQ(QTCreateStandardParameterDialog(longList, mParameters, 0, &mDialog), noErr);
  mWindow = FrontWindow();
  for (size_t i = 0; i < count + 3; ++i) mHost->PostSpecialKey(31);
  EXPECT_EQ(Run(), noErr);
  // The last effect is now in the bottom row; a click there and OK choose it.
  ClickRow(11);
  ClickItem(kOK);
  EXPECT_EQ(Run(), codecParameterDialogConfirm);
  EXPECT_EQ(Written(), TypeAt((count - 1) % VideoEffects().size()));
  QTDisposeAtomContainer(longList);
}

TEST_F(EffectDialogTest, Screenshot) {
  Open();
  SetPreview(1, MakePicture(122, 92, {{{0, 0, 46, 122}, kRed}, {{46, 0, 92, 122}, kYellow}}));
  SetPreview(2, MakePicture(122, 92, {{{0, 0, 92, 122}, kBlue}, {{26, 41, 66, 81}, kWhite}}));
  size_t iris = 0;
  while (TypeAt(iris) != kEffectIrisCircle) ++iris;
  ClickRow(SInt32(iris));
  EXPECT_EQ(Run(), noErr);
  mHost->AdvanceTicks(40);
  EXPECT_EQ(Run(), noErr);
  SaveScreen("effect_dialog");
}
