// The import option dialogs answered as the user answers them: the Photoshop layer mode, and the
// movie import's scale and sampling with the captions that follow the fields and the answers OK
// refuses.

#include <string>
#include <vector>

#include "DialogAnswers.h"
#include "RunningAppTest.h"
#include "application/dialogs/QvPSDImportDialog.h"
#include "application/dialogs/QvQTImportDialog.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LControl.h"

namespace {

using Step = DialogAnswers::Step;

// Joins the running application with the scripted dialog answers, and the using declaration makes
// calls to Click in these tests resolve to DialogAnswers' Click.
class ImportDialogsTest : public RunningAppTest, public DialogAnswers {
 protected:
  using DialogAnswers::Click;
};

// A frame count the movie dialog treats as not known: the frames caption reads "Unknown" and the
// every-Nth button and step control are disabled.
constexpr u32 kUncounted = 0xFFFFFFFF;
// A duration of 12.5 in whole units of 65536, so 12 * 65536 + 32768 = 819200, which the dialog
// captions as " 12.50 seconds".
constexpr u32 kTwelveAndAHalfSeconds = 12 * 65536 + 32768;

// The movie dialog run on a 320 x 240 movie of `frames` frames with the command's starting values.
struct MovieAnswers {
  // The field order doubles as the expected-value layout in the case tables: confirmed, scale,
  // sampling, samples, step.
  bool confirmed = false;
  u16 scale = 100;
  QvQTSamplingType sampling = kQvQTSpreadSamples;
  u32 samples = 30;
  u32 step = 3;
};

// The dialog writes its answers back into a's fields; the tests show a Cancel leaves them at these
// starting values, so the steps must be queued with Answer before this runs.
MovieAnswers RunMovieDialog(u32 frames, QvUnsPoint32 size = {320, 240}) {
  MovieAnswers a;
  a.confirmed = QvQTImportDialog(size, frames, kTwelveAndAHalfSeconds, a.scale, a.sampling, a.samples, a.step);
  return a;
}

}  // namespace

// Each case states the mode passed in, the clicks the user makes, and what the dialog returns and
// leaves in the mode.
TEST_F(ImportDialogsTest, TheLayerDialogAnswersTheChosenMode) {
  struct Case {
    const char* what;
    QvPSDLayerBlendMode incoming;
    std::vector<Step> steps;
    bool confirmed;
    QvPSDLayerBlendMode mode;
  };
  const Case cases[] = {
      {"OK keeps cumulative", kQvPSDCumulative, {[] { Return(); }}, true, kQvPSDCumulative},
      {"one by one", kQvPSDCumulative, {[] { Click(4); }, [] { Return(); }}, true, kQvPSDSeparate},
      {"back to cumulative", kQvPSDSeparate, {[] { Click(3); }, [] { Return(); }}, true, kQvPSDCumulative},
      {"Cancel writes nothing", kQvPSDSeparate, {[] { Click(3); }, [] { Escape(); }}, false, kQvPSDSeparate},
  };
  for (const Case& c : cases) {
    QvPSDLayerBlendMode mode = c.incoming;
    bool startedOn = false;
    // A first step, run while the dialog is open, records whether the incoming mode's radio button
    // starts on: button 3 for cumulative, button 4 for separate.
    std::vector<Step> steps = {[&] { startedOn = On(c.incoming == kQvPSDCumulative ? 3 : 4); }};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    Answer(steps);
    // The Cancel case clicks cumulative first, so an unchanged separate mode shows that Escape
    // discards the click rather than writing it.
    EXPECT_EQ(QvPSDImportDialog(mode), c.confirmed) << c.what;
    EXPECT_TRUE(startedOn) << c.what << ": the incoming mode's button starts on";
    EXPECT_EQ(mode, c.mode) << c.what;
    // Each case must leave no dialog behind, or the next case's steps would answer a stale window.
    ExpectClosed(c.what);
  }
}

TEST_F(ImportDialogsTest, TheLayerDialogAsTheUserSeesIt) {
  QvPSDLayerBlendMode mode = kQvPSDCumulative;
  // Takes a screenshot of the open dialog before cancelling it, so the call returns false.
  Answer({[] { Shoot("dialog_psd_import"); }, [] { Escape(); }});
  EXPECT_FALSE(QvPSDImportDialog(mode));
}

// Pane numbers: 6 duration, 7 frames, 8 movie size, 9 scale field, 10 scaled-size caption, 11 and
// 12 the sampling buttons, 15 the step control, 20 the ratio caption.
TEST_F(ImportDialogsTest, TheMovieDialogDescribesTheMovieAndFollowsTheFields) {
  std::string duration, frames, size, scaled, scaledAfter, ratio, ratioAfter, target;
  bool spread = false, everyNth = true, nthEnabled = false, stepEnabled = false;
  Answer({[&] {
            duration = Text(6), frames = Text(7), size = Text(8), scaled = Text(10), ratio = Text(20);
            spread = On(11), everyNth = On(12), nthEnabled = Enabled(12), stepEnabled = Enabled(15);
            target = IsTarget(9) ? "scale" : "";
          },
          [] { Shoot("dialog_movie_import"); },
          // Typing into the scale field rewrites the size it gives; moving the step, the ratio.
          [] { Host().PostKey("5"), Host().PostKey("0"); }, [] { Pane(15)->SetValue(7); },
          [&] { scaledAfter = Text(10), ratioAfter = Text(20); }, [] { Escape(); }});
  const MovieAnswers a = RunMovieDialog(100);
  EXPECT_FALSE(a.confirmed);
  EXPECT_EQ(duration, " 12.50 seconds");
  EXPECT_EQ(frames, "100");
  EXPECT_EQ(size, "320 x 240 pixels");
  EXPECT_EQ(scaled, "% - 320 x 240 pixels");
  EXPECT_EQ(ratio, "1 out of 3");
  EXPECT_EQ(target, "scale");
  EXPECT_TRUE(spread);
  EXPECT_FALSE(everyNth);
  EXPECT_TRUE(nthEnabled);
  EXPECT_TRUE(stepEnabled);
  EXPECT_EQ(scaledAfter, "% - 160 x 120 pixels");
  EXPECT_EQ(ratioAfter, "1 out of 7");
  // Both the typed scale and the moved step are dropped by Escape, leaving 100 and 3.
  EXPECT_EQ(a.scale, 100) << "Cancel writes nothing";
  EXPECT_EQ(a.step, 3u);
}

TEST_F(ImportDialogsTest, TheMovieDialogTakesOnlySamplingItCanDo) {
  const char* const kZeroScale = "The scale percentage cannot be zero.";
  const char* const kZeroSamples = "The number of samples cannot be zero.";
  const char* const kTooMany = "The number of samples can't be greater than the number of samples in the movie.";
  struct Case {
    const char* what;
    u32 frames;
    std::vector<Step> steps;
    std::vector<std::string> alerts;
    MovieAnswers expected;
  };
  // A refused case sets the bad value and expects an alert in one step, then either escapes or
  // corrects it. Zero samples pass when stepping through every Nth frame, and any count passes
  // when the frames are uncounted.
  const Case cases[] = {
      {"the starting values", 100, {[] { Return(); }}, {}, {true, 100, kQvQTSpreadSamples, 30, 3}},
      {"every 5th frame at 50 %",
       100,
       {[] { SetText(9, "50"), Click(12); }, [] { Pane(15)->SetValue(5); }, [] { Return(); }},
       {},
       {true, 50, kQvQTEveryNthFrame, 30, 5}},
      {"a zero scale",
       100,
       {[] { SetText(9, "0"), RefusedByAlert(); }, [] { Escape(); }},
       {kZeroScale},
       {false, 100, kQvQTSpreadSamples, 30, 3}},
      {"an empty scale reads as zero",
       100,
       {[] { SetText(9, ""), RefusedByAlert(); }, [] { Escape(); }},
       {kZeroScale},
       {false, 100, kQvQTSpreadSamples, 30, 3}},
      {"zero samples, then a good count",
       100,
       {[] { SetText(13, "0"), RefusedByAlert(); }, [] { SetText(13, "100"), Return(); }},
       {kZeroSamples},
       {true, 100, kQvQTSpreadSamples, 100, 3}},
      {"more samples than frames",
       100,
       {[] { SetText(13, "101"), RefusedByAlert(); }, [] { Escape(); }},
       {kTooMany},
       {false, 100, kQvQTSpreadSamples, 30, 3}},
      {"zero samples do not matter when stepping",
       100,
       {[] { SetText(13, "0"), Click(12); }, [] { Return(); }},
       {},
       {true, 100, kQvQTEveryNthFrame, 0, 3}},
      {"any count when the frames cannot be counted",
       kUncounted,
       {[] { SetText(13, "5000"), Return(); }},
       {},
       {true, 100, kQvQTSpreadSamples, 5000, 3}},
  };
  for (const Case& c : cases) {
    // Steps are queued before the dialog runs; Alerts() afterwards lists every alert text the case
    // caused.
    Answer(c.steps);
    const MovieAnswers a = RunMovieDialog(c.frames);
    EXPECT_EQ(Alerts(), c.alerts) << c.what;
    EXPECT_EQ(a.confirmed, c.expected.confirmed) << c.what;
    EXPECT_EQ(a.scale, c.expected.scale) << c.what;
    EXPECT_EQ(a.sampling, c.expected.sampling) << c.what;
    EXPECT_EQ(a.samples, c.expected.samples) << c.what;
    EXPECT_EQ(a.step, c.expected.step) << c.what;
    ExpectClosed(c.what);
  }
}

// A scale is taken only when every frame it gives has at least one pixel a side and fits the largest
// logical screen the canvas draws (32752 a side).
TEST_F(ImportDialogsTest, AScaleThatGivesNoPixelsOrTooLargeAFrameIsRefused) {
  const char* const kTooSmall = "At this scale the movie would be less than 1 pixel wide or high.";
  const char* const kTooLarge = "At this scale the movie would be more than 32752 pixels wide or high.";
  struct Case {
    QvUnsPoint32 size;
    const char* scale;
    const char* alert;  // null: accepted
  };
  // Worked numbers truncate: 33 x 6 % is 1.98 and 17 x 6 % is 1.02, both giving 1, so 6 % is
  // accepted. 700 x 4679 % is 32753, one past the limit, while 4678 % gives 32746. The 40 x 700
  // case checks the height as well.
  const Case cases[] = {
      {{33, 17}, "1", kTooSmall},    // 0 x 0
      {{33, 17}, "5", kTooSmall},    // 1 x 0
      {{33, 17}, "6", nullptr},      // 1 x 1
      {{700, 40}, "9999", kTooLarge},  // 69993 x 3999
      {{700, 40}, "4679", kTooLarge},  // 32753 x 1871
      {{700, 40}, "4678", nullptr},    // 32746 x 1871
      {{40, 700}, "4679", kTooLarge},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.size.h) + " x " + std::to_string(c.size.v) + " at " + c.scale + " %";
    const std::string scale = c.scale;
    if (c.alert != nullptr) {
      Answer({[scale] { SetText(9, scale), RefusedByAlert(); }, [] { Escape(); }});
    } else {
      Answer({[scale] { SetText(9, scale), Return(); }});
    }
    // The two refusals as the user sees them.
    const char* screen = &c == &cases[0] ? "alert_movie_scale_too_small" : &c == &cases[3] ? "alert_movie_scale_too_large" : "";
    // The hook shoots once, at the first present with an alert showing, then empties its name so
    // later presents do nothing.
    desk::SetPresentHook([screen = std::string(screen)]() mutable {
      if (screen.empty() || ShownAlerts().empty()) return;
      const std::string name = std::move(screen);
      screen.clear();
      Shoot(name);
    });
    const MovieAnswers a = RunMovieDialog(100, c.size);
    // The hook is cleared before the next case, which installs its own.
    desk::SetPresentHook(nullptr);
    EXPECT_EQ(Alerts(), c.alert != nullptr ? std::vector<std::string>{c.alert} : std::vector<std::string>{}) << what;
    EXPECT_EQ(a.confirmed, c.alert == nullptr) << what;
    // An accepted scale comes back as typed; a refused one leaves the starting 100.
    EXPECT_EQ(a.scale, c.alert == nullptr ? std::stoi(scale) : 100) << what;
    ExpectClosed(what);
  }
}

TEST_F(ImportDialogsTest, StepsAreBoundByTheMovieAndUnavailableWhenItsFramesCannotBeCounted) {
  struct Case {
    u32 frames;
    u32 step;
    bool counted;
    std::string framesText;
    SInt32 max;
    SInt32 shown;
  };
  // A step of 50 on 10 frames is shown as 10, the frame count. The step's maximum is the frame
  // count but no more than 32767, and that maximum also holds when the frames are uncounted.
  const Case cases[] = {
      {10, 3, true, "10", 10, 3},
      {10, 50, true, "10", 10, 10},
      {100000, 3, true, "100000", 32767, 3},
      {kUncounted, 3, false, "Unknown", 32767, 3},
  };
  for (const Case& c : cases) {
    SInt32 max = 0, shown = 0;
    bool nthEnabled = false, stepEnabled = false;
    std::string framesText;
    ResIDT ratioTraits = 0;
    Answer({[&] {
              auto* step = dynamic_cast<LControl*>(Pane(15));
              ASSERT_NE(step, nullptr);
              max = step->GetMaxValue(), shown = step->GetValue();
              nthEnabled = Enabled(12), stepEnabled = Enabled(15), framesText = Text(7);
              // The ratio caption's text traits tell the uncounted case apart: 137 only when the
              // frames are unknown.
              ratioTraits = dynamic_cast<LCaption*>(Pane(20))->GetTextTraitsID();
            },
            [] { Escape(); }});
    MovieAnswers a;
    a.step = c.step;
    // A 32 x 24 movie lasting 65536 units, one second on the same scale as the duration above; the
    // dialog is cancelled, so it returns false.
    EXPECT_FALSE(QvQTImportDialog({32, 24}, c.frames, 65536, a.scale, a.sampling, a.samples, a.step));
    EXPECT_EQ(framesText, c.framesText);
    EXPECT_EQ(max, c.max) << c.frames;
    EXPECT_EQ(shown, c.shown) << c.frames;
    EXPECT_EQ(nthEnabled, c.counted) << c.frames;
    EXPECT_EQ(stepEnabled, c.counted) << c.frames;
    EXPECT_EQ(ratioTraits == 137, !c.counted) << c.frames;
  }
}

// Scaling truncates each side: 33 x 50 % is 16.5, giving 16, and 17 x 50 % is 8.5, giving 8. For 3
// x 1 at 33 %, 0.99 and 0.33 both become 0.
TEST(QvQTScaleMovieSize, ScalesInWholeNumbers) {
  struct Case {
    QvUnsPoint32 size;
    u32 percent;
    QvUnsPoint32 scaled;
  };
  const Case cases[] = {
      {{320, 240}, 50, {160, 120}}, {{33, 17}, 50, {16, 8}}, {{33, 17}, 100, {33, 17}},
      {{33, 17}, 300, {99, 51}},    {{3, 1}, 33, {0, 0}},
  };
  for (const Case& c : cases) {
    const QvUnsPoint32 got = QvQTScaleMovieSize(c.size, c.percent);
    EXPECT_EQ(got.h, c.scaled.h) << c.size.h << " x " << c.size.v << " at " << c.percent;
    EXPECT_EQ(got.v, c.scaled.v) << c.size.h << " x " << c.size.v << " at " << c.percent;
  }
}
