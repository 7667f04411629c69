#pragma once
// One movie and the questions frame import asks of it: its visual frames and their times, its
// picture size and duration, and its picture at a time as an RGB image.
//
// Times are in the movie's time scale and 64 bits wide throughout, so long movies neither wrap nor
// turn negative; a duration in seconds is 16.16 fixed point, saturated at its largest value.

#include "platform/movies/Movies.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvFileLocation;
class QvRGBImage;

class QvQuickTime {
 public:
  // What FindNextVisualFrame answers when no visual frame follows.
  static constexpr u64 kNoVisualFrame = ~u64(0);
  // What GetVisualFrameCount answers when the frames cannot be counted.
  static constexpr u32 kUncountedFrames = 0xFFFFFFFF;

  QvQuickTime() = default;
  explicit QvQuickTime(Movie movie) { AdoptMovie(movie); }
  ~QvQuickTime();
  QvQuickTime(const QvQuickTime&) = delete;
  QvQuickTime& operator=(const QvQuickTime&) = delete;

  // A movie already held is not disposed of: use it on a holder that holds none.
  void AdoptMovie(Movie movie) { mMovie = movie; }
  Movie GetMovie() const { return mMovie; }
  // The caller owns the movie; the holder holds none.
  Movie OrphanMovie();
  void DeleteMovie();

  // Opens the file read-only and holds its movie; 7 when the file cannot be opened or holds no
  // movie (no video that can be decoded). The movie file is closed whatever the outcome.
  void MovieFromFile(const QvFileLocation& location);

  static bool IsInstalled();
  // 2 when the Movie Toolbox cannot be entered.
  static void EnterQuickTime();
  static void ExitQuickTime();

  // 1 for the first frame plus one for each later visual frame; kUncountedFrames when a search
  // reports an invalid time, 28 for any other failure.
  u32 GetVisualFrameCount();
  u64 FindFirstVisualFrame() { return 0; }
  // The start of the next visual frame after time, kNoVisualFrame when there is none; 28 on error.
  u64 FindNextVisualFrame(u64 time);
  void GetVisualDimensions(QvUnsPoint32& size);
  // Keeps the box's top-left corner.
  void SetVisualDimensions(const QvUnsPoint32& size);
  void GetVisualOrigin(QvIntPoint32& origin);
  // Moves the box so that its top-left corner lands on origin, keeping its size.
  void SetVisualOrigin(const QvIntPoint32& origin);
  u64 GetMovieDurationInTimeUnits();
  u32 GetTimeUnitsPerSecond();
  // Duration / time scale in 16.16, computed in 64 bits and saturated at 0x7FFFFFFF.
  Fixed GetMovieDurationInSeconds();
  // The caller owns the image; 28 when the movie gives no picture at that time.
  QvRGBImage* GetVisualFrameAsRGBImage(u64 time);
  // No movie is chosen here: the choosers do that.
  static u32 ChooseMovieFile() { return 0; }

 private:
  Movie Held() const;
  Rect Box();

  Movie mMovie = nullptr;
};
