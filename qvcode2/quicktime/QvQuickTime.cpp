/*
 * Holds one Movie Toolbox movie in mMovie. It comes from a file or is adopted, and DeleteMovie or
 * the destructor disposes of it unless OrphanMovie handed it out first. Every query goes through
 * Held, which raises an internal error when no movie is held. Frame queries step forward over
 * visual media samples. Size and origin queries read and rewrite the movie box. Duration queries
 * convert between the movie's time scale and seconds. Toolbox failures are read back with
 * GetMoviesError after each call.
 */
#include "qvcode2/quicktime/QvQuickTime.h"

#include <memory>

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacGestalt.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocToMacSpec.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// Searches go forward over video samples, whatever the movie's active segment.
constexpr SInt16 kSampleSearch = nextTimeMediaSample | nextTimeIgnoreActiveSegment;
// 1.0 in 16.16 fixed point; the positive rate makes each search run forward in time.
constexpr Fixed kForward = 0x00010000;

// The toolbox keeps only its last error, so this must follow the call it checks with no other
// Movie Toolbox call between.
void ThrowIfMoviesError() {
  if (OSErr err = GetMoviesError(); err != noErr) QV_THROW_OS(kQvErrData, err);
}

// Lets unique_ptr release a picture and an offscreen world on every exit, thrown ones included.
struct PictureDeleter {
  void operator()(PicHandle picture) const { KillPicture(picture); }
};
struct GWorldDeleter {
  void operator()(GrafPort* world) const { DisposeGWorld(world); }
};

}  // namespace

QvQuickTime::~QvQuickTime() { DeleteMovie(); }

Movie QvQuickTime::OrphanMovie() {
  Movie movie = mMovie;
  mMovie = nullptr;
  return movie;
}

void QvQuickTime::DeleteMovie() {
  if (mMovie) DisposeMovie(mMovie);
  mMovie = nullptr;
}

Movie QvQuickTime::Held() const {
  QV_THROW_IF_NULL(mMovie, kQvErrInternal);
  return mMovie;
}

void QvQuickTime::MovieFromFile(const QvFileLocation& location) {
  FSSpec spec;
  QvFileLocToMacSpec(location).GetFSSpec(spec);
  SInt16 ref = 0;
  if (OSErr err = OpenMovieFile(&spec, &ref, 1); err != noErr) QV_THROW_OS(kQvErrIO, err);
  SInt16 resId = 0;
  Boolean changed = false;
  Movie movie = nullptr;
  const OSErr err = NewMovieFromFile(&movie, ref, &resId, nullptr, newMovieActive, &changed);
  // The file is closed before the result is checked, so a failed load does not leave it open.
  CloseMovieFile(ref);
  if (err != noErr || !movie) QV_THROW_OS(kQvErrIO, err);
  AdoptMovie(movie);
}

bool QvQuickTime::IsInstalled() {
  SInt32 version = 0;
  // Any noErr answer for the selector counts as installed; the version returned is not examined.
  return Gestalt(FourCC("qtim"), &version) == noErr;
}

void QvQuickTime::EnterQuickTime() {
  if (OSErr err = EnterMovies(); err != noErr) QV_THROW_OS(kQvErrMemory, err);
}

void QvQuickTime::ExitQuickTime() { ExitMovies(); }

// Each search must move forward and the search ends at the last frame, so the count always ends:
// a movie whose last frame ends before its duration no longer sends the search round for ever.
u32 QvQuickTime::GetVisualFrameCount() {
  Movie movie = Held();
  const OSType visual = VisualMediaCharacteristic;
  const TimeValue duration = GetMovieDuration(movie);
  u32 count = 1;
  TimeValue time = 0;
  TimeValue frameDuration = 0;
  OSErr err = noErr;
  // Stops once the last found frame reaches the duration, or when count reaches 0xFFFFFFFE, so a
  // real count never equals kUncountedFrames.
  while (time + frameDuration < duration && count < kUncountedFrames - 1) {
    TimeValue next = -1;
    TimeValue nextDuration = 0;
    GetMovieNextInterestingTime(movie, kSampleSearch, 1, &visual, time, kForward, &next, &nextDuration);
    if ((err = GetMoviesError()) != noErr) break;
    // A negative time means no further sample. A time not past the current one would find the same
    // frame again.
    if (next < 0 || next <= time) break;
    time = next;
    frameDuration = nextDuration;
    ++count;
  }
  // invalidTime becomes kUncountedFrames rather than an error, even when some frames were already
  // counted.
  if (err == invalidTime) return kUncountedFrames;
  if (err != noErr) QV_THROW_OS(kQvErrData, err);
  return count;
}

u64 QvQuickTime::FindNextVisualFrame(u64 time) {
  Movie movie = Held();
  const OSType visual = VisualMediaCharacteristic;
  TimeValue next = -1;
  TimeValue duration = 0;
  // TimeValue is signed, so times past its largest value are clamped rather than turned negative.
  const TimeValue from = time > u64(INT64_MAX) ? INT64_MAX : TimeValue(time);
  GetMovieNextInterestingTime(movie, kSampleSearch, 1, &visual, from, kForward, &next, &duration);
  ThrowIfMoviesError();
  return next < 0 ? kNoVisualFrame : u64(next);
}

Rect QvQuickTime::Box() {
  Rect box{};
  GetMovieBox(Held(), &box);
  ThrowIfMoviesError();
  return box;
}

void QvQuickTime::GetVisualDimensions(QvUnsPoint32& size) {
  const Rect box = Box();
  // The edges are widened to 32 bits before subtracting, so a box spanning the whole 16-bit range
  // does not overflow.
  size.h = u32(i32(box.right) - box.left);
  size.v = u32(i32(box.bottom) - box.top);
}

// A box is 16-bit: a size that would carry its edge past 32767 is refused (21) rather than wrapped.
void QvQuickTime::SetVisualDimensions(const QvUnsPoint32& size) {
  Rect box = Box();
  const i64 right = i64(box.left) + size.h;
  const i64 bottom = i64(box.top) + size.v;
  if (right > 0x7FFF || bottom > 0x7FFF) QV_THROW(kQvErrParam);
  box.right = SInt16(right);
  box.bottom = SInt16(bottom);
  // mMovie is known to be non-null here because Box went through Held.
  SetMovieBox(mMovie, &box);
  ThrowIfMoviesError();
}

void QvQuickTime::GetVisualOrigin(QvIntPoint32& origin) {
  const Rect box = Box();
  origin.h = box.left;
  origin.v = box.top;
}

void QvQuickTime::SetVisualOrigin(const QvIntPoint32& origin) {
  Rect box = Box();
  const i64 right = i64(origin.h) + (i32(box.right) - box.left);
  const i64 bottom = i64(origin.v) + (i32(box.bottom) - box.top);
  // The width and height are kept, so the far edges move with the origin. A box 100 wide moved to
  // origin.h = 32700 would end at 32800, past 0x7FFF, and is refused.
  if (origin.h < -0x8000 || origin.v < -0x8000 || right > 0x7FFF || bottom > 0x7FFF) QV_THROW(kQvErrParam);
  // Rect fields run top, left, bottom, right.
  box = Rect{SInt16(origin.v), SInt16(origin.h), SInt16(bottom), SInt16(right)};
  SetMovieBox(mMovie, &box);
  ThrowIfMoviesError();
}

u64 QvQuickTime::GetMovieDurationInTimeUnits() {
  const TimeValue duration = GetMovieDuration(Held());
  ThrowIfMoviesError();
  // A negative duration is reported as zero.
  return duration < 0 ? 0 : u64(duration);
}

u32 QvQuickTime::GetTimeUnitsPerSecond() {
  const TimeScale scale = GetMovieTimeScale(Held());
  ThrowIfMoviesError();
  return u32(scale);
}

// Converting the duration to 16.16 before dividing wrapped from 32,768 units on; the quotient is
// taken in 128 bits and rounded instead, and only saturates past 32,767 seconds.
Fixed QvQuickTime::GetMovieDurationInSeconds() {
  const u64 duration = GetMovieDurationInTimeUnits();
  const u64 scale = GetTimeUnitsPerSecond();
  // A zero time scale would divide by zero, so it reports the largest duration instead.
  if (scale == 0) return 0x7FFFFFFF;
  // Adding half the scale rounds to nearest. For example, 90000 units at 600 per second gives
  // (90000 << 16 + 300) / 600 = 9830400, which is 150.0 seconds.
  const unsigned __int128 seconds = ((static_cast<unsigned __int128>(duration) << 16) + scale / 2) / scale;
  return seconds > 0x7FFFFFFF ? Fixed(0x7FFFFFFF) : Fixed(seconds);
}

QvRGBImage* QvQuickTime::GetVisualFrameAsRGBImage(u64 time) {
  Movie movie = Held();
  const TimeValue at = time > u64(INT64_MAX) ? INT64_MAX : TimeValue(time);
  std::unique_ptr<Picture*, PictureDeleter> picture(GetMoviePict(movie, at));
  // A null picture with no reported error still raises, with noErr as the OS code.
  if (OSErr err = GetMoviesError(); err != noErr || !picture) QV_THROW_OS(kQvErrData, err);
  std::unique_ptr<GrafPort, GWorldDeleter> world(QvGWorldFromPicture(picture.get()));
  // The picture is freed once drawn into the offscreen world. The world itself lives until
  // QvRGBFromGWorld has copied it.
  picture.reset();
  return QvRGBFromGWorld(world.get());
}
