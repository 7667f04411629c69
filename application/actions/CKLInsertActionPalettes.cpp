// The palette step of the insertion: the options, and the reduction of the new images to a palette
// per frame or to one global palette shared with the document's frames.

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "application/actions/CKLInsertAction.h"
#include "application/actions/CKLPaletteModify.h"
#include "application/app/KLPreferences.h"
#include "application/app/KLSavedPalettes.h"
#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvKLQuantOpDialog.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvRGBImage.h"
#include "qvcode2/progress/QvProgress.h"
#include "qvcode2/quant/QvExactColours.h"
#include "qvcode2/quant/QvQuant.h"

namespace {

i32 RawPref(const char (&key)[5], i32 fallback) {
  return KLPreferences::GetPrefLong(FourCC(key), INT32_MIN, INT32_MAX, fallback);
}

// Counts the quantiser refuses (0, or beyond a palette) are brought into 1..256.
u16 ClampColours(i32 colours) { return u16(std::clamp<i32>(colours, 1, 256)); }

bool IsUsable(const QvColorTable* table) { return table != nullptr && table->GetTableSize() > 0; }

// An indexed image on a table larger than asked: its own colours when it shows no more than the
// count (kept exactly), else count entries of its table chosen by the quantiser.
QvIndexedImage* CompactIndexed(QvIndexedImage* image, u16 colours) {
  QvExactColours shown(colours);
  if (shown.Add(*image)) {
    const std::unique_ptr<QvColorTable> table = shown.MakeTable();
    if (table) return QvQuant::FixedQuant(image, table.get());
  }
  return QvQuant::FixedQuant(image, image->GetColorTablePtr(), colours, 1);
}

// 'bitd' 1 to 8 gives 2 to the power of it; 0 takes the count in 'clrs'. Anything the preferences
// cannot mean (an unknown depth, a count outside 1..256) takes the whole palette.
u16 ColoursFromPreferences(i32 depth, i32 count) {
  if (depth >= 1 && depth <= 8) return u16(1u << depth);
  if (depth == 0 && count >= 1 && count <= 256) return u16(count);
  return 256;
}

}  // namespace

void CKLInsertAction::ReplaceFrameImage(QvGIFFrame& frame, QvIndexedImage* made) {
  std::unique_ptr<QvIndexedImage> image(made);
  QV_THROW_IF_NULL(image, kQvErrMemory);
  QvIndexedImage* old = frame.GetImagePtr();
  image->CopyFormatInfo(old);
  QvIndexedImage* previous = frame.SwapImagePtr(image.get());
  image.release();
  delete previous;
}

bool CKLInsertAction::HandlePalettes() {
  u8 need = 0;
  if (!NeedToModifyPalettes(need)) return false;
  if (need == 0) return true;
  KLPaletteOptions options;
  options.which = mWhichColorTable;
  const bool accepted = GetPaletteOptions(options);
  std::unique_ptr<QvColorTable> fixed(options.table);
  if (!accepted) return false;
  mWhichColorTable = options.which;
  // Forcing needs a palette to force onto; without one the frames get a new common palette.
  if (options.which == kKLGlobalColorTable && options.method == kKLForceGlobal &&
      !CKLPaletteModify::HasGlobalPalette(*GetAnimPtr())) {
    options.method = kKLAdjustGlobal;
  }
  if (options.which == kKLGlobalColorTable && options.method == kKLAdjustGlobal) SaveGlobalFrames();
  ModifyPalettes(options);
  return true;
}

bool CKLInsertAction::NeedToModifyPalettes(u8& need) {
  need = 1;
  return true;
}

bool CKLInsertAction::GetPaletteOptions(KLPaletteOptions& options) {
  return PaletteOptionsFromPreferences(true, options);
}

void CKLInsertAction::PaletteChoiceFromPreferences(KLPaletteOptions& options) {
  options.which = RawPref("pal1", 0) == 0 ? kKLGlobalColorTable : kKLLocalColorTables;
  options.method =
      RawPref("pal4", 0) != 0 && CKLPaletteModify::HasGlobalPalette(*GetAnimPtr()) ? kKLForceGlobal : kKLAdjustGlobal;
}

bool CKLInsertAction::PaletteOptionsFromPreferences(bool mayAsk, KLPaletteOptions& options) {
  const bool hasGlobal = CKLPaletteModify::HasGlobalPalette(*GetAnimPtr());
  options.colours = ColoursFromPreferences(RawPref("bitd", 8), RawPref("clrs", 256));
  options.dither = u8(RawPref("dthr", 1) & 0xFF);
  options.amount = short(i16(RawPref("dtra", 0) & 0xFFFF));
  PaletteChoiceFromPreferences(options);
  options.requantiseIndexed = 1;
  options.origin = RawPref("pal2", 0) == 0 ? kKLCustomColorTable : kKLFixedColorTable;
  options.table = nullptr;
  const u16 item = u16(RawPref("pal3", 3) & 0xFFFF);

  if (mayAsk && RawPref("sqdi", 1) != 0) {
    return QvKLQuantOpDialog(hasGlobal ? kKLForceEnabled : kKLForceDisabled, options, item);
  }
  u32 count = 0;
  std::unique_ptr<QvResDesc[]> list(KLGetPalettes(count));
  const bool listed = item >= 1 && item <= count;
  if (listed) options.table = KLGetPaletteByPName(list[item - 1].name);
  // Only palettes per frame use the saved palette. The user asked for that one: a palette made
  // from each image instead would be a silent change of their choice.
  if (options.which == kKLLocalColorTables && options.origin == kKLFixedColorTable && !IsUsable(options.table)) {
    delete options.table;
    options.table = nullptr;
    const std::string named = listed ? "“" + std::string(reinterpret_cast<const char*>(list[item - 1].name + 1),
                                                         list[item - 1].name[0]) + "”"
                                     : "number " + std::to_string(item);
    QvAlertString(("The saved palette " + named + " chosen in the preferences no longer exists.").c_str());
    return false;
  }
  return true;
}

void CKLInsertAction::ModifyPalettes(const KLPaletteOptions& options) {
  KLPaletteOptions clamped = options;
  clamped.colours = ClampColours(options.colours);
  if (clamped.which == kKLGlobalColorTable) {
    HandleGlobalQuant(clamped);
  } else {
    HandleLocalQuant(clamped);
  }
}

void CKLInsertAction::HandleLocalQuant(const KLPaletteOptions& options) {
  // A saved palette that is missing or empty leaves nothing to remap onto.
  if (options.origin == kKLFixedColorTable && IsUsable(options.table)) {
    HandleFixedLocalQuant(options);
  } else {
    HandleCustomLocalQuant(options);
  }
}

void CKLInsertAction::HandleCustomLocalQuant(const KLPaletteOptions& options) {
  const u16 colours = ClampColours(options.colours);
  const u8 dither = options.dither;
  const short amount = options.amount;
  const u8 requantiseIndexed = options.requantiseIndexed;
  QvProgress::Start(ProgressTotal(InsertList().GetCount()), "Quantizing...");
  u32 step = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    // Colours that fit the count are kept exactly; only those that do not are reduced.
    if (typeid(*image) == typeid(QvRGBImage)) {
      ReplaceItem(e, QvKeepOrCustomQuant(static_cast<QvRGBImage*>(image), i16(colours), dither, amount));
    } else if (typeid(*image) == typeid(QvIndexedImage)) {
      auto* indexed = static_cast<QvIndexedImage*>(image);
      if (requantiseIndexed != 0 && indexed->GetColorTablePtr()->GetTableSize() > colours) {
        ReplaceItem(e, CompactIndexed(indexed, colours));
      }
    } else if (typeid(*image) == typeid(QvGIFFrame)) {
      auto& frame = static_cast<QvGIFFrame&>(*image);
      if (requantiseIndexed != 0 && frame.GetImagePtr()->GetColorTablePtr()->GetTableSize() > colours) {
        ReplaceFrameImage(frame, CompactIndexed(frame.GetImagePtr(), colours));
      }
    }
    Step(++step);
  }
}

void CKLInsertAction::HandleFixedLocalQuant(const KLPaletteOptions& options) {
  QvColorTable* table = options.table;
  if (!IsUsable(table)) QV_THROW(kQvErrInternal);
  const u8 dither = options.dither;
  const short amount = options.amount;
  const u8 requantiseIndexed = options.requantiseIndexed;
  // The table's own entry count bounds the colours, whatever a record says it holds.
  const u16 count = u16(std::min<u32>(ClampColours(options.colours), table->GetTableSize()));
  QvProgress::Start(ProgressTotal(InsertList().GetCount()), "Quantizing...");
  u32 step = 0;
  for (QvElement* e = InsertList().GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    if (typeid(*image) == typeid(QvRGBImage)) {
      // A picture whose colours are all in the table, and few enough, maps onto it exactly.
      ReplaceItem(e, QvKeepOrFixedQuant(static_cast<QvRGBImage*>(image), table, i16(count), dither, amount));
    } else if (requantiseIndexed != 0 && typeid(*image) == typeid(QvIndexedImage)) {
      ReplaceItem(e, QvQuant::FixedQuant(static_cast<QvIndexedImage*>(image), table, count, 0));
    } else if (requantiseIndexed != 0 && typeid(*image) == typeid(QvGIFFrame)) {
      auto& frame = static_cast<QvGIFFrame&>(*image);
      ReplaceFrameImage(frame, QvQuant::FixedQuant(frame.GetImagePtr(), table, count, 0));
    }
    Step(++step);
  }
}

KLPaletteOptions CKLInsertAction::OntoTable(const KLPaletteOptions& options, QvColorTable* table, u16 colours) {
  KLPaletteOptions onto = options;
  onto.colours = colours;
  onto.requantiseIndexed = 1;
  onto.table = table;
  return onto;
}

void CKLInsertAction::HandleGlobalQuant(const KLPaletteOptions& options) {
  if (options.method == kKLForceGlobal) {
    HandleForceGlobalQuant(options);
  } else {
    HandleAdjustGlobalQuant(options);
  }
}

void CKLInsertAction::HandleAdjustGlobalQuant(const KLPaletteOptions& options) {
  AdjustGlobalPalette(options.dither, options.amount, true, "Requantizing ...", [&](QvColorTable* table) {
    HandleFixedLocalQuant(OntoTable(options, table, 256));
  });
}

void CKLInsertAction::AdjustGlobalPalette(u8 dither, short amount, bool everyNewItem, const char* requantizing,
                                          const std::function<void(QvColorTable*)>& reduceNewItems) {
  QvAnimation& animation = *GetAnimPtr();
  QvGIFGlobalInfo& global = CKLPaletteModify::GlobalRecord(animation);
  QvQuant quant(kQvQuantSuper, 256, dither, amount);
  // The colours of everything on the table, while they fit it: they are the table then, exactly.
  QvExactColours exact(256);
  auto add = [&](QvImage* image) {
    quant.AddImageToTree(image);
    exact.Add(*image);
  };
  const u32 existing = animation.GetCount();
  QvProgress::Start(ProgressTotal(existing + InsertList().GetCount()), "Creating palette...");
  u32 step = 0;
  for (u32 i = 0; i < existing; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    if (GetGIFRecord(*frame).mLocalCTFlag == 0) add(frame->GetImagePtr());
    Step(++step);
  }
  for (QvElement* e = InsertList().GetHead(); e != nullptr; e = e->Next()) {
    auto* image = static_cast<QvImage*>(e->GetItem());
    if (auto* frame = dynamic_cast<QvGIFFrame*>(image)) {
      if (everyNewItem || GetGIFRecord(*frame).mLocalCTFlag == 0) add(frame->GetImagePtr());
    } else {
      add(image);
    }
    Step(++step);
  }
  if (existing > 0) QvProgress::Restart(ProgressTotal(existing), requantizing);
  std::unique_ptr<QvColorTable> table(quant.GetTableFromTree());
  QV_THROW_IF_NULL(table, kQvErrMemory);
  if (std::unique_ptr<QvColorTable> kept = exact.MakeTable()) table = std::move(kept);
  for (u32 i = 0; i < existing; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    if (GetGIFRecord(*frame).mLocalCTFlag == 0) {
      ReplaceFrameImage(*frame, QvQuant::FixedQuant(frame->GetImagePtr(), table.get(), 256, 0));
    }
    Step(i + 1);
  }
  reduceNewItems(table.get());
  global.mGlobalCT = *table;
  global.mGlobalCTSizeRead = u16(table->GetTableSize());
  global.mGlobalCTFlag = 1;
}

void CKLInsertAction::HandleForceGlobalQuant(const KLPaletteOptions& options) {
  QvAnimation& animation = *GetAnimPtr();
  if (!CKLPaletteModify::HasGlobalPalette(animation)) QV_THROW(kQvErrInternal);
  // HandleFixedLocalQuant bounds the count by the table's real entries; the recorded size may be
  // stale or 0.
  HandleFixedLocalQuant(OntoTable(options, &CKLPaletteModify::GlobalRecord(animation).mGlobalCT, options.colours));
}

// ---- saving the frames an adjustment changes

void CKLInsertAction::SaveGlobalFrames() {
  QvAnimation& animation = *GetAnimPtr();
  SaveGlobalInfo();
  for (u32 i = 0, n = animation.GetCount(); i < n; ++i) {
    QvGIFFrame* frame = GetGIFFrame(i);
    if (GetGIFRecord(*frame).mLocalCTFlag != 0) continue;
    std::unique_ptr<QvImage> copy(frame->Duplicate());
    QV_THROW_IF_NULL(copy, kQvErrMemory);
    try {
      mSavedGlobalFrames.push_back({std::move(copy), i});
    } catch (const std::bad_alloc&) {
      QV_THROW(kQvErrMemory);
    }
  }
  mGlobalFramesSaved = 1;
  CKLPaletteModify::GlobalRecord(animation).mGlobalCTFlag = 1;
}

void CKLInsertAction::RestoreGlobalFrames() {
  RestoreGlobalInfo();
  QvAnimation& animation = *GetAnimPtr();
  for (SavedGlobalFrame& saved : mSavedGlobalFrames) {
    SwapOwned(saved.copy, [&](QvImage* frame) { return animation.Swap(saved.index, frame); });
  }
}
