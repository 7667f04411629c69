#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "PlaybackTestSupport.h"
#include "application/app/KLCommands.h"
#include "application/app/KLMessages.h"
#include "application/controls/CArrowPopup.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "platform/framework/LControl.h"

using namespace playtest;

namespace {

// Hears what the document broadcasts and what the frames window relays.
class Recorder : public LListener {
 public:
  void ListenToMessage(MessageT message, void* param) override {
    if (message == msg_KLSetDocument) documents.push_back(static_cast<CGIFDoc*>(param));
    if (message == msg_KLSetFrame) {
      const auto* record = static_cast<const KLSetFrameRecord*>(param);
      frames.push_back(*record->frameIndex);
      senders.push_back(record->sender);
    }
  }
  void Clear() {
    documents.clear();
    frames.clear();
    senders.clear();
  }
  std::vector<CGIFDoc*> documents;
  std::vector<u32> frames;
  std::vector<u32> senders;
};

class DocMessagesTest : public PlaybackDocTest, public DialogAnswers {
 protected:
  // Three 4 x 3 frames on a 20 x 10 screen; the recorder hears what the frames window hears.
  CGIFDoc* MakeThree() {
    std::vector<FrameSpec> frames;
    for (u8 k = 0; k < 3; ++k) frames.push_back({k, k, 4, 3, Filled(4, 3, k)});
    CGIFDoc* doc = MakeDoc(20, 10, frames);
    CKinoloopApp::GetFramesWindow()->RemoveListener(&mRecorder);
    CKinoloopApp::GetFramesWindow()->AddListener(&mRecorder);
    mRecorder.Clear();
    return doc;
  }
  // The items of the rate pop-up's menu that carry a check mark.
  static std::vector<SInt16> CheckedRates(LControl* popup) {
    MenuHandle menu = dynamic_cast<CArrowPopup&>(*popup).GetMacMenuH();
    std::vector<SInt16> checked;
    for (SInt16 item = 1; item <= SInt16(CountMenuItems(menu)); ++item) {
      SInt16 mark = 0;
      GetItemMark(menu, item, &mark);
      if (mark != 0) checked.push_back(item);
    }
    return checked;
  }
  static LControl* Slider(CGIFDoc* doc) {
    return dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider();
  }
  Recorder mRecorder;
};

TEST_F(DocMessagesTest, PreviousAndNextWrapAndTellTheFloatingWindows) {
  CGIFDoc* doc = MakeThree();
  struct Step {
    MessageT message;
    u32 frame;
  } steps[] = {{msg_KLPreviousFrame, 2}, {msg_KLNextFrame, 0}, {msg_KLNextFrame, 1}, {msg_KLPreviousFrame, 0}};
  for (const Step& s : steps) {
    mRecorder.Clear();
    Send(doc, s.message);
    EXPECT_EQ(doc->GetCurrentFrame(), s.frame);
    EXPECT_EQ(Slider(doc)->GetValue(), SInt32(s.frame));
    // The slider's relay ('CFrS') and the document's own broadcast ('CGfD') both reach the frames
    // window.
    EXPECT_EQ(mRecorder.frames, (std::vector<u32>{s.frame, s.frame}));
    EXPECT_EQ(mRecorder.senders, (std::vector<u32>{FourCC("CFrS"), FourCC("CGfD")}));
  }
}

// The window shows the frame the document holds: asked through the document, the canvas, the frame
// slider and the title follow; the current frame taken out moves all of them to the last frame, and
// the document keeps that frame once the taken one is back.
TEST_F(DocMessagesTest, TheWindowFollowsTheDocumentsCurrentFrame) {
  CGIFDoc* doc = MakeThree();
  CDocWindow& window = CDocWindow::Of(*doc);
  auto shown = [&] {
    Str255 extra{};
    window.GetTitleExtra(extra);
    return std::to_string(doc->GetCurrentFrame()) + " canvas " + std::to_string(window.GetCanvas()->GetCurrentFrame()) +
           " slider " + std::to_string(Slider(doc)->GetValue()) + " title" +
           std::string(reinterpret_cast<const char*>(extra + 1), extra[0]);
  };
  EXPECT_EQ(shown(), "0 canvas 0 slider 0 title 1 of 3 (1:1)");
  doc->AskForFrame(2);
  EXPECT_EQ(shown(), "2 canvas 2 slider 2 title 3 of 3 (1:1)");
  doc->AskForFrame(9);
  EXPECT_EQ(shown(), "2 canvas 2 slider 2 title 3 of 3 (1:1)") << "past the frames: nothing moves";

  doc->GetAnimPtr()->DeselectAll();
  doc->GetAnimPtr()->SelectAddFrame(2);
  ASSERT_TRUE(doc->ObeyCommand(cmd_Clear, nullptr));
  EXPECT_EQ(shown(), "1 canvas 1 slider 1 title 2 of 2 (1:1)");
  doc->ProcessCommand(cmd_Undo);
  ASSERT_EQ(doc->GetAnimPtr()->GetCount(), 3u);
  EXPECT_EQ(shown(), "1 canvas 1 slider 1 title 2 of 3 (1:1)");
}

TEST_F(DocMessagesTest, OneFrameDocumentsStayAndBroadcastNothing) {
  CGIFDoc* doc = MakeDoc(20, 10, {{0, 0, 4, 3, Filled(4, 3, 1)}});
  doc->AddListener(&mRecorder);
  for (MessageT m : {msg_KLPreviousFrame, msg_KLNextFrame}) {
    Send(doc, m);
    EXPECT_EQ(doc->GetCurrentFrame(), 0u);
  }
  EXPECT_TRUE(mRecorder.frames.empty());
}

TEST_F(DocMessagesTest, SetFrameMovesTheSliderAndTheSliderKeepsTheFrameInRange) {
  CGIFDoc* doc = MakeThree();
  u32 index = 1;
  KLSetFrameRecord record{FourCC("FrLs"), &index};
  Send(doc, msg_KLSetFrame, &record);
  EXPECT_EQ(doc->GetCurrentFrame(), 1u);
  EXPECT_EQ(Slider(doc)->GetValue(), 1);
  EXPECT_EQ(mRecorder.senders, (std::vector<u32>{FourCC("CFrS")})) << "the slider's relay tells the windows";

  // Past the end: the slider keeps its value within range and the canvas follows it, so both show
  // the last frame rather than disagreeing.
  index = 7;
  Send(doc, msg_KLSetFrame, &record);
  EXPECT_EQ(Slider(doc)->GetValue(), 2);
  EXPECT_EQ(doc->GetCurrentFrame(), 2u);
  EXPECT_THROW(Send(doc, msg_KLSetFrame, nullptr), QvErrorCode);
}

TEST_F(DocMessagesTest, TheSliderChangesOnlyItsDocumentWhenAnotherIsShown) {
  CGIFDoc* doc = MakeThree();
  u32 index = 2;
  Send(doc, msg_KLFrameSliderMoved, &index);
  EXPECT_EQ(doc->GetCurrentFrame(), 2u);
  EXPECT_EQ(mRecorder.senders, (std::vector<u32>{FourCC("CFrS")}));

  CGIFDoc* other = MakeThree();  // now the one the floating windows show
  mRecorder.Clear();
  index = 1;
  Send(doc, msg_KLFrameSliderMoved, &index);
  EXPECT_EQ(doc->GetCurrentFrame(), 1u);
  EXPECT_EQ(other->GetCurrentFrame(), 0u);
  EXPECT_TRUE(mRecorder.frames.empty()) << "the floating windows are not told";
}

TEST_F(DocMessagesTest, ActivationShowsTheDocumentUnlessItIsShownAlready) {
  CGIFDoc* first = MakeThree();
  CGIFDoc* second = MakeThree();
  mRecorder.Clear();
  Send(second, msg_KLDocWindowActivated);
  EXPECT_TRUE(mRecorder.documents.empty());
  Send(first, msg_KLDocWindowActivated);
  EXPECT_EQ(CKinoloopApp::GetCurrentDocPtr(), first);
}

TEST_F(DocMessagesTest, PlayPauseAndStopFollowTheirStates) {
  CGIFDoc* doc = MakeThree();
  Send(doc, msg_KLStop);
  EXPECT_FALSE(doc->IsPlaying()) << "stop while stopped does nothing";
  Send(doc, msg_KLPlayPause);
  EXPECT_TRUE(doc->IsPlaying());
  EXPECT_FALSE(doc->IsPaused());
  Send(doc, msg_KLPlayPause);
  EXPECT_TRUE(doc->IsPaused());
  Send(doc, msg_KLPlayPause);
  EXPECT_FALSE(doc->IsPaused());
  Send(doc, msg_KLPlayPause);
  Send(doc, msg_KLStop);
  EXPECT_FALSE(doc->IsPlaying());
  EXPECT_FALSE(doc->IsPaused());
  EXPECT_EQ(doc->GetPlayManager(), nullptr);
}

TEST_F(DocMessagesTest, OnionButtonsAndIgnoredMessages) {
  CGIFDoc* doc = MakeThree();
  struct Case {
    MessageT message;
    u8 mode;
  } cases[] = {{msg_KLOnionPrevious, 2}, {msg_KLOnionNext, 1}, {msg_KLOnionNone, 0}};
  for (const Case& c : cases) {
    Send(doc, c.message);
    EXPECT_EQ(doc->GetFrameViewPtr()->GetOnionSkinningMode(), c.mode);
  }
  mRecorder.Clear();
  for (MessageT m : {1025, 1026, 1027, 1028, 1029, msg_KLSetDocument, msg_KLRegenThumbnails, msg_KLRowCurrentFrame})
    Send(doc, m);
  EXPECT_EQ(doc->GetCurrentFrame(), 0u);
  EXPECT_TRUE(mRecorder.frames.empty());
  EXPECT_TRUE(mRecorder.documents.empty());
}

// The onion-skin buttons clicked in any order: each click shows its mode, and the model, the canvas
// and the buttons (one on) agree after every click, also after a menu command changed the mode.
TEST_F(DocMessagesTest, TheOnionButtonsClickedInAnyOrderKeepModelCanvasAndButtonsTogether) {
  CGIFDoc* doc = MakeThree();
  CDocWindow& window = CDocWindow::Of(*doc);
  struct Step {
    const char* what;
    u8 mode;
    bool byMenu;
  } const steps[] = {
      {"next", 1, false},     {"off", 0, false},      {"previous", 2, false}, {"off", 0, false},
      {"next", 1, false},     {"previous", 2, false}, {"next", 1, false},     {"menu: off", 0, true},
      {"previous", 2, false}, {"menu: next", 1, true}, {"off", 0, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.byMenu) {
      doc->ObeyCommand(step.mode == 1 ? cmd_KLOnionNext : step.mode == 2 ? cmd_KLOnionPrevious : cmd_KLOnionOff, nullptr);
    } else {
      // What a click on a button that is off does.
      window.GetOnionButton(step.mode)->SetValue(1);
    }
    EXPECT_EQ(doc->GetOnionSkinningMode(), step.mode);
    EXPECT_EQ(doc->GetFrameViewPtr()->GetOnionSkinningMode(), step.mode);
    for (const u8 mode : {u8(0), u8(1), u8(2)}) {
      EXPECT_EQ(window.GetOnionButton(mode)->GetValue(), mode == step.mode ? 1 : 0) << "button of mode " << int(mode);
    }
  }
}

TEST_F(DocMessagesTest, TheCustomRateAsksAndACancelKeepsTheRate) {
  CGIFDoc* doc = MakeThree();
  auto* popup = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetRatePopup();
  SInt32 item = CGIFDoc::kSimRate28k8;
  Send(doc, msg_KLTransferRate, &item);
  EXPECT_EQ(doc->GetTransferRate(), 28800u);

  // The pop-up shows the custom item when it asks.
  Answer({[] { Escape(); }});
  popup->SetValue(CGIFDoc::kSimRateCustom);
  EXPECT_EQ(doc->GetTransferRate(), 28800u);
  EXPECT_EQ(popup->GetValue(), CGIFDoc::kSimRate28k8) << "the pop-up shows the rate in force again";
  EXPECT_EQ(CheckedRates(popup), std::vector<SInt16>{CGIFDoc::kSimRate28k8}) << "and so does its menu's check mark";

  std::string preset;
  Answer({[&] { preset = Text(3), SetText(3, "33600"), Return(); }});
  popup->SetValue(CGIFDoc::kSimRateCustom);
  EXPECT_EQ(preset, "28800") << "the dialog starts from the rate in force";
  EXPECT_EQ(doc->GetTransferRate(), 33600u);
  EXPECT_EQ(popup->GetValue(), CGIFDoc::kSimRateCustom);
  EXPECT_EQ(CheckedRates(popup), std::vector<SInt16>{CGIFDoc::kSimRateCustom});

  // A rate set by the document alone moves the mark as well.
  doc->SetSimTransferRate(CGIFDoc::kSimRateT1, 0);
  EXPECT_EQ(CheckedRates(popup), std::vector<SInt16>{CGIFDoc::kSimRateT1});
  // A custom rate that is a preset's shows as that preset, in the menu too.
  Answer({[] { SetText(3, "9600"), Return(); }});
  popup->SetValue(CGIFDoc::kSimRateCustom);
  EXPECT_EQ(popup->GetValue(), CGIFDoc::kSimRate9600);
  EXPECT_EQ(CheckedRates(popup), std::vector<SInt16>{CGIFDoc::kSimRate9600});
}

TEST_F(DocMessagesTest, ADocumentWithoutACanvasRefusesEveryMessage) {
  CGIFDoc* doc = MakeThree();
  LPane* canvas = doc->GetFrameViewPtr();
  canvas->SetPaneID(999);
  EXPECT_THROW(Send(doc, 1025), ExceptionCode);
  canvas->SetPaneID(CDocWindow::kCanvasID);
}

}  // namespace
