#pragma once
// The movie import's question (view resource 16): what the movie is, the scale to import it at and
// how its frames are sampled.

#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

inline constexpr ResIDT kQvQTImportDialogID = 16;

enum QvQTSamplingType : u8 {
  kQvQTSpreadSamples = 0,  // a number of samples spread evenly over the duration
  kQvQTEveryNthFrame = 1,  // every Nth visual frame
};

// The step control's largest value.
inline constexpr u32 kQvQTMaxStep = 32767;

// width and height times percent / 100, in integers.
QvUnsPoint32 QvQTScaleMovieSize(QvUnsPoint32 size, u32 percent);

// duration is in seconds, 16.16 fixed point; visualFrames is 0xFFFFFFFF when the movie's frames
// cannot be counted, and then every-Nth-frame cannot be chosen and any number of samples is taken.
// The fields and the step start at the given values; the dialog opens with spreading chosen. OK
// refuses a zero scale, a scale that leaves the movie less than 1 pixel on a side or larger than the
// canvas draws (32752 a side), zero samples and more samples than the movie has frames, each with an
// alert, and otherwise writes all four values and answers true; Cancel answers false and writes
// nothing.
// A missing dialog or pane raises 27; framework errors become the matching QvErrorCode.
bool QvQTImportDialog(QvUnsPoint32 size, u32 visualFrames, u32 duration, u16& scale, QvQTSamplingType& sampling,
                      u32& samples, u32& step);
