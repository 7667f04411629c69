#include "application/actions/KLMovieSamples.h"

#include <cmath>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quicktime/QvQuickTime.h"

KLMovieSamples::KLMovieSamples(QvQuickTime& movie, QvQTSamplingType sampling, u32 count)
    : mMovie(movie), mSampling(sampling), mCount(count) {
  if (count == 0) QV_THROW(kQvErrParam);
}

u32 KLMovieSamples::GetNumberOfFrames() {
  if (mSampling == kQvQTEveryNthFrame) {
    const u32 frames = mMovie.GetVisualFrameCount();
    // Frames that cannot be counted cannot be stepped through either.
    if (frames == QvQuickTime::kUncountedFrames) QV_THROW(kQvErrData);
    return frames / mCount;
  }
  return mCount;
}

u64 KLMovieSamples::VisualFrameTime(u64 frame) {
  if (frame < mFoundFrame) {
    mFoundFrame = 0;
    mFoundTime = mMovie.FindFirstVisualFrame();
  }
  while (mFoundFrame < frame) {
    const u64 next = mMovie.FindNextVisualFrame(mFoundTime);
    if (next == QvQuickTime::kNoVisualFrame) QV_THROW(kQvErrData);
    mFoundTime = next;
    ++mFoundFrame;
  }
  return mFoundTime;
}

QvRGBImage* KLMovieSamples::GetMovieImage(u32 index) {
  if (mSampling == kQvQTEveryNthFrame) return mMovie.GetVisualFrameAsRGBImage(VisualFrameTime(u64(index) * mCount));
  const double duration = double(mMovie.GetMovieDurationInTimeUnits());
  const double step = mCount <= 1 ? duration / mCount : duration / (mCount - 1);
  return mMovie.GetVisualFrameAsRGBImage(u64(std::trunc(double(index) * step)));
}
