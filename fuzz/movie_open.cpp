// Movie files as found on disk: any bytes must give a movie or a Movie Toolbox error, never a
// crash, a hang, or a read of any file other than the one given.
#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "platform/movies/Movies.h"
#include "platform/toolbox/QDPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool entered = EnterMovies() == noErr;
  (void)entered;
  const auto path = fuzz::ScratchFolder() / "fuzz.movie";
  fuzz::WriteFile(path, data, size);
  IsMovieFileAtPath(path.c_str());
  FSSpec spec{};
  SInt16 ref = 0;
  if (FSSpecFromPath(path.c_str(), &spec) != noErr || OpenMovieFile(&spec, &ref, 1) != noErr) return 0;
  Movie movie = nullptr;
  const OSErr err = NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr);
  CloseMovieFile(ref);
  if (err != noErr) return 0;
  // Pictures at a small size: a file may announce a huge frame, and the decoder's own buffer is
  // already exercised at that size.
  Rect box;
  GetMovieBox(movie, &box);
  box.right = SInt16(box.left + std::min(box.right - box.left, 48));
  box.bottom = SInt16(box.top + std::min(box.bottom - box.top, 48));
  SetMovieBox(movie, &box);
  const TimeValue duration = GetMovieDuration(movie);
  const OSType visual = VisualMediaCharacteristic;
  TimeValue time = 0;
  for (int frames = 0; frames < 16; ++frames) {
    KillPicture(GetMoviePict(movie, time));
    TimeValue next = -1;
    TimeValue length = 0;
    GetMovieNextInterestingTime(movie, nextTimeMediaSample, 1, &visual, time, 0x00010000, &next, &length);
    if (next < 0) break;
    time = next;
  }
  KillPicture(GetMoviePict(movie, duration));
  KillPicture(GetMoviePict(movie, duration / 2));
  KillPicture(GetMoviePict(movie, 0));
  DisposeMovie(movie);
  return 0;
}
