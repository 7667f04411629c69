#pragma once
// Which pictures of a movie the movie import takes: a number of samples spread evenly over the
// duration (the first at 0, the last at the end), or every Nth visual frame from the first; and how
// long each is shown, so that the frames play in the movie's time.

#include "application/dialogs/QvQTImportDialog.h"
#include <vector>

#include "qvcode2/base/QvTypes.h"

class QvQuickTime;
class QvRGBImage;

class KLMovieSamples {
 public:
  // count is the number of samples or the step N. A count of 0 raises 21: there is nothing to
  // sample, and a step of 0 would never move on.
  KLMovieSamples(QvQuickTime& movie, QvQTSamplingType sampling, u32 count);

  QvQTSamplingType GetSampling() const { return mSampling; }
  u32 GetCount() const { return mCount; }

  u32 GetNumberOfFrames();
  // The picture of sample index (from 0); the caller owns it. Stepping past the last visual frame
  // raises 28, as do the movie's own errors.
  QvRGBImage* GetMovieImage(u32 index);
  // The delay of each sample in hundredths of a second, adding up to the movie's duration: the time
  // from one sample to the next, the last sample's running to the end. Every Nth frame: the time
  // between the sampled visual frames. Spread samples: the duration shared evenly, one share each
  // (the samples are a share apart if the first is taken as following the last). Each delay is the
  // difference of the rounded times, so that rounding never adds up; a delay past 65535 is cut there.
  std::vector<u16> GetDelays();

 private:
  // The start of visual frame `frame` (counting from 0), stepping on from the last one found when
  // it lies before, so taking the samples in order walks the movie once.
  u64 VisualFrameTime(u64 frame);

  QvQuickTime& mMovie;
  QvQTSamplingType mSampling;
  u32 mCount;
  u64 mFoundFrame = 0;
  u64 mFoundTime = 0;
};
