#pragma once
// The Movie Toolbox: movie files read through FFmpeg (any container and codec the installed
// libraries decode, the file's first video stream being the movie).
//
// Times are 64-bit values at 600 units per second. Frame start times are rounded to that scale;
// two frames that round to the same time count as one, the earlier. The first frame starts at 0,
// a frame lasts until the next one starts, and the movie's duration is the end of its last frame,
// so the last frame's start plus its duration is the duration exactly. The frame shown at a time t
// (0 ≤ t ≤ duration) is the last frame whose start is at or before t.
//
// Every call sets the error that GetMoviesError answers (0 after success).

#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/QDPictures.h"

struct MovieRecord;
using Movie = MovieRecord*;
using TimeValue = SInt64;
using TimeScale = SInt32;

inline constexpr TimeScale kMovieTimeScale = 600;

enum : OSErr {
  badImageDescription = -2001,
  invalidMovie = -2010,
  movieToolboxUninitialized = -2020,
  noMovieFound = -2048,
  noCodecErr = -8961,
};

enum : SInt16 {
  newMovieActive = 1 << 0,
};

// interestingTimeFlags of GetMovieNextInterestingTime.
enum : SInt16 {
  nextTimeMediaSample = 1 << 0,
  nextTimeIgnoreActiveSegment = SInt16(1 << 15),
};

inline constexpr OSType VisualMediaCharacteristic = FourCC("eyes");

// Installs the 'MooV' probe in the File Manager and silences FFmpeg's own logging.
OSErr EnterMovies();
// Closes the movie files still open and removes the probe; movies stay usable until disposed of.
void ExitMovies();
OSErr GetMoviesError();

// Read permission only (fsRdPerm 1, or 0); -43 when the file is missing or not a regular file.
// The movie file reference is the layer's own, distinct from File Manager reference numbers.
OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
OSErr CloseMovieFile(SInt16 resRefNum);
// The file's first video stream as a new movie, independent of the movie file, which may be closed
// at once. noMovieFound when the file holds no video stream that can be decoded (or one larger than
// a box can describe); invalidMovie when it is not a movie file at all. resId, resName and
// dataRefWasChanged may be null; *resId becomes 1 and *dataRefWasChanged false.
OSErr NewMovieFromFile(Movie* movie, SInt16 resRefNum, SInt16* resId, StringPtr resName, SInt16 newMovieFlags,
                       Boolean* dataRefWasChanged);
// Null is ignored.
void DisposeMovie(Movie movie);

TimeScale GetMovieTimeScale(Movie movie);
TimeValue GetMovieDuration(Movie movie);
// The start of the first video frame after time (rate > 0 or 0) or before it (rate < 0), and that
// frame's duration. No such frame: -1 and 0, with no error. invalidTime for a time outside
// 0 … duration. Media types other than the visual characteristic find nothing.
void GetMovieNextInterestingTime(Movie movie, SInt16 interestingTimeFlags, SInt16 numMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration);

// The box starts at 0, 0 with the video's display size; a new box changes the size at which frames
// are drawn and keeps its top-left corner as given.
void GetMovieBox(Movie movie, Rect* box);
void SetMovieBox(Movie movie, const Rect* box);

// A new picture of the frame shown at time, at the box's size (one 32-bit copy, or several side by
// side for a box wider than one copy can hold). invalidTime outside 0 … duration; memFullErr when
// the picture cannot be had.
PicHandle GetMoviePict(Movie movie, TimeValue time);

// Where UpdateMovie draws: a port (window or offscreen) and device; the port current when the movie
// was made until set.
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device);
// The movie's current time, clamped to 0 … duration.
void SetMovieTimeValue(Movie movie, TimeValue time);
TimeValue GetMovieTime(Movie movie);
// Draws the frame at the current time into the movie's port, in its box.
OSErr UpdateMovie(Movie movie);
// Draws when the time changed since the last drawing. The movie is never played, so there is
// nothing else to do.
void MoviesTask(Movie movie, SInt32 maxMilliSecToUse);

// Whether the file at path holds a video stream that can be decoded: the probe behind the File
// Manager's 'MooV' type.
bool IsMovieFileAtPath(const char* path);
