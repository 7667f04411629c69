/*
 * Turns the sampling choice into counts, pictures and delays for the movie import. Spread samples
 * get their times from the duration alone. Every-Nth samples walk the visual frames through
 * VisualFrameTime, which keeps the last frame index and time it found. Requests in ascending
 * order, as GetMovieImage by index and GetDelays make them, therefore only step forward, and an
 * earlier request starts again from the first visual frame.
 */
#include "application/actions/KLMovieSamples.h"

#include <algorithm>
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
    // Integer division drops a partial step: with 10 frames and N of 3 there are 3 samples (frames
    // 0, 3 and 6), and frame 9 is never taken.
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
  // With 5 samples over a duration of 600 the step is 150, giving times 0, 150 … 600, so the last
  // sample lands on the end. A single sample divides by 1 and is taken at time 0.
  const double step = mCount <= 1 ? duration / mCount : duration / (mCount - 1);
  return mMovie.GetVisualFrameAsRGBImage(u64(std::trunc(double(index) * step)));
}

std::vector<u16> KLMovieSamples::GetDelays() {
  const u32 count = GetNumberOfFrames();
  const u64 duration = mMovie.GetMovieDurationInTimeUnits();
  const u64 scale = mMovie.GetTimeUnitsPerSecond();
  // A time in hundredths of a second, rounded; 128 bits so that no time can overflow.
  auto hundredths = [scale](unsigned __int128 time) -> u64 {
    if (scale == 0) return 0;
    return u64((time * 100 + scale / 2) / scale);
  };
  // Where sample i's share of the movie starts, in time units times count (spread samples).
  auto start = [&](u32 i) -> unsigned __int128 {
    // Past the last sample the boundary is the movie's end, so the last delay runs to the
    // duration.
    if (mSampling == kQvQTEveryNthFrame) return i < count ? VisualFrameTime(u64(i) * mCount) : duration;
    return (unsigned __int128)duration * i / count;
  };
  std::vector<u16> delays;
  delays.reserve(count);
  u64 previous = hundredths(start(0));
  for (u32 i = 0; i < count; ++i) {
    // The max keeps a boundary that rounds below the previous one from wrapping the unsigned
    // difference.
    const u64 next = std::max(previous, hundredths(start(i + 1)));
    delays.push_back(u16(std::min<u64>(next - previous, 0xFFFF)));
    previous = next;
  }
  return delays;
}
