/*
 * Fills the movie import dialog with the movie's duration, frame count and size, presets scale,
 * samples and step, and runs it until an OK passes every check or Cancel. Messages from the scale
 * field and the step control refresh the scaled-size and ratio captions while it runs. An
 * uncounted movie disables every-Nth sampling and the step control, and shows the ratio caption
 * with other text traits. Only an accepted OK writes the four outputs.
 */
#include "application/dialogs/QvQTImportDialog.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "application/controls/CQvFrameView.h"
#include "application/dialogs/KLOptionDialog.h"
#include "application/dialogs/QvAlertString.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LPane.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvString.h"

namespace {

enum : PaneIDT {
  kDurationCaption = 6,
  kFramesCaption = 7,
  kSizeCaption = 8,
  kScaleField = 9,
  kScaledSizeCaption = 10,
  kSpreadRadio = 11,
  kEveryNthRadio = 12,
  kSamplesField = 13,
  kStepControl = 15,
  kRatioCaption = 20,
};
enum : MessageT { msg_ScaleChanged = 16013, msg_StepChanged = 16015 };

// The visualFrames value that marks a movie whose frames could not be counted.
constexpr u32 kUncounted = 0xFFFFFFFF;
constexpr ResIDT kUnavailableTraits = 137;
// The largest logical screen the canvas draws: its offscreen's sides are rounded up to a multiple
// of the lowest scale's denominator and must stay within 16-bit coordinates. A scaled movie any
// larger could never be shown, so it is refused here rather than failing once its frames are made.
constexpr u32 kLargestScaledSide =
    u32(CQvFrameView::kMaxImageSide / CQvFrameView::kLowestScaleDenom * CQvFrameView::kLowestScaleDenom);

void SetText(KLOptionDialog& dialog, PaneIDT id, const std::string& text) {
  dialog.Pane(id)->SetDescriptor(QvString(text.c_str()));
}

std::string SizeText(QvUnsPoint32 size) { return std::to_string(size.h) + " x " + std::to_string(size.v) + " pixels"; }

// A field that holds no number reads as 0, which OK then refuses.
u32 FieldValue(const KLOptionDialog& dialog, PaneIDT id) {
  const std::optional<i64> value = dialog.Number(id);
  // The value is clamped into u32 range before the cast, so a negative entry reads 0 and a huge
  // one 0xFFFFFFFF.
  return value ? u32(std::clamp<i64>(*value, 0, 0xFFFFFFFF)) : 0;
}

void QvQTSetScaleCaption(KLOptionDialog& dialog, QvUnsPoint32 size) {
  // Recomputed from the field on each scale message. For example, 640 x 480 at 50 gives "% - 320 x
  // 240 pixels".
  SetText(dialog, kScaledSizeCaption, "% - " + SizeText(QvQTScaleMovieSize(size, FieldValue(dialog, kScaleField))));
}

void QvQTSetSampleRatioCaption(KLOptionDialog& dialog) {
  SetText(dialog, kRatioCaption, "1 out of " + std::to_string(dialog.Pane(kStepControl)->GetValue()));
}

}  // namespace

QvUnsPoint32 QvQTScaleMovieSize(QvUnsPoint32 size, u32 percent) {
  // Widened to 64 bits so that a large side times a large percent cannot overflow before the
  // division. The result rounds down: 333 at 50 gives 166.
  return {u32(u64(size.h) * percent / 100), u32(u64(size.v) * percent / 100)};
}

bool QvQTImportDialog(QvUnsPoint32 size, u32 visualFrames, u32 duration, u16& scale, QvQTSamplingType& sampling,
                      u32& samples, u32& step) {
  try {
    KLOptionDialog dialog(kQvQTImportDialogID);
    const bool counted = visualFrames != kUncounted;

    char seconds[64];
    // The duration is 16.16 fixed point. For example, 0x00018000 is 1.5 and shows as " 1.50
    // seconds".
    std::snprintf(seconds, sizeof seconds, " %.2f seconds", double(duration) / 65536.0);
    SetText(dialog, kDurationCaption, seconds);
    SetText(dialog, kFramesCaption, counted ? std::to_string(visualFrames) : "Unknown");
    SetText(dialog, kSizeCaption, SizeText(size));
    dialog.SetNumber(kScaleField, scale);
    dialog.Listen(kScaleField);
    dialog.SetNumber(kSamplesField, samples);
    auto* stepControl = dynamic_cast<LControl*>(dialog.Pane(kStepControl));
    QV_THROW_IF_NULL(stepControl, kQvErrInternal);
    // The step's maximum is the frame count kept within 1..kQvQTMaxStep, so an uncounted movie's
    // 0xFFFFFFFF becomes kQvQTMaxStep.
    stepControl->SetMaxValue(SInt32(std::clamp<u32>(visualFrames, 1, kQvQTMaxStep)));
    stepControl->SetValue(SInt32(std::clamp<u32>(step, 1, kQvQTMaxStep)));
    if (!counted) {
      dialog.SetEnabled(kEveryNthRadio, false);
      dialog.SetEnabled(kStepControl, false);
      if (auto* ratio = dynamic_cast<LCaption*>(dialog.Pane(kRatioCaption))) ratio->SetTextTraitsID(kUnavailableTraits);
    }
    QvQTSetScaleCaption(dialog, size);
    QvQTSetSampleRatioCaption(dialog);
    dialog.Show();
    dialog.Target(kScaleField);

    // Each refused check returns false after its alert, which keeps the dialog open for another
    // try.
    return dialog.Run(
        [&] {
          const u32 newScale = FieldValue(dialog, kScaleField);
          const u32 newSamples = FieldValue(dialog, kSamplesField);
          const QvQTSamplingType newSampling = dialog.IsOn(kSpreadRadio) ? kQvQTSpreadSamples : kQvQTEveryNthFrame;
          if (newScale == 0) {
            QvAlertString("The scale percentage cannot be zero.");
            return false;
          }
          const QvUnsPoint32 scaled = QvQTScaleMovieSize(size, newScale);
          // A small movie at a low percent rounds down to 0. For example, 1 x 1 at 99 gives 0 x 0.
          if (scaled.h == 0 || scaled.v == 0) {
            QvAlertString("At this scale the movie would be less than 1 pixel wide or high.");
            return false;
          }
          if (scaled.h > kLargestScaledSide || scaled.v > kLargestScaledSide) {
            QvAlertString(
                ("At this scale the movie would be more than " + std::to_string(kLargestScaledSide) + " pixels wide or high.")
                    .c_str());
            return false;
          }
          if (newSampling == kQvQTSpreadSamples && newSamples == 0) {
            QvAlertString("The number of samples cannot be zero.");
            return false;
          }
          // With an uncounted movie, any positive number of samples passes.
          if (newSampling == kQvQTSpreadSamples && counted && newSamples > visualFrames) {
            QvAlertString("The number of samples can't be greater than the number of samples in the movie.");
            return false;
          }
          scale = u16(std::min<u32>(newScale, 0xFFFF));
          samples = newSamples;
          // The step is read from the control even when spreading is chosen.
          step = u32(dialog.Pane(kStepControl)->GetValue());
          sampling = newSampling;
          return true;
        },
        [&](MessageT message) {
          if (message == msg_ScaleChanged) QvQTSetScaleCaption(dialog, size);
          if (message == msg_StepChanged) QvQTSetSampleRatioCaption(dialog);
        });
  } catch (ExceptionCode code) {
    QV_THROW_OS(QvPPExceptionToErrorCode(static_cast<i32>(code)), static_cast<i32>(code));
  }
}
