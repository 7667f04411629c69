#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PlaybackTestSupport.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CQvFrameList.h"
#include "application/document/CPlayManager.h"
#include "application/document/CPlayable.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacTicks.h"
#include "support/MenuPoints.h"

using namespace playtest;

namespace {

// ---- the playable state and its driver

class CountingPlayable : public CPlayable {
 public:
  void SetDeadlineIn(u32 ticks) { mDeadline = TickCount() + ticks; }
  int starts = 0, stops = 0, pauses = 0, updates = 0;
  std::vector<u8> pausedSeenByPauseSelf;
  bool failStart = false;

 protected:
  void StartPlayingSelf() override {
    ++starts;
    if (failStart) QV_THROW(2);
  }
  void StopPlayingSelf() override { ++stops; }
  void PauseSelf() override {
    ++pauses;
    pausedSeenByPauseSelf.push_back(mPaused);
  }
  void UpdateSelf() override { ++updates; }
};

class PlayableTest : public AppHarness {};

TEST_F(PlayableTest, UpdateStepsOnceAtOrAfterTheDeadlineAndPauseToggles) {
  CountingPlayable playable;
  EXPECT_FALSE(playable.IsPlaying());
  playable.StartPlaying();
  EXPECT_TRUE(playable.IsPlaying());
  playable.SetDeadlineIn(3);
  Desktop().AdvanceTicks(2);
  playable.Update();
  EXPECT_EQ(playable.updates, 0) << "before the deadline";
  Desktop().AdvanceTicks(1);
  playable.Update();
  EXPECT_EQ(playable.updates, 1) << "at the deadline";
  // The step's subclass did not move the deadline: the next pass steps again, once per call.
  playable.Update();
  EXPECT_EQ(playable.updates, 2);

  playable.Pause();
  playable.Pause();
  EXPECT_FALSE(playable.IsPaused());
  EXPECT_EQ(playable.pausedSeenByPauseSelf, (std::vector<u8>{0, 1}));
  playable.StopPlaying();
  EXPECT_FALSE(playable.IsPlaying());
  EXPECT_EQ(playable.stops, 1);
}

TEST_F(PlayableTest, ADeadlineAcrossTheTickCountsWrapStillWaits) {
  CountingPlayable playable;
  playable.StartPlaying();
  // A deadline set just below the wrap and now just past it: signed differences keep the order.
  playable.SetDeadlineIn(0x7FFFFFF0u);
  playable.Update();
  EXPECT_EQ(playable.updates, 0);
}

TEST_F(PlayableTest, AFailedStartLeavesItStopped) {
  CountingPlayable playable;
  playable.failStart = true;
  CPlayManager* manager = new CPlayManager(&playable);
  EXPECT_THROW(manager->StartPlaying(), QvErrorCode);
  EXPECT_FALSE(playable.IsPlaying());
  EXPECT_FALSE(manager->IsRepeating());
  delete manager;
  EXPECT_EQ(playable.stops, 0) << "nothing to stop";
}

TEST_F(PlayableTest, TheManagerSkipsUpdatesWhilePausedAndStopsThePlayableWhenDeleted) {
  CountingPlayable playable;
  auto* manager = new CPlayManager(&playable);
  EXPECT_FALSE(manager->IsRepeating());
  manager->StartPlaying();
  EXPECT_TRUE(manager->IsRepeating());
  EventRecord event{};
  manager->SpendTime(event);
  EXPECT_EQ(playable.updates, 1);
  manager->Pause();
  manager->SpendTime(event);
  EXPECT_EQ(playable.updates, 1) << "paused";
  manager->Pause();
  manager->SpendTime(event);
  EXPECT_EQ(playable.updates, 2);
  delete manager;
  EXPECT_FALSE(playable.IsPlaying());
  EXPECT_EQ(playable.stops, 1);

  auto* idle = new CPlayManager(&playable);
  delete idle;
  EXPECT_EQ(playable.stops, 1) << "a stopped playable is not stopped again";
}

// ---- the document's playback

class PlaybackTest : public PlaybackDocTest {
 protected:
  // Plays two loops from frame 0 and checks the offscreen against a viewer's screen after every
  // frame; with `redraw`, the canvas draws each frame a second time first, as a window update would.
  void CheckPlayback(CGIFDoc* doc, bool redraw, const std::string& label, const std::string& screens = "");
};

// 4 x 3 frames filled with their index, at (k, k) on a 20 x 10 screen.
std::vector<FrameSpec> Simple(const std::vector<u16>& delays) {
  std::vector<FrameSpec> frames;
  for (size_t k = 0; k < delays.size(); ++k) {
    frames.push_back({u16(k), u16(k), 4, 3, Filled(4, 3, u8(k)), -1, delays[k]});
  }
  return frames;
}

TEST_F(PlaybackTest, EachFrameShowsForItsDelayAndTheAnimationWraps) {
  // Hundredths: 10 -> 6 ticks, 0 -> the next pass, 25 -> 15, 3 -> 1.
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 0, 25, 3}));
  const u32 start = TickCount();
  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(doc->IsPlaying());
  std::vector<u32> shownAt, frames;
  for (int step = 0; step < 6; ++step) {
    ASSERT_TRUE(PassUntilFrameChanges(doc));
    shownAt.push_back(TickCount() - start);
    frames.push_back(doc->GetCurrentFrame());
  }
  EXPECT_EQ(frames, (std::vector<u32>{1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(shownAt, (std::vector<u32>{6, 7, 22, 23, 29, 30}));
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, WithADocumentOpenTheLoopSleepsUntilAnEventOrTheNextFrameOnly) {
  mApp->SetSleepTime(5);
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10, 10}));  // 6 ticks a frame
  // Whatever the open left to do (the frames window's pictures) is done, then nothing is due.
  int passes = 0;
  for (; passes < 200 && evq::LastRequestedSleep() != kSleepUntilEvent; ++passes) Pass();
  ASSERT_LT(passes, 200) << "the loop never came to sleep until an event";
  Pass(3);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent);

  // Playing, each pass sleeps until the next frame is due, never past it.
  Send(doc, msg_KLPlayPause);
  for (int step = 0; step < 4; ++step) {
    ASSERT_TRUE(PassUntilFrameChanges(doc));
    Pass();
    EXPECT_EQ(evq::LastRequestedSleep(), 6u) << "step " << step;
  }
  // Paused or stopped, nothing is due until the user does something.
  Send(doc, msg_KLPlayPause);
  Pass(2);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent) << "paused";
  Send(doc, msg_KLStop);
  Pass(2);
  EXPECT_EQ(evq::LastRequestedSleep(), kSleepUntilEvent) << "stopped";
}

TEST_F(PlaybackTest, ADelayOfZeroStepsOnceATickNeverSpinning) {
  // Each step leaves an update event; the pass that handles it must not step again at once. The
  // loop sleeps until the next step is due (a tick on), not its whole sleep time.
  mApp->SetSleepTime(5);
  CGIFDoc* doc = MakeDoc(20, 10, Simple({0, 0, 0}));
  Send(doc, msg_KLPlayPause);
  u32 before = TickCount();
  for (int step = 0; step < 5; ++step) {
    std::string trace;
    for (int i = 0; i < 12 && doc->GetCurrentFrame() == u32(step % 3); ++i) {
      Pass();
      trace += std::to_string(TickCount() - before) + "/" + std::to_string(doc->GetCurrentFrame()) + " ";
    }
    ASSERT_NE(doc->GetCurrentFrame(), u32(step % 3)) << trace;
    const u32 now = TickCount();
    EXPECT_EQ(now - before, 1u) << "one step a tick";
    before = now;
  }
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, FramesAreDueAtTheSumOfTheDelaysToTheHundredth) {
  // 7 hundredths are 4.2 ticks: frame k is due 4.2 k ticks after the start, whatever the loop's
  // own sleep time, so fifty steps take 210 ticks, not the 200 of whole ticks or the 250 of
  // the sleep time.
  mApp->SetSleepTime(5);
  CGIFDoc* doc = MakeDoc(20, 10, Simple({7, 7, 7}));
  const u32 start = TickCount();
  Send(doc, msg_KLPlayPause);
  for (u32 k = 1; k <= 50; ++k) {
    ASSERT_TRUE(PassUntilFrameChanges(doc));
    ASSERT_EQ(TickCount() - start, k * 42 / 10) << "step " << k;
  }
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, ALateStepDoesNotPushTheLaterFramesBack) {
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10, 10, 10}));  // 6 ticks each
  const u32 start = TickCount();
  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  ASSERT_EQ(TickCount() - start, 6u);
  // Drawing the step after ran three ticks late: due at 12, shown at 15.
  Desktop().AdvanceTicks(9);
  Pass();
  ASSERT_EQ(doc->GetCurrentFrame(), 2u);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  EXPECT_EQ(TickCount() - start, 18u) << "the next frame keeps its time";

  // A pass more than a second late (a long modal wait) does not rush through the backlog: the
  // steps are timed afresh from the late one.
  Desktop().AdvanceTicks(120);
  const u32 late = TickCount();
  Pass();
  ASSERT_EQ(doc->GetCurrentFrame(), 0u);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  EXPECT_EQ(TickCount() - late, 6u);
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, OneFrameOrNoneNeverStepsAndStaysPut) {
  for (size_t count : {size_t(0), size_t(1)}) {
    CGIFDoc* doc = MakeDoc(20, 10, Simple(std::vector<u16>(count, 0)));
    Send(doc, msg_KLPlayPause);
    EXPECT_TRUE(doc->IsPlaying());
    EXPECT_FALSE(PassUntilFrameChanges(doc, 30));
    Send(doc, msg_KLStop);
    EXPECT_FALSE(doc->IsPlaying());
    EXPECT_EQ(doc->GetCurrentFrame(), 0u);
    delete doc;
  }
}

TEST_F(PlaybackTest, StopReturnsToTheStartFramePauseKeepsTheShownOne) {
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10, 10, 10}));
  u32 two = 2;
  KLSetFrameRecord record{FourCC("FrLs"), &two};
  Send(doc, msg_KLSetFrame, &record);
  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  EXPECT_EQ(doc->GetCurrentFrame(), 0u);

  Send(doc, msg_KLPlayPause);
  EXPECT_TRUE(doc->IsPaused());
  EXPECT_FALSE(PassUntilFrameChanges(doc, 60)) << "paused";
  EXPECT_EQ(doc->GetCurrentFrame(), 0u);
  Send(doc, msg_KLPlayPause);
  EXPECT_FALSE(doc->IsPaused());
  ASSERT_TRUE(PassUntilFrameChanges(doc, 1)) << "the overdue step comes at the first pass";

  Send(doc, msg_KLPlayPause);
  Send(doc, msg_KLStop);
  EXPECT_FALSE(doc->IsPlaying());
  EXPECT_EQ(doc->GetPlayManager(), nullptr);
  EXPECT_EQ(doc->GetCurrentFrame(), 2u);
  auto* slider = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetFrameSlider();
  EXPECT_EQ(slider->GetValue(), 2);
  // The editing view again: background around frame 2 only.
  const Screen screen = Offscreen(doc);
  EXPECT_EQ(screen[0], Background(doc)) << "frame 0's corner is no longer shown";
  EXPECT_EQ(screen[2 * 20 + 2], Pack(Palette().GetTablePtr() + 2 * 3));
}

TEST_F(PlaybackTest, ASimulatedRateWaitsForTheNextFramesData) {
  // The delay of 10 gives 6 ticks; 100 x 100 pixels of entropy 0.5 at 9600 bit/s take 250.
  std::vector<u8> half(100 * 100);
  for (u32 y = 0; y < 100; ++y)
    for (u32 x = 0; x < 100; ++x) half[y * 100 + x] = u8(((x + 1) / 2) % 2);
  CGIFDoc* doc = MakeDoc(100, 100, {{0, 0, 100, 100, Filled(100, 100, 1), -1, 10}, {0, 0, 100, 100, half, -1, 10}});
  auto* first = static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(0));
  auto* second = static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(1));
  ASSERT_FLOAT_EQ(second->GetPreviewEntropy(), 0.5f);
  EXPECT_EQ(doc->WaitTicksForFrame(first, second), 6u) << "no simulation";

  SInt32 item = CGIFDoc::kSimRate9600;
  Send(doc, msg_KLTransferRate, &item);
  EXPECT_EQ(doc->GetTransferRate(), 9600u);
  EXPECT_EQ(doc->WaitTicksForFrame(first, second), 250u);
  // A nearly uniform frame costs less than the delay: the delay wins.
  EXPECT_EQ(doc->WaitTicksForFrame(second, first), 6u);

  const u32 start = TickCount();
  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  EXPECT_EQ(TickCount() - start, 250u);
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, TheTransferWaitOfALargeFrameIsNotCutTo32Bits) {
  // 4000 x 4000 pixels changing at every pixel: 128 M bits; * 60 no longer fits 32 bits.
  std::vector<u8> busy(size_t(4000) * 4000);
  for (size_t i = 0; i < busy.size(); ++i) busy[i] = u8(i % 2);
  CGIFDoc* doc = MakeDoc(4000, 4000, {{0, 0, 4, 4, Filled(4, 4, 0), -1, 10}, {0, 0, 4000, 4000, busy, -1, 10}});
  auto* first = static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(0));
  auto* second = static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(1));
  doc->SetSimTransferRate(CGIFDoc::kSimRate9600, 0);
  const double entropy = second->GetPreviewEntropy();
  const double expected = 4000.0 * 4000 * 8 * entropy * 60 / 9600;
  EXPECT_NEAR(double(doc->WaitTicksForFrame(first, second)), expected, 1.0);
}

TEST_F(PlaybackTest, ChangingTheRateWhilePlayingReschedulesFromTheLastStep) {
  std::vector<u8> busy(50 * 50);
  for (size_t i = 0; i < busy.size(); ++i) busy[i] = u8(i % 2);
  CGIFDoc* doc = MakeDoc(50, 50, {{0, 0, 50, 50, busy, -1, 10}, {0, 0, 50, 50, busy, -1, 10}});
  const u32 start = TickCount();
  Send(doc, msg_KLPlayPause);
  Pass(3);
  // 50 * 50 * 8 bits at entropy ~0.98 and 14400 bit/s: about 81 ticks from the start.
  doc->SetSimTransferRate(CGIFDoc::kSimRate14k4, 0);
  auto* frame = static_cast<QvGIFFrame*>(doc->GetAnimPtr()->GetFrame(1));
  const u32 wait = doc->WaitTicksForFrame(frame, frame);
  ASSERT_GT(wait, 6u);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  EXPECT_EQ(TickCount() - start, wait);
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, RateItemsSetThePopupAndCaption) {
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10}));
  auto* popup = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetRatePopup();
  LPane* caption = dynamic_cast<CDocWindow&>(*doc->GetWindowPtr()).GetRateCaption();
  auto captionText = [&] {
    Str255 text;
    caption->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  };
  struct Case {
    u8 item;
    u32 custom;
    u32 rate;
    SInt32 shownItem;
    std::string caption;
  } cases[] = {
      {CGIFDoc::kSimRate56k, 0, 57344, 5, " 56k modem"},
      {CGIFDoc::kSimRateCustom, 19200, 19200, 7, " 19.2k modem"},
      {CGIFDoc::kSimRateCustom, 33600, 33600, 10, " 33600 bps"},
      {CGIFDoc::kSimRateCustom, 0, 0, 1, " Unlimited"},
      {CGIFDoc::kSimRateT1, 0, 1614807, 2, " T1 line (1.5 Mbit/s)"},
      {0, 5, 1614807, 2, " T1 line (1.5 Mbit/s)"},
      {11, 5, 1614807, 2, " T1 line (1.5 Mbit/s)"},
  };
  // The pop-up changes quietly: its own message would run the custom rate's dialog again.
  struct Counter : LListener {
    int heard = 0;
    void ListenToMessage(MessageT message, void*) override { heard += message == msg_KLTransferRate; }
  } counter;
  popup->AddListener(&counter);
  for (const Case& c : cases) {
    doc->SetSimTransferRate(CGIFDoc::QvSimTransferRate(c.item), c.custom);
    EXPECT_EQ(counter.heard, 0) << int(c.item) << " " << c.custom;
    EXPECT_EQ(doc->GetTransferRate(), c.rate) << int(c.item) << " " << c.custom;
    EXPECT_EQ(popup->GetValue(), c.shownItem) << int(c.item) << " " << c.custom;
    EXPECT_EQ(captionText(), c.caption) << int(c.item) << " " << c.custom;
  }
  popup->RemoveListener(&counter);
}

TEST_F(PlaybackTest, APlayingDocumentWithoutADriverIsResetNotStuck) {
  CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10}));
  doc->StartPlaying();  // playing, but nothing drives it
  ASSERT_TRUE(doc->IsPlaying());
  Send(doc, msg_KLStop);
  EXPECT_FALSE(doc->IsPlaying());

  doc->StartPlaying();
  Send(doc, msg_KLPlayPause);
  EXPECT_TRUE(doc->IsPlaying());
  ASSERT_NE(doc->GetPlayManager(), nullptr) << "a fresh run with a driver";
  EXPECT_TRUE(PassUntilFrameChanges(doc));
  Send(doc, msg_KLStop);
  EXPECT_FALSE(doc->IsPlaying());
}

TEST_F(PlaybackTest, ClosingAPlayingDocumentStopsItFirst) {
  CGIFDoc* doc = MakeDoc(20, 10, Simple({0, 0}));
  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(PassUntilFrameChanges(doc));
  delete doc;
  // The driver went with the document: the loop goes on without calling into it.
  Pass(20);
  EXPECT_TRUE(Running());
}

TEST_F(PlaybackTest, AScreenThatCannotBePlayedIsReportedForWhatItIsAndNothingPlays) {
  // The canvas keeps its offscreen. 40000 x 10: the compositing buffer cannot address the screen.
  // 12000 x 12000: the buffer and the canvas's offscreen of that screen take 576 MB each, each
  // within what one read of the document may take, not together; refused before either is made.
  // 20 x 10 with the next block of memory failing (the first of the compositing buffer): memory really
  // ran out.
  struct Case {
    u32 width, height;
    int failedAllocations;
    const char* said;
  };
  const Case cases[] = {
      {40000, 10, 0, "its screen of 40000 \u00D7 10 pixels is too large to draw (a side may be 32752 pixels at most)."},
      {10, 32753, 0, "its screen of 10 \u00D7 32753 pixels is too large to draw"},
      {12000, 12000, 0, "its screen of 12000 \u00D7 12000 pixels is too large (playing it would take more than 1 GB"},
      {20, 10, 1, "There is not enough memory available to play the document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    CGIFDoc* doc = MakeDoc(20, 10, Simple({10, 10}));
    doc->GetAnimPtr()->SetGlobalSize(c.width, c.height);
    ClearShownAlerts();
    PressReturn();  // answers the alert
    bool shot = c.width != 12000;
    desk::SetPresentHook([this, &shot] {
      if (shot || ShownAlerts().size() != 1 || FrontWindow() == nullptr) return;
      shot = true;
      SaveScreen("playback_screen_too_large");
    });
    FailAllocationsForTesting(c.failedAllocations);
    Send(doc, msg_KLPlayPause);
    FailAllocationsForTesting(0);
    desk::SetPresentHook(nullptr);
    EXPECT_FALSE(doc->IsPlaying());
    EXPECT_EQ(doc->GetPlayManager(), nullptr);
    ASSERT_EQ(ShownAlerts().size(), 1u);
    std::string texts;
    for (const std::string& t : ShownAlerts()[0].texts) texts += t;
    EXPECT_NE(texts.find(c.said), std::string::npos) << texts;
    EXPECT_EQ(texts.find("memory available") == std::string::npos, c.failedAllocations == 0) << texts;
    doc->GetAnimPtr()->SetGlobalSize(20, 10);
  }
}

// ---- compositing by disposal

struct Composition {
  const char* name;
  u32 width, height;
  std::vector<FrameSpec> frames;
};

// Each disposal over and beside the others, transparent holes, frames off the screen's origin and
// one reaching past the screen's edge.
std::vector<Composition> Compositions() {
  std::vector<u8> holed = Filled(6, 4, 3);
  for (u32 x = 1; x < 5; ++x) holed[1 * 6 + x] = holed[2 * 6 + x] = 7;  // transparent index 7
  std::vector<u8> stripes(5 * 5);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = u8(i % 3 == 0 ? 6 : 4);
  return {
      {"leave",
       16,
       12,
       {{0, 0, 16, 12, Filled(16, 12, 1), -1, 5, 1}, {3, 2, 6, 4, holed, 7, 5, 1}, {8, 6, 5, 5, stripes, 6, 5, 0}}},
      {"background",
       16,
       12,
       {{2, 2, 8, 6, Filled(8, 6, 1), -1, 5, 2}, {6, 4, 6, 4, holed, 7, 5, 2}, {10, 1, 5, 5, stripes, 4, 5, 1}}},
      {"previous",
       16,
       12,
       {{0, 0, 16, 12, Filled(16, 12, 2), -1, 5, 1},
        {3, 2, 6, 4, holed, 7, 5, 3},
        {5, 3, 5, 5, stripes, 6, 5, 3},
        {1, 7, 4, 4, Filled(4, 4, 5), -1, 5, 0}}},
      {"mixed and clipped",
       16,
       12,
       {{1, 1, 8, 8, Filled(8, 8, 1), -1, 5, 3},
        {12, 9, 6, 4, holed, 7, 5, 2},  // reaches past the right and bottom edges
        {4, 4, 5, 5, stripes, 6, 5, 1},
        {9, 0, 4, 4, Filled(4, 4, 2), -1, 5, 3, false}}},  // no graphic control: disposal ignored
  };
}

// The reference viewer ignores the disposal of a frame without a graphic control extension.
std::vector<Layer> ReferenceLayers(QvAnimation& animation) {
  std::vector<Layer> layers = LayersOf(animation);
  for (u32 i = 0; i < animation.GetCount(); ++i) {
    if (!Record(*static_cast<QvGIFFrame*>(animation.GetFrame(i)))->mHasGraphicControl) layers[i].disposal = 0;
  }
  return layers;
}

void PlaybackTest::CheckPlayback(CGIFDoc* doc, bool redraw, const std::string& label, const std::string& screens) {
  QvAnimation& animation = *doc->GetAnimPtr();
  std::vector<Layer> once = ReferenceLayers(animation), layers = once;
  layers.insert(layers.end(), once.begin(), once.end());
  const std::vector<Screen> shots =
      Play(animation.GetGlobalWidth(), animation.GetGlobalHeight(), layers, Background(doc));

  Send(doc, msg_KLPlayPause);
  ASSERT_TRUE(doc->IsPlaying()) << label;
  for (size_t k = 0; k < shots.size(); ++k) {
    if (k > 0) {
      ASSERT_TRUE(PassUntilFrameChanges(doc)) << label;
    }
    ASSERT_EQ(doc->GetCurrentFrame(), k % animation.GetCount()) << label;
    if (redraw) {
      doc->GetFrameViewPtr()->RegenGWorld();
      doc->GetFrameViewPtr()->Draw(nullptr);
    }
    EXPECT_EQ(Offscreen(doc), shots[k]) << label << " after frame " << k;
    if (!screens.empty() && k < 4) SaveScreen(screens + "_" + std::to_string(k));
  }
  Send(doc, msg_KLStop);
}

TEST_F(PlaybackTest, DisposalCompositingMatchesAViewerForEveryDisposal) {
  for (const Composition& c : Compositions()) {
    for (bool redraw : {false, true}) {
      CGIFDoc* doc = MakeDoc(c.width, c.height, c.frames);
      CheckPlayback(doc, redraw, std::string(c.name) + (redraw ? " (drawn twice)" : ""));
      delete doc;
    }
  }
}

TEST_F(PlaybackTest, DelaysShorterThanATickKeepTheTimelineAndCompositeThePassedFrames) {
  // Hundredths of a second are 0.6 ticks: at each tick the latest frame due shows, the frames
  // passed over on the way composited by their disposals, so after t ticks the animation stands at
  // frame 5t/3, as long as its delays say, not one frame a tick.
  for (const Composition& c : Compositions()) {
    std::vector<FrameSpec> frames = c.frames;
    for (FrameSpec& f : frames) f.delay = 1;
    CGIFDoc* doc = MakeDoc(c.width, c.height, frames);
    QvAnimation& animation = *doc->GetAnimPtr();
    const u32 count = animation.GetCount();
    std::vector<Layer> once = ReferenceLayers(animation), layers;
    for (int loop = 0; loop < 12; ++loop) layers.insert(layers.end(), once.begin(), once.end());
    const std::vector<Screen> shots =
        Play(animation.GetGlobalWidth(), animation.GetGlobalHeight(), layers, Background(doc));

    const u32 start = TickCount();
    Send(doc, msg_KLPlayPause);
    ASSERT_TRUE(doc->IsPlaying()) << c.name;
    // What each tick ends with: its last pass's frame and offscreen.
    u32 shownFrame = doc->GetCurrentFrame();
    Screen shown = Offscreen(doc);
    u32 checked = 0;
    for (int pass = 0; pass < 400 && checked < 20; ++pass) {
      const u32 t = TickCount() - start;
      Pass();
      if (TickCount() - start != t) {
        // Frame k is due at tick 3k / 5 (in whole ticks, as every deadline); the latest due shows.
        const u32 step = (t * 5 + 4) / 3;
        ASSERT_EQ(shownFrame, step % count) << c.name << " at tick " << t;
        ASSERT_EQ(shown, shots[step]) << c.name << " at tick " << t << ", step " << step;
        ++checked;
      }
      shownFrame = doc->GetCurrentFrame();
      shown = Offscreen(doc);
    }
    EXPECT_EQ(checked, 20u) << c.name;
    Send(doc, msg_KLStop);
    delete doc;
  }
}

TEST_F(PlaybackTest, OnionSkinAndCornerMarksDoNotShowWhilePlaying) {
  const Composition c = Compositions()[2];
  CGIFDoc* doc = MakeDoc(c.width, c.height, c.frames);
  doc->SetOnionSkinningMode(1);
  CheckPlayback(doc, false, "onion skin on");
}

TEST_F(PlaybackTest, TheAnimationsInTheTestDataPlayAsAViewerShowsThem) {
  for (const char* name : {"probe-animation.gif", "muybridge.gif"}) {
    const std::string path = std::string(KINO_TEST_DATA) + "/gif/" + name;
    FSSpec spec{};
    ASSERT_EQ(FSSpecFromPath(path.c_str(), &spec), noErr);
    auto* doc = new CGIFDoc(mApp.get(), &spec);
    doc->AddListener(CKinoloopApp::GetFramesWindow());
    MatchBackgrounds(doc);
    CKinoloopApp::GetFramesWindow()->ListenToMessage(msg_KLSetDocument, doc);
    CheckPlayback(doc, false, name, std::string("playback_") + (name[0] == 'm' ? "muybridge" : "probe"));
    delete doc;
  }
}

// ---- paused: the frame gone to, and edits

// Frames left in place on a 16 x 12 screen, each shown half a second: a partial first frame that
// leaves background beside it, a frame with a transparent hole over the whole screen, partial
// frames after it, a full opaque frame and one more partial frame.
std::vector<FrameSpec> LeftInPlace() {
  std::vector<u8> holed = Filled(16, 12, 3);
  for (u32 y = 2; y < 10; ++y)
    for (u32 x = 6; x < 14; ++x) holed[y * 16 + x] = 7;  // transparent index 7
  return {
      {0, 0, 12, 8, Filled(12, 8, 1), -1, 50, 1},
      {8, 4, 6, 6, Filled(6, 6, 2), -1, 50, 1},
      {0, 0, 16, 12, holed, 7, 50, 1},
      {5, 5, 6, 4, Filled(6, 4, 4), -1, 50, 1},
      {1, 1, 8, 6, Filled(8, 6, 5), -1, 50, 1},
      {0, 0, 16, 12, Filled(16, 12, 6), -1, 50, 1},
      {2, 2, 4, 4, Filled(4, 4, 0), -1, 50, 1},
  };
}

class PausedPlaybackTest : public PlaybackTest {
 protected:
  // The document in front, shown by the floating windows.
  CGIFDoc* MakeFront(const std::vector<FrameSpec>& frames) {
    // The start's own events first: they activate its document.
    EXPECT_TRUE(Settle());
    CGIFDoc* doc = MakeDoc(16, 12, frames);
    doc->AddListener(CKinoloopApp::GetBackgndWindow());
    CKinoloopApp::GetPaletteWindow()->ListenToMessage(msg_KLSetDocument, doc);
    CKinoloopApp::GetBackgndWindow()->ListenToMessage(msg_KLSetDocument, doc);
    doc->GetWindowPtr()->Select();
    EXPECT_TRUE(Settle());
    EXPECT_EQ(CKinoloopApp::GetCurrentDocPtr(), doc);
    return doc;
  }
  static CDocWindow& WindowOf(CGIFDoc* doc) { return CDocWindow::Of(*doc); }
  // A click in the middle of a pane, with the mouse.
  void ClickPane(LPane* pane) {
    ASSERT_NE(pane, nullptr);
    Rect r;
    pane->CalcPortFrameRect(r);
    Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    pane->PortToGlobalPoint(p);
    Click(p);
    ASSERT_TRUE(Settle());
  }
  // A click on the current-frame mark of row `i` of the frames list.
  void ClickRow(u32 i) {
    CGIFFrameInfo* row = CKinoloopApp::GetFramesWindow()->GetFrameList()->GetRow(i);
    ASSERT_NE(row, nullptr);
    ClickPane(row->FindPaneByID(CQvFrameList::GetImageCurrentPicID(i)));
  }
  // The Animation menu's place in the menu bar.
  static SInt16 AnimationMenuIndex() {
    for (SInt16 i = 0; GetMenuInBarAt(i) != nullptr; ++i) {
      if (mnu::InfoOf(GetMenuInBarAt(i))->id == 133) return i;
    }
    return -1;
  }
  // Plays from the current frame and pauses, with the play button, once frame `index` shows.
  void PauseOn(CGIFDoc* doc, u32 index) {
    ClickPane(WindowOf(doc).GetPlayButton());
    ASSERT_TRUE(doc->IsPlaying());
    for (int step = 0; step < 20 && doc->GetCurrentFrame() != index; ++step) ASSERT_TRUE(PassUntilFrameChanges(doc));
    ASSERT_EQ(doc->GetCurrentFrame(), index);
    ClickPane(WindowOf(doc).GetPlayButton());
    ASSERT_TRUE(doc->IsPaused());
    ASSERT_EQ(doc->GetCurrentFrame(), index);
  }
  // What a viewer shows after each frame of `loops` runs through the animation as it is now.
  static std::vector<Screen> Shots(CGIFDoc* doc, int loops = 1) {
    QvAnimation& animation = *doc->GetAnimPtr();
    std::vector<Layer> once = ReferenceLayers(animation), layers;
    for (int loop = 0; loop < loops; ++loop) layers.insert(layers.end(), once.begin(), once.end());
    return Play(animation.GetGlobalWidth(), animation.GetGlobalHeight(), layers, Background(doc));
  }
};

// Paused, the canvas shows the frame it goes to as playing up to it shows it, whichever way it goes
// (back, forward, a row clicked, past the last frame) and also after playback goes on from there.
TEST_F(PausedPlaybackTest, TheFrameGoneToShowsAsComposedFromTheStart) {
  CGIFDoc* doc = MakeFront(LeftInPlace());
  // Large enough to look at in the screenshot.
  doc->GetFrameViewPtr()->SetMagnification(CQvFrameView::kHighestMag, 1);
  const std::vector<Screen> shots = Shots(doc, 2);
  PauseOn(doc, 4);
  ASSERT_EQ(Offscreen(doc), shots[4]);

  CDocWindow& window = WindowOf(doc);
  struct Step {
    const char* what;
    std::function<void()> go;
    u32 frame;
  } const steps[] = {
      {"previous from 5", [&] { ClickPane(window.GetPreviousButton()); }, 3},
      {"previous from 4, onto the hole", [&] { ClickPane(window.GetPreviousButton()); }, 2},
      {"next from 3", [&] { ClickPane(window.GetNextButton()); }, 3},
      {"next from 4", [&] { ClickPane(window.GetNextButton()); }, 4},
      {"row 3 from 5", [&] { ClickRow(2); }, 2},
      {"the last frame, after the full frame, from 3",
       [&] {
         ChooseMenuItem(AnimationMenuIndex(), 7);
         ASSERT_TRUE(Settle());
       },
       6},
      {"next from the last", [&] { ClickPane(window.GetNextButton()); }, 0},
      {"previous from the first", [&] { ClickPane(window.GetPreviousButton()); }, 6},
      {"row 2 from 7", [&] { ClickRow(1); }, 1},
  };
  for (const Step& step : steps) {
    step.go();
    ASSERT_EQ(doc->GetCurrentFrame(), step.frame) << step.what;
    EXPECT_EQ(Offscreen(doc), shots[step.frame]) << step.what;
  }
  SaveScreen("playback_paused_stepped_back");

  // Playing on from frame 2 composes each frame over the one before, through the loop.
  ClickPane(window.GetPlayButton());
  ASSERT_FALSE(doc->IsPaused());
  for (u32 k = 2; k < 10; ++k) {
    ASSERT_TRUE(PassUntilFrameChanges(doc));
    ASSERT_EQ(doc->GetCurrentFrame(), k % 7);
    EXPECT_EQ(Offscreen(doc), shots[k]) << "playing on, step " << k;
  }
  Send(doc, msg_KLStop);
}

// Every disposal: a frame gone to while paused, in any order, shows as a viewer shows it.
TEST_F(PausedPlaybackTest, EveryDisposalComposesTheFrameGoneToAsAViewerShowsIt) {
  for (const Composition& c : Compositions()) {
    CGIFDoc* doc = MakeDoc(c.width, c.height, c.frames);
    const std::vector<Screen> shots = Shots(doc);
    const u32 last = doc->GetAnimPtr()->GetCount() - 1;
    Send(doc, msg_KLPlayPause);
    Send(doc, msg_KLPlayPause);
    ASSERT_TRUE(doc->IsPaused()) << c.name;
    for (u32 frame : {last, last - 1, 0u, last, 1u, 2u, 1u}) {
      KLSetFrameRecord record{FourCC("FrLs"), &frame};
      Send(doc, msg_KLSetFrame, &record);
      ASSERT_EQ(doc->GetCurrentFrame(), frame) << c.name;
      EXPECT_EQ(Offscreen(doc), shots[frame]) << c.name << ", frame " << frame;
    }
    Send(doc, msg_KLStop);
    delete doc;
  }
}

// Paused, the canvas shows each edit at once, as it does when stopped: a background colour chosen
// or stepped shows through a transparent hole, a colour made transparent lets what lies below show,
// undo shows the frame as it was, and the one frame left after a delete shows alone.
TEST_F(PausedPlaybackTest, AnEditShowsAtOnce) {
  CGIFDoc* doc = MakeFront(LeftInPlace());
  CBackgndWindow* background = CKinoloopApp::GetBackgndWindow();
  CPaletteWindow* palette = CKinoloopApp::GetPaletteWindow();
  PauseOn(doc, 2);
  ASSERT_EQ(Offscreen(doc), Shots(doc)[2]);

  struct Step {
    const char* what;
    u32 frame;
    std::function<void()> edit;
  } const steps[] = {
      {"black chosen", 2,
       [&] {
         SInt32 item = CBackgndWindow::item_Black;
         background->ListenToMessage(CBackgndWindow::msg_PopupChoice, &item);
       }},
      {"a step of red", 2, [&] { dynamic_cast<LControl*>(background->FindPaneByID(70))->SetValue(40); }},
      {"undo", 2, [&] { Shortcut('z'); }},
      {"next frame", 3, [&] { ClickPane(WindowOf(doc).GetNextButton()); }},
      {"only colour 4 transparent on frame 4", 3,
       [&] {
         dynamic_cast<LControl*>(palette->FindPaneByID(CPaletteWindow::pane_Grid))->SetValue(5);
         ClickPane(palette->FindPaneByID(CPaletteWindow::pane_OnlyTransparent));
       }},
      {"undo", 3, [&] { Shortcut('z'); }},
      {"every frame but the last deleted", 0,
       [&] {
         ClickFrameRow(0);
         ClickFrameRow(5, host::kModShift);
         Desktop().PostSpecialKey(host::kCharBackspace);
       }},
  };
  for (const Step& step : steps) {
    const Screen shown = Offscreen(doc);
    step.edit();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(doc->IsPaused()) << step.what;
    ASSERT_EQ(doc->GetCurrentFrame(), step.frame) << step.what;
    const std::vector<Screen> shots = Shots(doc);
    EXPECT_EQ(Offscreen(doc), shots[step.frame]) << step.what;
    EXPECT_NE(shots[step.frame], shown) << step.what << ": the edit changes what the canvas shows";
  }
  Send(doc, msg_KLStop);
}

}  // namespace
