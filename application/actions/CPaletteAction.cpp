/*
 * Writes one palette entry change into the tables the edited frame uses. The constructor reads the
 * old colour from the frame's image table. RedoSelf writes the new colour and UndoSelf the old
 * one, both through Apply. Apply picks the frame's local table, or the global table together with
 * every frame that shares it, and tells the document which frames took the colour. MergeWith folds
 * a later edit of the same open run into this action.
 */
#include "application/actions/CPaletteAction.h"

#include <vector>

#include "application/document/CGIFDoc.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// Null when the frame has no record, or a record of another format.
QvGIFFrameInfo* FrameRecord(QvGIFFrame& frame) { return dynamic_cast<QvGIFFrameInfo*>(frame.GetFormatInfo()); }

bool HasLocalTable(QvGIFFrame& frame) {
  const QvGIFFrameInfo* record = FrameRecord(frame);
  return record != nullptr && record->mLocalCTFlag != 0;
}

// A table too short for the entry is left alone: a damaged or reduced table must not be written past
// its end.
bool WriteEntry(QvColorTable& table, u32 entry, const QvRGBColor& c) {
  if (entry >= table.GetTableSize()) return false;
  table.SetTableColor(entry, c);
  return true;
}

}  // namespace

CPaletteAction::CPaletteAction(CGIFDoc* doc, u32 frame, u32 entry, const QvRGBColor& colour, u32 run)
    : CQvKLAction(kActionStringsID, kItem, 0, doc), mEntry(entry), mFrame(frame), mNewColor(colour), mRun(run) {
  SetUpdateFlags(UpdateFlags{});
  QvIndexedImage* image = GetGIFFrame(mFrame)->GetImagePtr();
  QV_THROW_IF_NULL(image, kQvErrInternal);
  const QvColorTable* table = image->GetColorTablePtr();
  // Checked here so the old colour is read from inside the table. For example, entry 16 of a
  // 16-entry table raises 21.
  if (entry >= table->GetTableSize()) QV_THROW(kQvErrParam);
  mOldColor = table->GetTableColor(entry);
}

void CPaletteAction::ChangeColor(const QvRGBColor& colour) {
  mNewColor = colour;
  RedoSelf();
}

bool CPaletteAction::MergeWith(LAction& next) {
  auto* edit = dynamic_cast<CPaletteAction*>(&next);
  // For example, run 5 drags entry 3 from red through blue to green: this action ends up writing
  // green, and mOldColor stays red.
  if (edit == nullptr || mRun == 0 || !mOpen || !IsDone() || edit->mRun != mRun ||
      edit->GetDocument() != GetDocument() || edit->mFrame != mFrame || edit->mEntry != mEntry) {
    return false;
  }
  ChangeColor(edit->mNewColor);
  return true;
}

void CPaletteAction::RedoSelf() { Apply(mNewColor); }

void CPaletteAction::UndoSelf() {
  Apply(mOldColor);
  // The next slider movement starts a step of its own.
  Release();
}

void CPaletteAction::Finalize() {
  // Released first, so a finalised action takes in no more edits.
  Release();
  CQvKLAction::Finalize();
}

void CPaletteAction::Release() noexcept { mOpen = false; }

void CPaletteAction::Apply(const QvRGBColor& c) {
  QvAnimation* animation = GetAnimPtr();
  QvGIFFrame* edited = GetGIFFrame(mFrame);
  // The frames whose image tables took the colour.
  std::vector<u32> written;
  auto writeImage = [&](QvGIFFrame& frame, u32 index) {
    QvIndexedImage* image = frame.GetImagePtr();
    if (image != nullptr && WriteEntry(*image->GetColorTablePtr(), mEntry, c)) written.push_back(index);
  };

  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  // The local table wins, because a frame that has one ignores the global table; only its own
  // image is written.
  if (HasLocalTable(*edited)) {
    WriteEntry(FrameRecord(*edited)->mLocalCT, mEntry, c);
    writeImage(*edited, mFrame);
  } else if (global != nullptr && global->mGlobalCTFlag != 0) {
    // The global table is written but not listed in written, which holds frame indices only.
    WriteEntry(global->mGlobalCT, mEntry, c);
    // Frames with a table of their own do not use the global one.
    for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
      auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(i));
      if (frame == nullptr || HasLocalTable(*frame)) continue;
      writeImage(*frame, i);
    }
  }

  CGIFDoc* doc = GetDocument();
  // written tells the palette grid which frames' images now hold c; a frame whose table is too
  // short for the entry is left out.
  doc->NotifyPaletteEntryChanged(mEntry, c, written);
  KLFramesChange change;
  change.canvas = true;
  change.thumbnails = KLThumbnails::kAll;
  doc->NotifyFramesChanged(change);
}
