#pragma once
// Inserts pictures sampled from a movie (KLMovieSamples). A picture is fetched only when the palette
// step needs it and is reduced to a palette at once, so a long movie never sits in memory in full
// colour: local palettes fetch each picture once; the adjusted global palette fetches each twice,
// once to learn its colours and once to map it onto the finished palette. The movie is given up
// once the frames are ready. Each frame is shown for its sample's time (KLMovieSamples::GetDelays),
// so the frames play as long as the movie.

#include <functional>
#include <vector>

#include "application/actions/CKLInsertAction.h"
#include "application/actions/KLMovieSamples.h"
#include "platform/movies/Movies.h"
#include "qvcode2/quicktime/QvQuickTime.h"

class QvRGBImage;

class CKLImportQuickTime : public CKLInsertAction {
 public:
  // The undo text of the movie import.
  static constexpr short kItem = 45;

  // The action owns the movie from here on, also when construction fails. A count of 0 raises 21.
  CKLImportQuickTime(Movie movie, QvQTSamplingType sampling, u32 count, short strId, short strIndex, CGIFDoc* doc);

 protected:
  // The pictures come in the palette step: nothing is read here.
  bool GetFramesToInsert() override { return true; }
  bool PrepareForInsert() override;
  // The frames take their samples' delays.
  bool FinishPrepare() override;
  void HandleCustomLocalQuant(const KLPaletteOptions& options) override;
  void HandleFixedLocalQuant(const KLPaletteOptions& options) override;
  void HandleAdjustGlobalQuant(const KLPaletteOptions& options) override;
  // The movie's box, after any scaling.
  bool NeedChangeLogSize(u8& need, u32& width, u32& height) override;

  virtual u32 GetNumberOfFrames();
  virtual QvRGBImage* GetMovieImage(u32 index);

 private:
  // Fetches every sample in turn and appends what `reduce` makes of it.
  void AppendSamples(const char* text, const std::function<QvImage*(QvRGBImage*)>& reduce);

  QvQuickTime mMovie;
  KLMovieSamples mSamples;
  // Set while the adjusted global palette maps the pictures already in the list onto its table.
  bool mRemapping = false;
  // The samples' delays, learnt while the movie is held.
  std::vector<u16> mDelays;
};
