/*
 * Keeps the dither slider and its number field in step, the number always being the slider's value
 * plus 5.
 */
#include "application/dialogs/KLDitherAmount.h"

#include "platform/framework/LPane.h"

void KLShowDitherAmount(LPane& slider, LPane& number, SInt32 amount) {
  slider.SetValue(amount);
  number.SetValue(slider.GetValue() + kKLDitherAmountShown);
}

void KLDitherSliderMoved(const LPane& slider, LPane& number) {
  const SInt32 shown = slider.GetValue() + kKLDitherAmountShown;
  if (number.GetValue() != shown) number.SetValue(shown);
}

void KLDitherNumberTyped(LPane& slider, LPane& number) {
  const SInt32 amount = number.GetValue() - kKLDitherAmountShown;
  slider.SetValue(amount);
  // Reading the slider back catches clamping. Typing 30 asks for 25, the slider stops at 15, and
  // the number is reset to 20.
  if (slider.GetValue() != amount) number.SetValue(slider.GetValue() + kKLDitherAmountShown);
}
