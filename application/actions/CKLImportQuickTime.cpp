/*
 * Imports sampled movie frames as GIF frames. The constructor hands the movie to mMovie, and
 * mSamples gives the frame count, the delays and the RGB images. PrepareForInsert reads the delays
 * and releases the movie however the base preparation ends. FinishPrepare copies the delays into
 * the new frames' records. The quantizing handlers fetch, reduce and append each sample. The
 * adjust-global path first reduces each sample to a palette of its own, then sets mRemapping so
 * the fixed handler fetches each sample again and maps it onto the finished table.
 */
#include "application/actions/CKLImportQuickTime.h"

#include <algorithm>
#include <memory>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvExactColours.h"
#include "qvcode2/quant/QvQuant.h"

namespace {

// Clamps to a valid palette size: 0 becomes 1 and 300 becomes 256.
i16 Colours(u16 colours) { return i16(std::clamp<u16>(colours, 1, 256)); }

}  // namespace

CKLImportQuickTime::CKLImportQuickTime(Movie movie, QvQTSamplingType sampling, u32 count, short strId, short strIndex,
                                       CGIFDoc* doc) try
    : CKLInsertAction(strId, strIndex, doc), mSamples(mMovie, sampling, count) {
  // The movie is adopted last, so if an earlier initializer throws, the handler below still
  // disposes of the argument.
  mMovie.AdoptMovie(movie);
} catch (...) {
  // Nothing holds the movie yet: it goes here.
  if (movie) DisposeMovie(movie);
}

bool CKLImportQuickTime::PrepareForInsert() {
  struct GiveUpMovie {
    QvQuickTime& movie;
    // The destructor runs after the base preparation returns or throws, so the movie stays open
    // while samples are fetched and is freed either way.
    ~GiveUpMovie() { movie.DeleteMovie(); }
  } giveUp{mMovie};
  mDelays = mSamples.GetDelays();
  return CKLInsertAction::PrepareForInsert();
}

bool CKLImportQuickTime::FinishPrepare() {
  if (!CKLInsertAction::FinishPrepare()) return false;
  u32 i = 0;
  // The loop stops at the shorter of the list and the delays, so if there are too few delays the
  // later frames keep the delays they had.
  for (QvElement* e = InsertList().GetHead(); e != nullptr && i < mDelays.size(); e = e->Next(), ++i)
    GetGIFRecord(*static_cast<QvGIFFrame*>(e->GetItem())).mDelay = mDelays[i];
  return true;
}

u32 CKLImportQuickTime::GetNumberOfFrames() { return mSamples.GetNumberOfFrames(); }

QvRGBImage* CKLImportQuickTime::GetMovieImage(u32 index) { return mSamples.GetMovieImage(index); }

void CKLImportQuickTime::AppendSamples(const char* text, const std::function<QvImage*(QvRGBImage*)>& reduce) {
  const u32 count = GetNumberOfFrames();
  QvProgress::Start(ProgressTotal(count), text);
  for (u32 i = 0; i < count; ++i) {
    std::unique_ptr<QvRGBImage> picture(GetMovieImage(i));
    QV_THROW_IF_NULL(picture, kQvErrData);
    QvImage* reduced = reduce(picture.get());
    QV_THROW_IF_NULL(reduced, kQvErrMemory);
    // The full-colour sample is freed before the append, so only the reduced image remains.
    picture.reset();
    AppendToInsertList(reduced);
    Step(i + 1);
  }
}

void CKLImportQuickTime::HandleCustomLocalQuant(const KLPaletteOptions& options) {
  AppendSamples("Quantizing...", [&](QvRGBImage* picture) -> QvImage* {
    return QvKeepOrCustomQuant(picture, Colours(options.colours), options.dither, options.amount);
  });
}

void CKLImportQuickTime::HandleFixedLocalQuant(const KLPaletteOptions& options) {
  QvColorTable* table = options.table;
  QV_THROW_IF_NULL(table, kQvErrInternal);
  const u8 dither = options.dither;
  const short amount = options.amount;
  // No more entries than the table holds: colours 256 with a 64-entry table gives 64.
  const i16 count = i16(std::min<u32>(u32(Colours(options.colours)), table->GetTableSize()));
  // Outside remapping the samples are read for the first time and appended.
  if (!mRemapping) {
    AppendSamples("Quantizing...", [&](QvRGBImage* picture) -> QvImage* {
      return QvKeepOrFixedQuant(picture, table, count, dither, amount);
    });
    return;
  }
  // The pictures were reduced each to a palette of its own to learn their colours; each is
  // fetched again and mapped from full colour onto the finished table.
  QvProgress::Start(ProgressTotal(InsertList().GetCount()), "Quantizing...");
  u32 i = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr; e = e->Next(), ++i) {
    std::unique_ptr<QvRGBImage> picture(GetMovieImage(i));
    QV_THROW_IF_NULL(picture, kQvErrData);
    QvIndexedImage* mapped = QvKeepOrFixedQuant(picture.get(), table, count, dither, amount);
    QV_THROW_IF_NULL(mapped, kQvErrMemory);
    // ReplaceItem swaps the image with its own palette at this position for the remapped one; i
    // keeps list position and sample index in step.
    ReplaceItem(e, mapped);
    Step(i + 1);
  }
}

void CKLImportQuickTime::HandleAdjustGlobalQuant(const KLPaletteOptions& options) {
  AppendSamples("Creating palette...",
                [](QvRGBImage* picture) -> QvImage* { return QvKeepOrCustomQuant(picture, 256, 0, 0); });
  struct Remapping {
    bool& flag;
    explicit Remapping(bool& f) : flag(f) { flag = true; }
    ~Remapping() { flag = false; }
  } remapping(mRemapping);
  AdjustGlobalPalette(options.dither, options.amount, true, "Requantizing...",
                      [&](QvColorTable* table) { HandleFixedLocalQuant(OntoTable(options, table, 256)); });
}

bool CKLImportQuickTime::NeedChangeLogSize(u8& need, u32& width, u32& height) {
  QvUnsPoint32 size{};
  // The movie's visual size, not each frame's, decides whether the logical screen must grow.
  mMovie.GetVisualDimensions(size);
  width = size.h;
  height = size.v;
  QvAnimation* animation = GetAnimPtr();
  // need is 1 if either side exceeds the screen: a 320x200 movie in a 400x150 document needs a
  // change because 200 > 150.
  need = width > animation->GetGlobalWidth() || height > animation->GetGlobalHeight() ? 1 : 0;
  return true;
}
