/*
 * Runs the three reduction modes over single images and over lists. The static CustomQuant and
 * FixedQuant build their own octree or usage list and hand the image to a QvQuantRemap. The
 * instance forms choose between RGB and indexed input and use the stored count, dithering and
 * fixed table. SuperQuant fills the instance's octree, turns it into the fixed table and then runs
 * the fixed path. EachImage gathers the per-image results into a list that is destroyed on
 * failure.
 */
#include "qvcode2/quant/QvQuant.h"

#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/base/QvList.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/quant/QvQuantRemap.h"
#include "qvcode2/quant/QvQuantSelector.h"

namespace {

void CheckCount(i32 count) {
  if (count < 1 || count > QvQuantOctree::kMaxColors) QV_THROW(kQvErrParam);
}

// A new list that deletes its images and itself unless released.
struct ResultList {
  std::unique_ptr<QvList> list;
  ResultList() : list(new (std::nothrow) QvList) { QV_THROW_IF_NULL(list, kQvErrMemory); }
  ~ResultList() {
    if (list) QvImage::DeleteImageList(list.get(), 1);
  }
};

}  // namespace

QvQuant::QvQuant() = default;

QvQuant::QvQuant(QvQuantMode mode, u16 count, u8 dither, i16 magnitude) { Init(mode, count, dither, magnitude, nullptr); }

QvQuant::QvQuant(QvQuantMode mode, u16 count, u8 dither, i16 magnitude, QvColorTable& table) {
  Init(mode, count, dither, magnitude, &table);
}

QvQuant::~QvQuant() = default;

void QvQuant::Init(QvQuantMode mode, u16 count, u8 dither, i16 magnitude, QvColorTable* table) {
  mMode = mode;
  mCount = count;
  mDither = dither;
  mMagnitude = magnitude;
  // In any other mode, or with no table, mFixed keeps whatever it held before.
  if (mode == kQvQuantFixed && table) mFixed = *table;
}

QvColorTable* QvQuant::GetTableFromTree() {
  QvColorTable* table = mOctree.GetCustomTable(256);
  try {
    // Taking the table leaves the octree unusable until Reset; if Reset throws, the table is
    // deleted here, as the caller never receives it.
    mOctree.Reset();
  } catch (...) {
    delete table;
    throw;
  }
  return table;
}

QvIndexedImage* QvQuant::CustomQuant(QvRGBImage* image, i16 count, u8 dither, i16 magnitude) {
  CheckCount(count);
  QV_THROW_IF_NULL(image, kQvErrInternal);
  // A local octree, so the instance's octree and fixed table are not touched.
  QvQuantOctree octree;
  octree.AddImage(image);
  std::unique_ptr<QvColorTable> palette(octree.GetCustomTable(u16(count)));
  QvQuantRemap remap;
  remap.SetTargetTable(palette.get());
  remap.SetDitherFlag(dither);
  remap.SetDitherMagnitude(magnitude);
  remap.SetInputImage(image);
  return remap.CreateOutputImage(nullptr);
}

QvIndexedImage* QvQuant::FixedQuant(QvRGBImage* image, QvColorTable* table, i16 count, u8 dither, i16 magnitude) {
  CheckCount(count);
  if (!image || !table) QV_THROW(kQvErrInternal);
  QvQuantSelector selector;
  const u8* usage = selector.CreateUsageList(image, table, u16(count));
  QvQuantRemap remap;
  remap.SetTargetTable(table);
  remap.SetDitherFlag(dither);
  remap.SetDitherMagnitude(magnitude);
  remap.SetInputImage(image);
  remap.SetPermissionList(usage, u16(table->GetTableSize()));
  return remap.CreateOutputImage(nullptr);
}

QvIndexedImage* QvQuant::FixedQuant(QvIndexedImage* image, QvColorTable* table, u16 count, u8 compact) {
  CheckCount(count);
  if (!image || !table) QV_THROW(kQvErrInternal);
  QvQuantSelector selector;
  const u8* usage = selector.CreateUsageList(image, table, count);
  // Example with compaction: a 16-entry table, count 4 and selected entries 2, 5, 9 and 12 give a
  // palette of those four colours as entries 0 to 3, remapped with every entry allowed.
  if (!compact || count >= table->GetTableSize()) return QvQuantRemap::RemapIndexed(image, table, usage);
  QvColorTable selected(count);
  u32 k = 0;
  for (u32 i = 0; i < table->GetTableSize() && i < kQvIndexCount; ++i)
    if (usage[i]) selected.SetTableColor(k++, table->GetTableColor(i));
  selected.SetTableSize(k);
  return QvQuantRemap::RemapIndexed(image, &selected, nullptr);
}

QvIndexedImage* QvQuant::FixedQuant(QvIndexedImage* image, QvColorTable* table) {
  return QvQuantRemap::RemapIndexed(image, table, nullptr);
}

QvIndexedImage* QvQuant::FixedQuant(QvImage* image) {
  // Any mCount outside 1 to 256 is refused by CheckCount, including values that the i16 cast turns
  // negative.
  if (auto* rgb = dynamic_cast<QvRGBImage*>(image)) return FixedQuant(rgb, &mFixed, i16(mCount), mDither, mMagnitude);
  if (auto* indexed = dynamic_cast<QvIndexedImage*>(image)) return FixedQuant(indexed, &mFixed, mCount, 0);
  return nullptr;
}

QvIndexedImage* QvQuant::CustomQuant(QvImage* image) {
  if (auto* rgb = dynamic_cast<QvRGBImage*>(image)) return CustomQuant(rgb, i16(mCount), mDither, mMagnitude);
  if (dynamic_cast<QvIndexedImage*>(image)) QV_THROW(kQvErrNotSupported);
  QV_THROW(kQvErrParam);
}

template <class Reduce>
QvList* QvQuant::EachImage(QvList* images, Reduce reduce) {
  QV_THROW_IF_NULL(images, kQvErrInternal);
  ResultList results;
  for (QvElement* e = images->GetHead(); e; e = e->Next()) {
    // The result is held until the list owns it, so a failing Append frees it while ResultList
    // frees the earlier ones; null results are appended as well.
    std::unique_ptr<QvIndexedImage> result(reduce(static_cast<QvImage*>(e->GetItem())));
    results.list->Append(result.get());
    result.release();
  }
  // Once released, the list is no longer destroyed with ResultList.
  return results.list.release();
}

QvList* QvQuant::FixedQuant(QvList* images) {
  return EachImage(images, [this](QvImage* image) { return FixedQuant(image); });
}

QvList* QvQuant::CustomQuant(QvList* images) {
  return EachImage(images, [this](QvImage* image) { return CustomQuant(image); });
}

QvList* QvQuant::SuperQuant(QvList* images) {
  QV_THROW_IF_NULL(images, kQvErrInternal);
  try {
    // Colours added earlier through AddImageToTree are already in the octree and join this
    // palette.
    for (QvElement* e = images->GetHead(); e; e = e->Next()) mOctree.AddImage(static_cast<QvImage*>(e->GetItem()));
    std::unique_ptr<QvColorTable> palette(GetTableFromTree());
    QV_THROW_IF_NULL(palette, kQvErrInternal);
    mFixed = *palette;
    // mFixed keeps this palette after the call, for later fixed runs.
    return FixedQuant(images);
  } catch (...) {
    // What was poured in must not reach the next palette, nor this one's palette the next run.
    mFixed.Reset();
    mOctree.Reset();
    throw;
  }
}

QvList* QvQuant::Quant(QvList* images) {
  switch (mMode) {
    case kQvQuantCustom:
      return CustomQuant(images);
    case kQvQuantFixed:
      return FixedQuant(images);
    case kQvQuantSuper:
      return SuperQuant(images);
  }
  QV_THROW(kQvErrUnhandled);
}
