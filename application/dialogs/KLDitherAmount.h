#pragma once
// The dither amount's slider and the number beside it, in the preferences and the palette options.
// The amount is the slider's value, -5 … 15; the number shows it moved up by 5, so that it reads 0
// with the thumb at the slider's start and 20 at its end, and never reads negative.

#include "platform/toolbox/MacTypes.h"

class LPane;

inline constexpr SInt32 kKLDitherAmountShown = 5;

// The slider takes the amount and the number shows it.
void KLShowDitherAmount(LPane& slider, LPane& number, SInt32 amount);
// The slider moved: the number follows.
void KLDitherSliderMoved(const LPane& slider, LPane& number);
// A number was typed: the slider follows. A number beyond the slider's range is brought back to the
// end it passed, so the two never disagree.
void KLDitherNumberTyped(LPane& slider, LPane& number);
