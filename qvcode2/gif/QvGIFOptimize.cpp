#include "qvcode2/gif/QvGIFOptimize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFileLocation.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFDataCounter.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/gif/QvGIFTransparentChoice.h"
#include "qvcode2/image/QvBitmapImage.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvMaskRow.h"
#include "qvcode2/quant/QvPostDither.h"
#include "qvcode2/quant/QvQuant.h"
#include "qvcode2/quant/QvQuantOctree.h"
#include "qvcode2/quant/QvQuantRemap.h"

namespace {

QvGIFFrame* FrameAt(QvAnimation* animation, u32 index) {
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  return frame;
}

QvGIFFrameInfo* RecordOf(QvGIFFrame* frame) {
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  return record;
}

QvGIFGlobalInfo* GlobalOf(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, kQvErrInternal);
  return global;
}

QvIndexedImage* ImageOf(QvGIFFrame* frame) {
  QvIndexedImage* image = frame->GetImagePtr();
  QV_THROW_IF_NULL(image, kQvErrInternal);
  return image;
}

// A colour as one number, for comparing and hashing.
u32 Packed(QvRGBColor c) { return u32(c.red) << 16 | u32(c.green) << 8 | c.blue; }

// Disposal 2 clears the frame's whole rectangle and disposal 3 restores what lay under it; both are
// kept so the export plays as the document does.
bool KeepsDisposal(QvGIFDisposal disposal) {
  return disposal == kGIFDisposalBackground || disposal == kGIFDisposalPrevious;
}

// Every frame's image shows the global table, so that indices mean the same colour in every frame and
// in the file written with that table alone.
void GiveFramesTable(QvAnimation* animation, const QvColorTable& table) {
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) *ImageOf(FrameAt(animation, i))->GetColorTablePtr() = table;
}

// The box of the pixels the mask shows (left, top, right, bottom); empty when it shows none.
QvUnsRect32 OpaqueBox(QvBitmapImage* mask) {
  const u32 w = mask->GetWidth(), h = mask->GetHeight();
  u32 left = w, top = h, right = 0, bottom = 0;
  QvImageLock lock(*mask);
  const u8* bits = lock.Pixels();
  const u32 rowBytes = mask->GetRowBytes();
  const u8 black = mask->GetBitmapBlackValue();
  for (u32 y = 0; y < h; ++y) {
    u32 first = 0, last = 0;
    if (!QvMaskRow::ShownSpan(bits + u64(y) * rowBytes, w, black, first, last)) continue;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (right <= left || bottom <= top) return QvUnsRect32{0, 0, 0, 0};
  return QvUnsRect32{left, top, bottom, right};
}

// The post-dither exchanges neighbours in pairs (x, x + 1), x odd, and knows nothing of the mask: a pair
// with a transparent pixel would bring a hidden index into view and hide a shown one. Such pairs are
// put back as they were.
void KeepHiddenPixelsHidden(const QvIndexedImage* original, QvIndexedImage* dithered, QvBitmapImage* mask) {
  QV_THROW_IF_NULL(mask, kQvErrInternal);
  const u32 w = original->GetWidth(), h = original->GetHeight();
  if (mask->GetWidth() != w || mask->GetHeight() != h) QV_THROW(kQvErrParam);
  QvImageLock originalLock(*original);
  QvImageLock ditheredLock(*dithered);
  QvImageLock maskLock(*mask);
  const u8* bits = maskLock.Pixels();
  const u32 maskRowBytes = mask->GetRowBytes();
  const u8 black = mask->GetBitmapBlackValue();
  for (u32 y = 0; y < h; ++y) {
    const u8* from = originalLock.Pixels() + u64(y) * original->GetRowBytes();
    u8* to = ditheredLock.Pixels() + u64(y) * dithered->GetRowBytes();
    for (u32 x = 1; x + 1 < w; x += 2) {
      if (from[x] == to[x] && from[x + 1] == to[x + 1]) continue;
      if (QvBitmapImage::GetPixel(bits, maskRowBytes, x, y) == black ||
          QvBitmapImage::GetPixel(bits, maskRowBytes, x + 1, y) == black) {
        to[x] = from[x];
        to[x + 1] = from[x + 1];
      }
    }
  }
}

// The first pixel, in the order they are coded, where two images of one size differ: its row and
// column; false when they are the same.
bool FirstDifference(const QvIndexedImage* a, const QvIndexedImage* b, u32& row, u32& column) {
  const u32 w = a->GetWidth(), h = a->GetHeight();
  if (b->GetWidth() != w || b->GetHeight() != h) QV_THROW(kQvErrParam);
  QvImageLock lockA(*a);
  QvImageLock lockB(*b);
  for (u32 y = 0; y < h; ++y) {
    const u8* rowA = lockA.Pixels() + u64(y) * a->GetRowBytes();
    const u8* rowB = lockB.Pixels() + u64(y) * b->GetRowBytes();
    if (std::memcmp(rowA, rowB, w) == 0) continue;
    row = y;
    column = u32(std::mismatch(rowA, rowA + w, rowB).first - rowA);
    return true;
  }
  return false;
}

// How WriteGIFImage fits a frame without transparency into the file's one table: an entry no pixel
// uses takes the background colour; with none free, a table of 64, 128 or 256 entries gives up its
// least missed entry (merge); any other table grows by one.
struct OneFrameTable {
  u32 size = 0;  // entries of the table written
  u8 index = 0;  // the background entry
  bool merge = false;
};

OneFrameTable PlanOneFrameTable(const QvColorTable& table, const u32* hist) {
  const u32 n = table.GetTableSize();
  if (n == 0 || n > kQvIndexCount) QV_THROW(kQvErrParam);
  OneFrameTable plan;
  plan.size = n;
  u8 found = 0;
  const u32 unused = QvIndexedImage::FindHistogramFirstUnused(hist, n, found);
  if (found) {
    plan.index = u8(unused);
  } else if (n == 256 || n == 128 || n == 64) {
    plan.merge = true;
  } else {
    plan.size = n + 1;
    plan.index = u8(n);
  }
  return plan;
}

// The image data lengths of two images of one size that differ from (row, column) on, each coded as
// the writer codes a plain frame with bits bits. What comes before the difference is counted once.
void CountPair(const QvIndexedImage* a, const QvIndexedImage* b, u32 row, u32 column, u8 bits, u64& lengthA,
               u64& lengthB) {
  const u32 w = a->GetWidth(), h = a->GetHeight();
  QvImageLock lockA(*a);
  QvImageLock lockB(*b);
  const u8* pixelsA = lockA.Pixels();
  const u8* pixelsB = lockB.Pixels();
  const u32 rowBytesA = a->GetRowBytes(), rowBytesB = b->GetRowBytes();
  // The coder carries its strings across row ends, so rows may be handed to it in pieces.
  QvGIFDataCounter counterA(bits, u64(w) * h);
  counterA.Add(pixelsA, w, row, rowBytesA);
  counterA.Add(pixelsA + u64(row) * rowBytesA, column, 1, rowBytesA);
  QvGIFDataCounter counterB(counterA);
  auto rest = [&](QvGIFDataCounter& counter, const u8* pixels, u32 rowBytes) {
    counter.Add(pixels + u64(row) * rowBytes + column, w - column, 1, rowBytes);
    counter.Add(pixels + u64(row + 1) * rowBytes, w, h - row - 1, rowBytes);
    return counter.GetBytes();
  };
  lengthA = rest(counterA, pixelsA, rowBytesA);
  lengthB = rest(counterB, pixelsB, rowBytesB);
}

// A frame's record, image and mask, its size, and the width and height of its part on a screen of
// screenW x screenH (0 when none of it lies there). 27 without a mask; 18 when the mask's size is not
// the image's.
struct FrameOnScreen {
  QvGIFFrameInfo* record;
  QvIndexedImage* image;
  QvBitmapImage* mask;
  u32 w, h, cw, ch;
};

FrameOnScreen OnScreen(QvGIFFrame* frame, u32 screenW, u32 screenH) {
  QvGIFFrameInfo* record = RecordOf(frame);
  QvIndexedImage* image = ImageOf(frame);
  QvBitmapImage* mask = frame->GetMaskPtr();
  QV_THROW_IF_NULL(mask, kQvErrInternal);
  const u32 w = image->GetWidth(), h = image->GetHeight();
  if (mask->GetWidth() != w || mask->GetHeight() != h) QV_THROW(kQvErrParam);
  const u32 cw = record->mLeft < screenW ? std::min(w, screenW - record->mLeft) : 0;
  const u32 ch = record->mTop < screenH ? std::min(h, screenH - record->mTop) : 0;
  return {record, image, mask, w, h, cw, ch};
}

// The distinct colours of the entries frames use, in the order they are first met (frame by frame,
// entry by entry); more than limit + 1 of them can never make a table.
class DistinctColours {
 public:
  explicit DistinctColours(u32 limit) : mLimit(limit) {}

  // Adds the colours of the entries of table that used(entry) says the frame shows; false once there
  // are too many. Pixel values past the table have no colour of their own, as for the octree.
  template <class Used>
  bool Add(const QvColorTable& table, Used used) {
    for (u32 c = 0, end = std::min(table.GetTableSize(), kQvIndexCount); c < end; ++c) {
      if (!used(c)) continue;
      const QvRGBColor colour = table.GetTableColor(c);
      if (!mSeen.insert(Packed(colour)).second) continue;
      if (mColours.size() > mLimit) return false;
      mColours.push_back(colour);
    }
    return true;
  }

  // The colours as a table; null when there are none, or more than limit and the extra one is not
  // the background colour, which is put last, where the background entry goes.
  std::unique_ptr<QvColorTable> Table(const QvRGBColor* background) {
    if (mColours.empty()) return nullptr;
    if (mColours.size() > mLimit) {
      const auto last = std::find_if(mColours.begin(), mColours.end(),
                                     [&](QvRGBColor c) { return background && Packed(c) == Packed(*background); });
      if (last == mColours.end()) return nullptr;
      std::rotate(last, last + 1, mColours.end());
    }
    auto table = std::make_unique<QvColorTable>(u32(mColours.size()));
    for (u32 c = 0; c < mColours.size(); ++c) table->SetTableColor(c, mColours[c]);
    return table;
  }

 private:
  u32 mLimit;
  std::unordered_set<u32> mSeen;
  std::vector<QvRGBColor> mColours;
};

// The colours the frames show, in the order they are first met (frame by frame, entry by entry), as
// a table; null when there are more than limit of them. With background given, limit + 1 colours
// still fit when the background colour is one of them: it is put last, where the background entry
// goes, so the table never needs to grow past that.
std::unique_ptr<QvColorTable> ExactColours(QvAnimation* animation, u32 limit, const QvRGBColor* background) {
  DistinctColours colours(limit);
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    QvIndexedImage* image = ImageOf(FrameAt(animation, i));
    if (image->GetWidth() == 0 || image->GetHeight() == 0) continue;
    u32 hist[kQvIndexCount];
    image->CalcHistogram(hist);
    if (!colours.Add(*image->GetColorTablePtr(), [&](u32 c) { return hist[c] != 0; })) return nullptr;
  }
  return colours.Table(background);
}

// Builds the shared table and remaps the frames onto it; true when every frame keeps its colours
// exactly (level 0 and a table that holds them all). Background, when given, may share the last
// entry of a full table (see ExactColours).
bool AdjustGlobalPalette(QvAnimation* animation, u32 level, const QvRGBColor* background) {
  static constexpr u16 kTableColors[QvGIFOptimize::kMaxLevel + 1] = {255, 127, 63};
  static constexpr u16 kFrameColors[QvGIFOptimize::kMaxLevel + 1] = {0, 120, 60};
  if (level > QvGIFOptimize::kMaxLevel) QV_THROW(kQvErrParam);
  QvGIFGlobalInfo* global = GlobalOf(animation);
  const u32 count = animation->GetCount();
  global->mGlobalCTFlag = 1;
  // No colours to choose from: the table will hold only the background colour.
  if (count == 0) {
    global->mGlobalCT = QvColorTable();
    return true;
  }

  // Colours that fit are kept as they are: the octree would merge near ones to make room that is
  // not needed. Only a table that would otherwise fill up needs the background's share of its last
  // entry.
  std::unique_ptr<QvColorTable> table(
      ExactColours(animation, kTableColors[level], kTableColors[level] + 1u == kQvIndexCount ? background : nullptr));
  const bool exact = table != nullptr;
  if (!exact) {
    QvQuantOctree octree;
    for (u32 i = 0; i < count; ++i) octree.AddImage(ImageOf(FrameAt(animation, i)));
    std::unique_ptr<QvColorTable> made(octree.GetCustomTable(kTableColors[level]));
    QV_THROW_IF_NULL(made, kQvErrMemory);
    table.reset(made->RemoveDuplicates());
    QV_THROW_IF_NULL(table, kQvErrMemory);
  }
  for (u32 i = 0; i < count; ++i) {
    QvGIFFrame* frame = FrameAt(animation, i);
    QvIndexedImage* image = ImageOf(frame);
    std::unique_ptr<QvIndexedImage> remapped(level == 0
                                                 ? QvQuantRemap::RemapIndexed(image, table.get(), nullptr)
                                                 : QvQuant::FixedQuant(image, table.get(), kFrameColors[level], 0));
    QV_THROW_IF_NULL(remapped, kQvErrMemory);
    // The new image carries its own copy of the record: that copy is the one the frame keeps.
    auto* record = dynamic_cast<QvGIFFrameInfo*>(remapped->GetFormatInfo());
    if (!record) {
      remapped->CopyFormatInfo(image);
      record = dynamic_cast<QvGIFFrameInfo*>(remapped->GetFormatInfo());
      QV_THROW_IF_NULL(record, kQvErrInternal);
    }
    record->mLocalCTFlag = 0;
    *remapped->GetColorTablePtr() = *table;
    delete frame->SwapImagePtr(remapped.get());
    remapped.release();
  }
  global->mGlobalCT = *table;
  return exact && level == 0;
}

// The bytes of the animation written as an export writes it: every frame with transparency resolved
// to an index of its own (on a copy here, so the frame is left as it is), counted, not written.
// Writes a frame as it stands, its transparency resolved to an index of its own on a copy (the frame is
// left as it is).
void WriteAsItStands(QvGIFFile& file, QvGIFFrame* frame) {
  std::unique_ptr<QvImage> resolved;
  if (frame->GetTransparencyFlag()) {
    resolved.reset(frame->Duplicate());
    frame = dynamic_cast<QvGIFFrame*>(resolved.get());
    QV_THROW_IF_NULL(frame, kQvErrMemory);
    frame->ResolveTransparencyToIndex(0);
  }
  std::unique_ptr<QvImgFmtFrameInfo> record(RecordOf(frame)->Duplicate());
  QV_THROW_IF_NULL(record, kQvErrMemory);
  file.WriteNextFrame(ImageOf(frame), record.get());
}

// The bytes of the animation written as it stands, counted, not written. Counting stops once more
// than limit bytes are counted: the count returned is then above limit, not the whole.
u64 CountedFileSize(QvAnimation* animation, u64 limit = ~u64(0)) {
  QvGIFFile file;
  file.SetLocation(QvFileLocation());
  file.SetGlobalSize(animation->GetGlobalWidth(), animation->GetGlobalHeight());
  std::unique_ptr<QvImgFmtGlobalInfo> global(GlobalOf(animation)->Duplicate());
  QV_THROW_IF_NULL(global, kQvErrMemory);
  file.SetGlobalInfo(global.release());
  file.SetNumberOfFrames(animation->GetCount());
  file.Open(QvFile::kCount, 1, 0);
  file.SetLength(0);
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    WriteAsItStands(file, FrameAt(animation, i));
    if (file.GetLength() > limit) {
      const u64 counted = file.GetLength();
      file.Close();
      return counted;
    }
  }
  file.Close();
  return file.GetLength();
}

// Whether the animation written as it stands plays what it shows: every frame inside the screen with
// a disposal a viewer knows, every colour it shows read from the table the file gives it, the
// transparent index found without merging colours, and the file's background the export's.
bool PlaysAsWritten(QvAnimation* animation, QvRGBColor background) {
  const auto* global = dynamic_cast<const QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  const u32 count = animation->GetCount();
  if (!global || count == 0 || !global->mGlobalCTFlag || global->mBackgroundIndex >= global->mGlobalCT.GetTableSize())
    return false;
  if (Packed(global->mGlobalCT.GetTableColor(global->mBackgroundIndex)) != Packed(background)) return false;
  for (u32 i = 0; i < count; ++i) {
    QvGIFFrame* frame = FrameAt(animation, i);
    const QvGIFFrameInfo* record = RecordOf(frame);
    const QvIndexedImage* image = ImageOf(frame);
    const u32 w = image->GetWidth(), h = image->GetHeight();
    // Disposal values past 3 mean nothing to a viewer: the optimiser gives such frames disposal 1.
    if (w == 0 || h == 0 || record->mWidth != w || record->mHeight != h || record->mDisposal > kGIFDisposalPrevious ||
        u32(record->mLeft) + w > animation->GetGlobalWidth() || u32(record->mTop) + h > animation->GetGlobalHeight())
      return false;
    const QvColorTable& shown = record->mLocalCTFlag ? record->mLocalCT : global->mGlobalCT;
    const QvColorTable* own = image->GetColorTablePtr();
    u32 hist[kQvIndexCount];
    const bool transparent = frame->GetTransparencyFlag();
    // A mask that hides pixels of a frame without transparency is not carried by the file.
    if (!transparent && frame->CheckMaskForBlack()) return false;
    if (transparent)
      image->CalcHistogramMasked(hist, frame->GetMaskPtr());
    else
      image->CalcHistogram(hist);
    u32 used = 0;
    for (u32 c = 0; c < kQvIndexCount; ++c) {
      if (!hist[c]) continue;
      ++used;
      if (c >= shown.GetTableSize() || c >= own->GetTableSize()) return false;
      if (Packed(shown.GetTableColor(c)) != Packed(own->GetTableColor(c))) return false;
    }
    // With 64, 128 or 256 entries in use, resolving the transparency gives one of them away.
    if (transparent && (used == 64 || used == 128 || used == 256)) return false;
  }
  return true;
}

// An animation's frames and global record replaced by original's, which must hold as many frames.
// The optimised frames are freed before original is asked for, so that a caller who makes it anew
// (reading its file again) never holds both; each frame keeps its selection.
void PutBack(QvAnimation* animation, const std::function<std::unique_ptr<QvAnimation>()>& original) {
  const u32 count = animation->GetCount();
  std::vector<u8> selected(count);
  for (u32 i = 0; i < count; ++i) selected[i] = animation->FrameIsSelected(i);
  while (animation->GetCount() > 0) animation->Delete(animation->GetCount() - 1);
  delete animation->SwapFormatInfoPtr(nullptr);
  std::unique_ptr<QvAnimation> plain = original ? original() : nullptr;
  if (!plain || plain->GetCount() != count || !dynamic_cast<QvGIFGlobalInfo*>(plain->GetFormatInfoPtr()))
    QV_THROW(kQvErrInternal);
  for (u32 i = 0; i < count; ++i) {
    std::unique_ptr<QvImage> frame(plain->Cut(0));
    if (!dynamic_cast<QvGIFFrame*>(frame.get())) QV_THROW(kQvErrInternal);
    animation->Append(frame.get(), selected[i]);
    frame.release();
  }
  animation->SetFormatInfoPtr(plain->ReleaseFormatInfoPtr());
}

// A copy of the animation as it stands: its global record and every frame.
std::unique_ptr<QvAnimation> CopyOf(QvAnimation* animation) {
  auto copy = std::make_unique<QvAnimation>();
  copy->SetGlobalSize(animation->GetGlobalWidth(), animation->GetGlobalHeight());
  copy->SetFormatInfoPtr(GlobalOf(animation)->Duplicate());
  QV_THROW_IF_NULL(copy->GetFormatInfoPtr(), kQvErrMemory);
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    std::unique_ptr<QvImage> frame(FrameAt(animation, i)->Duplicate());
    QV_THROW_IF_NULL(dynamic_cast<QvGIFFrame*>(frame.get()), kQvErrMemory);
    copy->Append(frame.get(), 0);
    frame.release();
  }
  return copy;
}

// The post-dither of one frame, kept unless it makes the frame larger as a one-frame GIF.
void PostDitherFrame(QvGIFFrame* frame) {
  const QvFileLocation unset;
  std::unique_ptr<QvImage> copy(ImageOf(frame)->Duplicate());
  auto* dithered = dynamic_cast<QvIndexedImage*>(copy.get());
  QV_THROW_IF_NULL(dithered, kQvErrMemory);
  QvPostDither(dithered);
  KeepHiddenPixelsHidden(ImageOf(frame), dithered, frame->GetMaskPtr());
  // Nothing exchanged: the two images measure the same, and the frame already holds it.
  u32 row = 0, column = 0;
  if (!FirstDifference(ImageOf(frame), dithered, row, column)) return;
  if (!frame->GetTransparencyFlag()) {
    // The exchanges keep every index's count, so both one-frame files get the same table and
    // code size and differ only in their image data: that alone is measured.
    u32 hist[kQvIndexCount];
    ImageOf(frame)->CalcHistogram(hist);
    const OneFrameTable plan = PlanOneFrameTable(*ImageOf(frame)->GetColorTablePtr(), hist);
    if (!plan.merge) {
      u8 used = 0;
      for (u32 c = 0; c < kQvIndexCount; ++c)
        if (hist[c]) used = u8(used | c);
      u64 before = 0, after = 0;
      CountPair(ImageOf(frame), dithered, row, column, QvGIFFile::CodeSize(plan.size, used), before, after);
      // Equal sizes keep the dither: it looks better at no cost.
      if (before >= after) {
        delete frame->SwapImagePtr(dithered);
        copy.release();
      }
      return;
    }
  }
  const u32 before = QvGIFOptimize::WriteGIFImage(unset, frame, nullptr, 0, nullptr);
  std::unique_ptr<QvIndexedImage> previous(frame->SwapImagePtr(dithered));
  copy.release();
  u32 after = 0;
  try {
    after = QvGIFOptimize::WriteGIFImage(unset, frame, nullptr, 0, nullptr);
  } catch (...) {
    delete frame->SwapImagePtr(previous.release());
    throw;
  }
  // Equal sizes keep the dither: it looks better at no cost.
  if (before < after) delete frame->SwapImagePtr(previous.release());
}

// ---- The export, frame by frame ----

// The colours the frames show on the screen, in the order they are first met (frame by frame, entry by
// entry), as a table; null when there are more than limit of them. Hidden pixels and pixels off the
// screen show nothing and bring no colour. With background given, limit + 1 colours still fit when the
// background colour is one of them: it is put last, where the background entry goes.
std::unique_ptr<QvColorTable> ShownColours(QvAnimation* animation, u32 limit, const QvRGBColor* background) {
  DistinctColours colours(limit);
  const u32 screenW = animation->GetGlobalWidth(), screenH = animation->GetGlobalHeight();
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    const auto [record, image, mask, w, h, cw, ch] = OnScreen(FrameAt(animation, i), screenW, screenH);
    bool used[kQvIndexCount] = {};
    {
      QvImageLock pixelLock(*image);
      QvImageLock maskLock(*mask);
      const u8 black = mask->GetBitmapBlackValue();
      for (u32 y = 0; y < ch; ++y) {
        const u8* row = pixelLock.Pixels() + u64(y) * image->GetRowBytes();
        QvMaskRow::ForEachRun(maskLock.Pixels() + u64(y) * mask->GetRowBytes(), 0, cw, black,
                              [&](u32 start, u32 end, bool shown) {
                                if (shown)
                                  for (u32 x = start; x < end; ++x) used[row[x]] = true;
                              });
      }
    }
    if (!colours.Add(*image->GetColorTablePtr(), [&](u32 c) { return used[c]; })) return nullptr;
  }
  return colours.Table(background);
}

// The colours a frame changes the screen to (entries of the shared table) and how many pixels do.
struct FrameColours {
  u64 sets[kQvIndexCount / 64] = {};
  u64 pixels = 0;
  void Add(u32 c) {
    sets[c >> 6] |= u64(1) << (c & 63);
    ++pixels;
  }
  bool Has(u32 c) const { return (sets[c >> 6] >> (c & 63)) & 1; }
  u32 Count() const {
    u32 n = 0;
    for (u64 w : sets) n += u32(__builtin_popcountll(w));
    return n;
  }
};

// An order of the first n entries of the shared table (order[position] = entry) under which the frames'
// code sizes come out small. A frame is coded in k bits when its colours, and an index for its
// transparent pixels, lie below 2^k; one bit less saves about a bit a code while the string table
// is young, so a frame weighs what its pixels ask: c ln(1 + codes / c) with c = 2^k, taking a code for
// every four pixels. From the whole table down to four entries, the half kept below each power of
// two gives up, one by one, the colours the fewest frames that could still fit there need. Colours
// that many frames change the screen to come first within each part. The order the colours were
// met in, and that by frame count alone, are kept when the estimate finds them as good.
std::vector<u32> OrderForCodeSizes(const std::vector<FrameColours>& frames, u32 n) {
  std::vector<u32> uses(n, 0);
  for (const FrameColours& f : frames)
    for (u32 c = 0; c < n; ++c) uses[c] += f.Has(c);
  std::vector<u32> byUse(n);
  for (u32 c = 0; c < n; ++c) byUse[c] = c;
  std::stable_sort(byUse.begin(), byUse.end(), [&](u32 a, u32 b) { return uses[a] > uses[b]; });

  std::vector<u32> sizes(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) sizes[f] = frames[f].Count();
  auto weight = [&](size_t f, u32 bits) {
    const double c = double(u32(1) << bits);
    return c * std::log1p(double(frames[f].pixels) / 4 / c);
  };
  // The estimate of an order: each frame's weight at every code size it needs above two bits.
  auto cost = [&](const std::vector<u32>& order) {
    std::vector<u32> position(kQvIndexCount, 0);
    for (u32 p = 0; p < order.size(); ++p) position[order[p]] = p;
    double total = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
      u32 highest = 0;
      for (u32 c = 0; c < n; ++c)
        if (frames[f].Has(c)) highest = std::max(highest, position[c] + 1);
      // The transparent index takes a free entry below the highest, or the next.
      const u32 entries = sizes[f] < highest ? highest : highest + 1;
      for (u32 bits = 2; bits < 8 && (u32(1) << bits) < entries; ++bits) total += weight(f, bits);
    }
    return total;
  };

  // Peeled from the whole table down: kept[c] while c lies below the current power of two.
  std::vector<u8> kept(n, 1);
  std::vector<u8> level(n, 8);  // the smallest power of two (as bits) that c lies below
  u32 count = n;
  for (u32 bits = 7; bits >= 2; --bits) {
    const u32 room = u32(1) << bits;
    if (count <= room) {
      for (u32 c = 0; c < n; ++c)
        if (kept[c]) level[c] = u8(bits);
      continue;
    }
    // The frames that could still be coded in this many bits, and what each colour is needed by.
    std::vector<double> need(n, 0);
    std::vector<u8> alive(frames.size(), 0);
    for (size_t f = 0; f < frames.size(); ++f) {
      if (sizes[f] >= room) continue;
      bool fits = true;
      for (u32 c = 0; c < n && fits; ++c) fits = !frames[f].Has(c) || kept[c];
      if (!fits) continue;
      alive[f] = 1;
      for (u32 c = 0; c < n; ++c)
        if (frames[f].Has(c)) need[c] += weight(f, bits);
    }
    while (count > room) {
      // The least needed colour; among equals the one fewest frames use.
      u32 drop = n;
      for (u32 i = n; i-- > 0;) {
        const u32 c = byUse[i];
        if (kept[c] && (drop == n || need[c] < need[drop])) drop = c;
      }
      kept[drop] = 0;
      --count;
      for (size_t f = 0; f < frames.size(); ++f) {
        if (!alive[f] || !frames[f].Has(drop)) continue;
        alive[f] = 0;
        for (u32 c = 0; c < n; ++c)
          if (frames[f].Has(c)) need[c] -= weight(f, bits);
      }
    }
    for (u32 c = 0; c < n; ++c)
      if (kept[c]) level[c] = u8(bits);
  }
  std::vector<u32> nested = byUse;
  std::stable_sort(nested.begin(), nested.end(), [&](u32 a, u32 b) { return level[a] < level[b]; });

  std::vector<u32> met(n);
  for (u32 c = 0; c < n; ++c) met[c] = c;
  const double metCost = cost(met), byUseCost = cost(byUse), nestedCost = cost(nested);
  if (metCost <= byUseCost && metCost <= nestedCost) return met;
  return byUseCost <= nestedCost ? byUse : nested;
}

// A frame as the export writes it: its pixels with the transparent ones at the record's transparent
// index, under the shared table cut after the highest entry it needs.
struct WrittenFrame {
  std::unique_ptr<QvIndexedImage> image;
  QvGIFFrameInfo record;
};

// Makes the export's frames one after the other from a document it reads and never changes. It holds
// the screen as the frames before left it (the index shown at each pixel, and whether anything shows)
// and the frame being made; no copy of the document.
//
// Each frame is cut to the screen, put on the shared table, compared with the screen and cut to the
// pixels that change it (frames with disposal 2 keep their whole rectangle). A pixel that repeats the
// screen may be written in its colour or as transparent: the frame is counted with every such pixel
// in its colour, with mixed stretches of them transparent and with the choice made for the longest
// strings, and the smallest is written.
// Pixels the document hides stay hidden.
class ExportFrames {
 public:
  ExportFrames(QvAnimation* document, QvRGBColor background, u32 level)
      : mDocument(document), mLevel(level), mBackground(background) {
    static constexpr u16 kTableColors[QvGIFOptimize::kMaxLevel + 1] = {255, 127, 63};
    if (level > QvGIFOptimize::kMaxLevel) QV_THROW(kQvErrParam);
    std::unique_ptr<QvImgFmtGlobalInfo> copy(GlobalOf(document)->Duplicate());
    mGlobal.reset(dynamic_cast<QvGIFGlobalInfo*>(copy.get()));
    QV_THROW_IF_NULL(mGlobal, kQvErrMemory);
    copy.release();
    mScreenW = document->GetGlobalWidth();
    mScreenH = document->GetGlobalHeight();

    // Colours that fit are kept as they are: the octree would merge near ones to make room that is
    // not needed. Only a table that would otherwise fill up needs the background's share of its
    // last entry.
    QvColorTable table;
    if (document->GetCount() > 0) {
      std::unique_ptr<QvColorTable> exact(ShownColours(
          document, kTableColors[level], kTableColors[level] + 1u == kQvIndexCount ? &background : nullptr));
      mExact = exact != nullptr && level == 0;
      if (exact) {
        table = *exact;
      } else {
        QvQuantOctree octree;
        for (u32 i = 0, n = document->GetCount(); i < n; ++i) octree.AddImage(ImageOf(FrameAt(document, i)));
        std::unique_ptr<QvColorTable> made(octree.GetCustomTable(kTableColors[level]));
        QV_THROW_IF_NULL(made, kQvErrMemory);
        std::unique_ptr<QvColorTable> distinct(made->RemoveDuplicates());
        QV_THROW_IF_NULL(distinct, kQvErrMemory);
        table = *distinct;
      }
      mQuantTable = table;
    }
    UseTable(table);
    if (mExact) {
      // A frame is coded in as few bits as its highest entry allows: a first pass over the frames
      // finds the colours each changes the screen to, and the table is ordered for them.
      std::vector<FrameColours> frames(document->GetCount());
      for (u32 i = 0, n = document->GetCount(); i < n; ++i) {
        mSurvey = &frames[i];
        Next(i);
        mSurvey = nullptr;
      }
      // A full table keeps the background colour last, where its entry goes.
      const u32 sorted = table.GetTableSize() == kQvIndexCount ? kQvIndexCount - 1 : table.GetTableSize();
      const std::vector<u32> order = OrderForCodeSizes(frames, sorted);
      QvColorTable ordered = table;
      for (u32 c = 0; c < sorted; ++c) ordered.SetTableColor(c, table.GetTableColor(order[c]));
      UseTable(ordered);
    }
    mTable.resize(QvGIFEncodeTableWords(kGIFEncodeTableBits));
    // No frame is written larger than the screen.
    mKinds.Reserve(u64(mScreenW) * mScreenH);
  }

  const QvGIFGlobalInfo& Global() const { return *mGlobal; }
  // The LZW string table every frame is chosen, counted and written with, one after the other.
  u32* Table() { return mTable.data(); }

  // The export's frame made from the document's frame index; frames are made in order.
  WrittenFrame Next(u32 index) {
    QvGIFFrame* frame = FrameAt(mDocument, index);
    const auto [record, image, mask, w, h, cw, ch] = OnScreen(frame, mScreenW, mScreenH);
    const u32 l = record->mLeft, t = record->mTop;
    const QvGIFDisposal disposal = record->mDisposal;

    WrittenFrame out;
    out.record = *record;
    out.record.mLocalCTFlag = 0;
    out.record.mLocalCT = QvColorTable();
    out.record.mInterlaceFlag = 0;
    out.record.mHasGraphicControl = 1;
    if (!KeepsDisposal(disposal)) out.record.mDisposal = kGIFDisposalLeave;
    if (cw == 0 || ch == 0) {
      // Nothing of it shows: one transparent pixel in the corner, which clears nothing.
      out.record.mDisposal = kGIFDisposalLeave;
      return Hidden(std::move(out), 0, 0);
    }

    // The frame's pixels on the shared table: looked up entry by entry when its colours are kept,
    // else remapped (and post-dithered) as a whole.
    std::unique_ptr<QvGIFFrame> remapped;
    const QvIndexedImage* source = image;
    u8 map[kQvIndexCount];
    for (u32 c = 0; c < kQvIndexCount; ++c) map[c] = u8(c);
    if (mExact) {
      const QvColorTable* own = image->GetColorTablePtr();
      // Pixel values past the table keep their value, as a remap leaves them.
      for (u32 c = 0, end = std::min(own->GetTableSize(), kQvIndexCount); c < end; ++c) {
        const auto found = mIndexOf.find(Packed(own->GetTableColor(c)));
        map[c] = found == mIndexOf.end() ? 0 : found->second;
      }
    } else {
      remapped = Remapped(frame);
      source = remapped->GetImagePtr();
    }

    if (disposal == kGIFDisposalPrevious) {
      mSaved.resize(u64(cw) * ch);
      mSavedShown.resize(u64(cw) * ch);
      for (u32 y = 0; y < ch; ++y)
        for (u32 x = 0; x < cw; ++x) {
          const u64 s = u64(t + y) * mScreenW + l + x;
          mSaved[u64(y) * cw + x] = mIndex[s];
          mSavedShown[u64(y) * cw + x] = IsShown(s);
        }
    }

    {
      QvImageLock pixelLock(*source);
      QvImageLock maskLock(*mask);
      const u8* pixels = pixelLock.Pixels();
      const u8* bits = maskLock.Pixels();
      const u32 rowBytes = source->GetRowBytes();
      const u32 maskRowBytes = mask->GetRowBytes();
      const u8 black = mask->GetBitmapBlackValue();

      // The pixels that change the screen bound what is written; disposal 2 clears the whole rectangle
      // after the frame, so such a frame keeps it.
      u32 left = cw, top = ch, right = 0, bottom = 0;
      if (disposal == kGIFDisposalBackground) {
        left = 0, top = 0, right = cw, bottom = ch;
      } else {
        for (u32 y = 0; y < ch; ++y) {
          const u8* row = pixels + u64(y) * rowBytes;
          const u64 s = u64(t + y) * mScreenW + l;
          QvMaskRow::ForEachRun(bits + u64(y) * maskRowBytes, 0, cw, black, [&](u32 start, u32 end, bool shown) {
            if (!shown) return;
            u32 x = start;
            while (x < end && IsShown(s + x) && mIndex[s + x] == map[row[x]]) ++x;
            if (x == end) return;
            u32 last = end - 1;
            while (IsShown(s + last) && mIndex[s + last] == map[row[last]]) --last;
            left = std::min(left, x);
            right = std::max(right, last + 1);
            top = std::min(top, y);
            bottom = y + 1;
          });
        }
        if (right <= left) {
          ApplyDisposal(disposal, l, t, cw, ch);
          return Hidden(std::move(out), l, t);
        }
      }

      if (mSurvey) {
        for (u32 y = top; y < bottom; ++y) {
          const u8* row = pixels + u64(y) * rowBytes;
          const u64 s = u64(t + y) * mScreenW + l;
          QvMaskRow::ForEachRun(bits + u64(y) * maskRowBytes, left, right, black, [&](u32 start, u32 end, bool shown) {
            if (!shown) return;
            for (u32 x = start; x < end; ++x) {
              const u8 c = map[row[x]];
              // Only the pixels that change the screen must show their colour.
              if (!IsShown(s + x) || mIndex[s + x] != c) mSurvey->Add(c);
              mIndex[s + x] = c;
              SetShown(s + x);
            }
          });
        }
        ApplyDisposal(disposal, l, t, cw, ch);
        return out;
      }

      const u32 bw = right - left, bh = bottom - top;
      const u64 count = u64(bw) * bh;
      out.image.reset(new (std::nothrow) QvIndexedImage(bw, bh, &mGlobal->mGlobalCT, QvDefaultRowBytesProc, nullptr, 0));
      QV_THROW_IF_NULL(out.image, kQvErrMemory);
      QvImageLock outLock(*out.image);
      u8* const written = outLock.Pixels();
      if (out.image->GetRowBytes() != bw) QV_THROW(kQvErrInternal);
      mKinds.Reset(count);
      bool anyEither = false;
      for (u32 y = top; y < bottom; ++y) {
        const u8* row = pixels + u64(y) * rowBytes;
        u8* to = written + u64(y - top) * bw - left;
        const u64 first = u64(y - top) * bw - left;  // the kind of pixel x is first + x's
        const u64 s = u64(t + y) * mScreenW + l;
        QvMaskRow::ForEachRun(bits + u64(y) * maskRowBytes, left, right, black, [&](u32 start, u32 end, bool shown) {
          if (!shown) {
            for (u32 x = start; x < end; ++x) mKinds.Set(first + x, QvGIFPixelKinds::kHidden);
            return;
          }
          for (u32 x = start; x < end; ++x) {
            const u8 c = map[row[x]];
            to[x] = c;
            const bool repeats = IsShown(s + x) && mIndex[s + x] == c;
            if (repeats) mKinds.Set(first + x, QvGIFPixelKinds::kEither);
            anyEither |= repeats;
            // Either way the pixel shows its index from now on.
            mIndex[s + x] = c;
            SetShown(s + x);
          }
        });
      }
      out.record.mLeft = u16(l + left);
      out.record.mTop = u16(t + top);
      out.record.mWidth = u16(bw);
      out.record.mHeight = u16(bh);

      // Three ways with the pixels that repeat the screen: all in their colour (only the document's
      // hidden pixels transparent); transparent where a stretch of them holds more than one colour;
      // or each as the longest strings want it. The smallest is written, the later on equal sizes.
      // (All of them transparent, a fourth way, made no frame of the bench files smaller.)
      Rule best = kKeepColour;
      Plan plan = PlanFor(written, mKinds, best);
      if (anyEither) {
        u64 bestBytes = plan.valid ? Count(written, count, plan, best) : ~u64(0);
        // A way that hides none of them is the first.
        auto consider = [&] {
          if (!mKinds.AnyChosen()) return false;
          const Plan tried = PlanFor(written, mKinds, kAsChosen);
          const u64 bytes = tried.valid ? Count(written, count, tried, kAsChosen) : ~u64(0);
          if (bytes > bestBytes) return false;
          bestBytes = bytes, best = kAsChosen, plan = tried;
          return true;
        };
        MarkMixedStretches(written);
        consider();
        mKinds.Unchoose();
        // Where both options run as far, transparency is taken: it keeps runs of unchanged pixels
        // whole. (Taking the colour there instead made no frame of the bench files smaller.)
        mChoice.Choose(written, mKinds, plan.valid ? plan.bits : 8, true, mTable.data());
        if (!consider() && best == kAsChosen) {
          mKinds.Unchoose();
          MarkMixedStretches(written);
        }
      }
      Finish(out, written, plan, best);
    }
    ApplyDisposal(disposal, l, t, cw, ch);
    return out;
  }

 private:
  // The shared table with the background entry: appended, or the entry of a full table that holds the
  // colour already; the screen empty.
  void UseTable(QvColorTable table) {
    const u32 n = table.GetTableSize();
    if (n == kQvIndexCount) {
      u32 c = n;
      while (c-- > 0 && Packed(table.GetTableColor(c)) != Packed(mBackground)) {
      }
      if (c >= n) QV_THROW(kQvErrParam);
      mGlobal->mBackgroundIndex = u8(c);
    } else {
      table.SetTableSize(n + 1);
      table.SetTableColor(n, mBackground);
      mGlobal->mBackgroundIndex = u8(n);
    }
    mGlobal->mGlobalCTFlag = 1;
    mGlobal->mGlobalCT = table;
    mIndexOf.clear();
    for (u32 c = table.GetTableSize(); c-- > 0;) mIndexOf[Packed(table.GetTableColor(c))] = u8(c);
    mIndex.assign(u64(mScreenW) * mScreenH, 0);
    mShown.assign((u64(mScreenW) * mScreenH + 63) / 64, 0);
  }

  // How a frame's pixels are written: the entries of its table, its transparent index and its code size.
  struct Plan {
    bool valid = true;  // false: the 256 entries are all shown and no index is left for transparency
    bool transparent = false;
    u8 index = 0;
    u32 entries = 1;
    u8 bits = 2;
  };

  // Which pixels of the kinds in mKinds are written transparent.
  enum Rule : u8 { kKeepColour, kAsChosen };
  static bool IsHidden(QvGIFPixelKinds::Kind kind, Rule rule) {
    return rule == kKeepColour ? kind == QvGIFPixelKinds::kHidden : kind >= QvGIFPixelKinds::kHidden;
  }

  // Each stretch of pixels that need not show their colour (repeated or hidden, in the order they
  // are coded) is written transparent as a whole when it holds more than one colour, hidden pixels
  // counting as one: a stretch of one colour is a run in its colour already.
  void MarkMixedStretches(const u8* pixels) {
    constexpr u32 kTransparent = kQvIndexCount;
    const u64 count = mKinds.Count();
    u64 start = 0;
    u32 first = 0;
    bool inside = false, mixed = false;
    auto end = [&](u64 p) {
      if (inside && mixed)
        for (u64 q = start; q < p; ++q)
          if (mKinds.Get(q) == QvGIFPixelKinds::kEither) mKinds.Set(q, QvGIFPixelKinds::kChosenHidden);
      inside = false;
    };
    for (u64 p = 0; p < count; ++p) {
      const QvGIFPixelKinds::Kind kind = mKinds.Get(p);
      if (kind == QvGIFPixelKinds::kOpaque) {
        end(p);
        continue;
      }
      const u32 symbol = kind == QvGIFPixelKinds::kHidden ? kTransparent : pixels[p];
      if (!inside) {
        inside = true, mixed = false, start = p, first = symbol;
      } else {
        mixed |= symbol != first;
      }
    }
    end(count);
  }

  static Plan PlanFor(const u8* pixels, const QvGIFPixelKinds& kinds, Rule rule) {
    bool used[kQvIndexCount] = {};
    Plan plan;
    bool transparent = false;
    kinds.ForEach(rule == kAsChosen, [&](u64 p, bool hidden) {
      if (hidden)
        transparent = true;
      else
        used[pixels[p]] = true;
    });
    plan.transparent = transparent;
    u32 entries = 0;
    u8 orBits = 0;
    for (u32 c = 0; c < kQvIndexCount; ++c)
      if (used[c]) entries = c + 1, orBits = u8(orBits | c);
    if (plan.transparent) {
      u32 hidden = 0;
      while (hidden < entries && used[hidden]) ++hidden;
      if (hidden == kQvIndexCount) {
        plan.valid = false;
        return plan;
      }
      if (hidden == entries) ++entries;
      plan.index = u8(hidden);
      orBits = u8(orBits | hidden);
    }
    plan.entries = std::max<u32>(entries, 1);
    plan.bits = QvGIFFile::CodeSize(plan.entries, orBits);
    return plan;
  }

  // The image data's length of the pixels written by plan, hidden ones at its index.
  u64 Count(const u8* pixels, u64 count, const Plan& plan, Rule rule) {
    QvGIFDataCounter counter(plan.bits, count, mTable.data());
    if (!plan.transparent) {
      counter.Add(pixels, u32(count), 1, u32(count));
      return counter.GetBytes();
    }
    // The pixels as written, a piece at a time.
    u8 piece[4096];
    u32 n = 0;
    mKinds.ForEach(rule == kAsChosen, [&](u64 p, bool hidden) {
      piece[n++] = hidden ? plan.index : pixels[p];
      if (n == sizeof piece) counter.Add(piece, n, 1, n), n = 0;
    });
    counter.Add(piece, n, 1, n);
    return counter.GetBytes();
  }

  // The pixels take the plan: hidden ones its index; the table is cut to its entries.
  void Finish(WrittenFrame& out, u8* pixels, const Plan& plan, Rule rule) {
    if (!plan.valid) {
      // No index is free for the hidden pixels: the frame gives up its least missed entry.
      FinishMerging(out, rule);
      return;
    }
    if (plan.transparent)
      mKinds.ForEach(rule == kAsChosen, [&](u64 p, bool hidden) {
        if (hidden) pixels[p] = plan.index;
      });
    QvColorTable* table = out.image->GetColorTablePtr();
    *table = mGlobal->mGlobalCT;
    if (plan.entries > table->GetTableSize()) {
      const u32 n = table->GetTableSize();
      table->SetTableSize(plan.entries);
      for (u32 c = n; c < plan.entries; ++c) table->SetTableColor(c, mBackground);
    } else {
      table->SetTableSize(plan.entries);
    }
    out.record.mTransparencyFlag = plan.transparent;
    out.record.mTransparentIndex = plan.transparent ? plan.index : 0;
  }

  void FinishMerging(WrittenFrame& out, Rule rule) {
    const u32 w = out.image->GetWidth(), h = out.image->GetHeight();
    *out.image->GetColorTablePtr() = mGlobal->mGlobalCT;
    std::unique_ptr<QvBitmapImage> mask(QvGIFFrame::GetNewMask(w, h));
    QV_THROW_IF_NULL(mask, kQvErrMemory);
    {
      QvImageLock lock(*mask);
      const u8 black = mask->GetBitmapBlackValue();
      for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
          if (IsHidden(mKinds.Get(u64(y) * w + x), rule))
            QvMaskRow::Hide(lock.Pixels() + u64(y) * mask->GetRowBytes(), x, x + 1, black);
        }
    }
    std::unique_ptr<QvImgFmtFrameInfo> record(out.record.Duplicate());
    QV_THROW_IF_NULL(record, kQvErrMemory);
    out.image->SetFormatInfo(record.release());
    QvGIFFrame merged(out.image.get(), mask.get());
    merged.SetBackgroundColor(mBackground);
    merged.ResolveTransparencyToIndex(0);
    std::unique_ptr<QvImage> image(merged.OrphanImagePtr());
    out.image.reset(dynamic_cast<QvIndexedImage*>(image.get()));
    QV_THROW_IF_NULL(out.image, kQvErrInternal);
    image.release();
    out.record = *RecordOf(&merged);
  }

  // One transparent pixel at (x, y): a frame that changes nothing.
  WrittenFrame Hidden(WrittenFrame out, u32 x, u32 y) {
    out.record.mLeft = u16(x);
    out.record.mTop = u16(y);
    out.record.mWidth = 1;
    out.record.mHeight = 1;
    QvColorTable table(1);
    table.SetTableColor(0, mGlobal->mGlobalCT.GetTableColor(0));
    out.image.reset(new (std::nothrow) QvIndexedImage(1, 1, &table, QvDefaultRowBytesProc, nullptr, 1));
    QV_THROW_IF_NULL(out.image, kQvErrMemory);
    out.record.mTransparencyFlag = 1;
    out.record.mTransparentIndex = 0;
    return out;
  }

  // The frame on the shared table, post-dithered where that costs no bytes.
  std::unique_ptr<QvGIFFrame> Remapped(QvGIFFrame* frame) {
    static constexpr u16 kFrameColors[QvGIFOptimize::kMaxLevel + 1] = {0, 120, 60};
    QvIndexedImage* image = ImageOf(frame);
    std::unique_ptr<QvIndexedImage> remapped(mLevel == 0
                                                 ? QvQuantRemap::RemapIndexed(image, &mQuantTable, nullptr)
                                                 : QvQuant::FixedQuant(image, &mQuantTable, kFrameColors[mLevel], 0));
    QV_THROW_IF_NULL(remapped, kQvErrMemory);
    if (!dynamic_cast<QvGIFFrameInfo*>(remapped->GetFormatInfo())) remapped->CopyFormatInfo(image);
    *remapped->GetColorTablePtr() = mGlobal->mGlobalCT;
    auto made = std::make_unique<QvGIFFrame>(remapped.get(), frame->GetMaskPtr());
    made->SetBackgroundColor(mBackground);
    PostDitherFrame(made.get());
    return made;
  }

  void ApplyDisposal(QvGIFDisposal disposal, u32 l, u32 t, u32 cw, u32 ch) {
    if (disposal == kGIFDisposalBackground) {
      // Cleared to the background: nothing later may count on what this frame showed there.
      for (u32 y = 0; y < ch; ++y)
        for (u32 x = 0; x < cw; ++x) ClearShown(u64(t + y) * mScreenW + l + x);
    } else if (disposal == kGIFDisposalPrevious) {
      for (u32 y = 0; y < ch; ++y)
        for (u32 x = 0; x < cw; ++x) {
          const u64 s = u64(t + y) * mScreenW + l + x;
          mIndex[s] = mSaved[u64(y) * cw + x];
          if (mSavedShown[u64(y) * cw + x])
            SetShown(s);
          else
            ClearShown(s);
        }
    }
  }

  bool IsShown(u64 s) const { return (mShown[s >> 6] >> (s & 63)) & 1; }
  void SetShown(u64 s) { mShown[s >> 6] |= u64(1) << (s & 63); }
  void ClearShown(u64 s) { mShown[s >> 6] &= ~(u64(1) << (s & 63)); }

  QvAnimation* mDocument;
  u32 mLevel;
  QvRGBColor mBackground;
  std::unique_ptr<QvGIFGlobalInfo> mGlobal;
  QvColorTable mQuantTable;  // the shared table before the background entry
  bool mExact = false;       // every colour kept: frames are looked up, not remapped
  std::unordered_map<u32, u8> mIndexOf;
  u32 mScreenW = 0, mScreenH = 0;
  std::vector<u8> mIndex;   // the index each screen pixel shows
  std::vector<u64> mShown;  // whether anything shows there, a bit per pixel
  std::vector<u8> mSaved, mSavedShown;
  QvGIFPixelKinds mKinds;  // the frame's pixels: shown, hidden, or either
  QvGIFTransparentChoice mChoice;
  std::vector<u32> mTable;  // the one LZW table of the choice, the counts and the writer
  FrameColours* mSurvey = nullptr;  // while set, Next only notes the colours the frame writes here
};

}  // namespace

void QvGIFOptimize::Optimize(QvAnimation* animation, QvRGBColor background, u32 level) {
  if (level > kMaxLevel) QV_THROW(kQvErrParam);
  GlobalOf(animation);
  // Only a document that plays the same written as it stands can be given back, so only that one
  // is copied.
  std::unique_ptr<QvAnimation> plain;
  if (level == 0 && PlaysAsWritten(animation, background)) plain = CopyOf(animation);
  Optimize(animation, background, level, [&] { return std::move(plain); });
}

void QvGIFOptimize::Optimize(QvAnimation* animation, QvRGBColor background, u32 level,
                             const std::function<std::unique_ptr<QvAnimation>()>& original) {
  if (level > kMaxLevel) QV_THROW(kQvErrParam);
  GlobalOf(animation);
  // Levels 1 and 2 ask for fewer colours than the document may have: only level 0 may give it back.
  // The document as it stands is counted now, before anything changes, so none of it need be kept.
  constexpr u64 kNotPlain = ~u64(0);
  const u64 plainBytes = level == 0 && PlaysAsWritten(animation, background) ? CountedFileSize(animation) : kNotPlain;
  ExportFrames frames(animation, background, level);
  // Each frame is read once, when its export is made, and the export takes its place.
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    WrittenFrame written = frames.Next(i);
    std::unique_ptr<QvImgFmtFrameInfo> record(written.record.Duplicate());
    QV_THROW_IF_NULL(record, kQvErrMemory);
    written.image->SetFormatInfo(record.release());
    auto frame = std::make_unique<QvGIFFrame>(written.image.get());
    frame->SetBackgroundColor(FrameAt(animation, i)->GetBackgroundColor());
    delete animation->Swap(i, frame.get());
    frame.release();
  }
  std::unique_ptr<QvImgFmtGlobalInfo> global(frames.Global().Duplicate());
  QV_THROW_IF_NULL(global, kQvErrMemory);
  delete animation->SwapFormatInfoPtr(global.release());
  // Equal sizes keep the optimised frames.
  if (plainBytes != kNotPlain && plainBytes < CountedFileSize(animation, plainBytes)) PutBack(animation, original);
}

void QvGIFOptimize::Export(QvAnimation* document, QvRGBColor background, u32 level, QvGIFFile& file,
                           const std::function<void(u32)>& progress) {
  if (level > kMaxLevel) QV_THROW(kQvErrParam);
  GlobalOf(document);
  const u32 count = document->GetCount();
  {
    ExportFrames frames(document, background, level);
    // The writer codes each frame in the table the frame was chosen and counted in, given back to the
    // file before that goes.
    struct Lent {
      QvGIFFile& file;
      ~Lent() { file.LendEncodeTable(nullptr); }
    } lent{file};
    file.LendEncodeTable(frames.Table());
    std::unique_ptr<QvImgFmtGlobalInfo> global(frames.Global().Duplicate());
    QV_THROW_IF_NULL(global, kQvErrMemory);
    file.SetGlobalSize(document->GetGlobalWidth(), document->GetGlobalHeight());
    file.SetGlobalInfo(global.release());
    file.SetNumberOfFrames(count);
    file.Open(QvFile::kWrite, 1, 0);
    file.SetLength(0);
    for (u32 i = 0; i < count; ++i) {
      WrittenFrame written = frames.Next(i);
      file.WriteNextFrame(written.image.get(), &written.record);
      if (progress) progress(i + 1);
    }
    file.Close();
  }
  // Levels 1 and 2 ask for fewer colours than the document may have: only level 0 may give it back.
  if (level != 0 || !PlaysAsWritten(document, background)) return;
  std::unique_ptr<QvImgFmtGlobalInfo> global(GlobalOf(document)->Duplicate());
  QV_THROW_IF_NULL(global, kQvErrMemory);
  file.SetGlobalSize(document->GetGlobalWidth(), document->GetGlobalHeight());
  file.SetGlobalInfo(global.release());
  file.SetNumberOfFrames(count);
  file.Open(QvFile::kWrite, 1, 0);
  // The document is counted only as far as the optimised file's length: usually a few frames tell.
  // Equal sizes keep the optimised file; a smaller document is written over it as it stands.
  const u64 optimised = file.GetLength();
  if (CountedFileSize(document, optimised) >= optimised) {
    // Nothing written: the close leaves the file as it is.
    file.Close();
    return;
  }
  file.SetLength(0);
  for (u32 i = 0; i < count; ++i) WriteAsItStands(file, FrameAt(document, i));
  file.Close();
}

void QvGIFOptimize::CropUnusedAreas(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  const u32 screenW = animation->GetGlobalWidth();
  const u32 screenH = animation->GetGlobalHeight();
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    QvGIFFrame* frame = FrameAt(animation, i);
    const QvGIFFrameInfo* record = RecordOf(frame);
    // What lies past the screen never shows, and a file whose frame leaves its screen is damaged.
    const u32 w = frame->GetWidth(), h = frame->GetHeight();
    const u32 cw = record->mLeft < screenW ? std::min(w, screenW - record->mLeft) : 0;
    const u32 ch = record->mTop < screenH ? std::min(h, screenH - record->mTop) : 0;
    if (cw > 0 && ch > 0 && (cw < w || ch < h)) {
      std::unique_ptr<QvGIFFrame> inside(frame->Get(QvUnsRect32{0, 0, ch, cw}));
      static_cast<QvGIFFrameInfo*>(inside->GetFormatInfo())->mWidth = u16(cw);
      static_cast<QvGIFFrameInfo*>(inside->GetFormatInfo())->mHeight = u16(ch);
      delete animation->Swap(i, inside.get());
      frame = inside.release();
    }
    if (RecordOf(frame)->mDisposal == kGIFDisposalBackground) continue;
    // A frame that shows every row and column it has is its own visible portion.
    QvBitmapImage* mask = frame->GetMaskPtr();
    QV_THROW_IF_NULL(mask, kQvErrInternal);
    const QvUnsRect32 box = OpaqueBox(mask);
    if (box.left == 0 && box.top == 0 && box.right == frame->GetWidth() && box.bottom == frame->GetHeight() &&
        mask->GetWidth() == frame->GetWidth() && mask->GetHeight() == frame->GetHeight())
      continue;
    std::unique_ptr<QvGIFFrame> portion(frame->GetVisiblePortion());
    delete animation->Swap(i, portion.get());
    portion.release();
  }
}

void QvGIFOptimize::ForceAdjustedGlobalPalette(QvAnimation* animation, u32 level) {
  AdjustGlobalPalette(animation, level, nullptr);
}

void QvGIFOptimize::RemoveGlobalPaletteDuplicates(QvAnimation* animation) {
  QvGIFGlobalInfo* global = GlobalOf(animation);
  if (!global->mGlobalCTFlag || global->mGlobalCT.GetTableSize() < 2) return;
  if (global->mGlobalCT.GetTableSize() > kQvIndexCount) QV_THROW(kQvErrParam);
  u8 map[kQvIndexCount];
  for (u32 i = 0; i < kQvIndexCount; ++i) map[i] = u8(i);
  std::unique_ptr<QvColorTable> table(global->mGlobalCT.RemoveDuplicates(map));
  QV_THROW_IF_NULL(table, kQvErrMemory);
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) ImageOf(FrameAt(animation, i))->RemapByTable(map);
  // The remapped indices address the new table: a frame left on the old one would show other colours.
  GiveFramesTable(animation, *table);
  global->mGlobalCT = *table;
}

void QvGIFOptimize::ResolveBackground(QvAnimation* animation, QvRGBColor background) {
  QvGIFGlobalInfo* global = GlobalOf(animation);
  const u32 n = global->mGlobalCT.GetTableSize();
  if (n > kQvIndexCount) QV_THROW(kQvErrParam);
  if (n == kQvIndexCount) {
    // A full table that holds the colour already (its last entry, when the palette step put it
    // there) needs no entry of its own.
    for (u32 c = n; c-- > 0;) {
      if (Packed(global->mGlobalCT.GetTableColor(c)) == Packed(background)) {
        global->mBackgroundIndex = u8(c);
        return;
      }
    }
    QV_THROW(kQvErrParam);
  }
  QvColorTable table = global->mGlobalCT;
  table.SetTableSize(n + 1);
  table.SetTableColor(n, background);
  GiveFramesTable(animation, table);
  global->mGlobalCT = table;
  global->mBackgroundIndex = u8(n);
}

void QvGIFOptimize::PostDither(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) PostDitherFrame(FrameAt(animation, i));
}

void QvGIFOptimize::AddTranspareny(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  const u32 screenW = animation->GetGlobalWidth();
  const u32 screenH = animation->GetGlobalHeight();
  // Per screen pixel: the index last shown there, and whether anything shows there at all.
  std::vector<u8> shownIndex(u64(screenW) * screenH, 0);
  std::vector<u8> shown(shownIndex.size(), 0);

  enum : u8 { kOpaque = 0, kWasTransparent = 1, kMadeTransparent = 2 };
  std::vector<u8> state;
  std::vector<u8> savedIndex, savedShown;

  for (u32 i = 0, n = animation->GetCount(); i < n; ++i) {
    QvGIFFrame* frame = FrameAt(animation, i);
    // The part of the frame on the screen; the rest is left as it is.
    const auto [record, image, mask, w, h, cw, ch] = OnScreen(frame, screenW, screenH);
    const u32 l = record->mLeft, t = record->mTop;
    const QvGIFDisposal disposal = record->mDisposal;

    if (disposal == kGIFDisposalPrevious) {
      savedIndex.resize(u64(cw) * ch);
      savedShown.resize(u64(cw) * ch);
      for (u32 y = 0; y < ch; ++y) {
        const u64 s = u64(t + y) * screenW + l;
        std::copy_n(shownIndex.begin() + s, cw, savedIndex.begin() + u64(y) * cw);
        std::copy_n(shown.begin() + s, cw, savedShown.begin() + u64(y) * cw);
      }
    }

    const u64 count = u64(w) * h;
    state.assign(count, kOpaque);
    {
      QvImageLock pixelLock(*image);
      QvImageLock maskLock(*mask);
      const u8* pixels = pixelLock.Pixels();
      u8* bits = maskLock.Pixels();
      const u32 rowBytes = image->GetRowBytes();
      const u32 maskRowBytes = mask->GetRowBytes();
      const u8 black = mask->GetBitmapBlackValue();

      // A pixel that stays opaque shows its index from now on; one made transparent already shows it,
      // and each screen pixel is met once per frame, so the composite can follow as the frame is read.
      const u32 shownW = cw;  // clang 14 does not capture structured bindings
      for (u32 y = 0; y < h; ++y) {
        u8* const rowState = state.data() + u64(y) * w;
        const u8* const row = pixels + u64(y) * rowBytes;
        u8* const screenShown = y < ch ? shown.data() + u64(t + y) * screenW + l : nullptr;
        u8* const screenIndex = y < ch ? shownIndex.data() + u64(t + y) * screenW + l : nullptr;
        QvMaskRow::ForEachRun(bits + u64(y) * maskRowBytes, 0, w, black, [&](u32 start, u32 end, bool opaque) {
          if (!opaque) {
            std::memset(rowState + start, kWasTransparent, end - start);
            return;
          }
          if (!screenShown) return;
          // A pixel repeats the screen when something shows there with its index; either way it
          // shows its index from now on.
          for (u32 x = start, stop = std::min(end, shownW); x < stop; ++x) {
            const u8 c = row[x];
            rowState[x] = u8((screenShown[x] & u8(screenIndex[x] == c)) * kMadeTransparent);
            screenShown[x] = 1;
            screenIndex[x] = c;
          }
        });
      }

      // A pixel lies in a transparent run of four exactly when the whole run of transparent pixels
      // around it, counted in row order across row ends, is four or longer. Shorter runs cost more in
      // the compressed data than the pixels they hide, and stay opaque.
      for (u64 p = 0; p < count;) {
        if (state[p] == kOpaque) {
          ++p;
          continue;
        }
        u64 end = p;
        while (end < count && state[end] != kOpaque) ++end;
        // Pixels transparent already stay so: the whole run is hidden.
        for (u64 q = p; end - p >= 4 && q < end;) {
          const u32 y = u32(q / w), x = u32(q % w);
          const u32 stop = u32(std::min<u64>(end - u64(y) * w, w));
          QvMaskRow::Hide(bits + u64(y) * maskRowBytes, x, stop, black);
          q = u64(y) * w + stop;
        }
        p = end;
      }
    }
    frame->SetTransparencyFlag(frame->CheckMaskForBlack());
    record->mHasGraphicControl = 1;

    if (disposal == kGIFDisposalBackground) {
      // Cleared to the background: nothing later may count on what this frame showed there.
      for (u32 y = 0; y < ch; ++y) std::fill_n(shown.begin() + u64(t + y) * screenW + l, cw, u8(0));
    } else if (disposal == kGIFDisposalPrevious) {
      for (u32 y = 0; y < ch; ++y) {
        const u64 s = u64(t + y) * screenW + l;
        std::copy_n(savedIndex.begin() + u64(y) * cw, cw, shownIndex.begin() + s);
        std::copy_n(savedShown.begin() + u64(y) * cw, cw, shown.begin() + s);
      }
    }
    if (!KeepsDisposal(disposal)) record->mDisposal = kGIFDisposalLeave;
  }
}

u32 QvGIFOptimize::WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment,
                                 u8 create, u32* tableSize) {
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  QvGIFFile file;
  QvGIFGlobalInfo global;
  global.mVersion = 1;
  global.mGlobalCTFlag = 1;
  global.mColorResolution = 8;
  global.mSortFlag = 0;
  global.mLoopingFlag = 0;
  global.mLoopCount = 0;
  global.mAspectByte = 0;
  if (comment) {
    std::unique_ptr<QvGIFComment> copy(new (std::nothrow) QvGIFComment(*comment));
    QV_THROW_IF_NULL(copy, kQvErrMemory);
    global.AppendComment(copy.get());
    copy.release();
  }

  QvIndexedImage* own = ImageOf(frame);
  QvGIFFrameInfo* ownRecord = RecordOf(frame);
  u8 index = 0;
  u8 leastUsed = 0, nearest = 0;
  bool merge = false;
  QvColorTable table = *own->GetColorTablePtr();
  if (!frame->GetTransparencyFlag()) {
    u32 hist[kQvIndexCount];
    own->CalcHistogram(hist);
    const OneFrameTable plan = PlanOneFrameTable(table, hist);
    if (plan.merge) {
      // A larger table would cost a bit per pixel: the least missed entry gives way.
      own->FindLeastSigIndex(hist, 5, leastUsed, nearest);
      index = leastUsed;
      merge = true;
    } else {
      table.SetTableSize(plan.size);
      index = plan.index;
    }
  }

  // Pixels change only where transparency is resolved or an entry gives way: only then is the frame
  // copied. Otherwise its own pixels are written under a copy of its table.
  std::unique_ptr<QvImage> duplicate;
  QvIndexedImage* image = own;
  QvGIFFrameInfo record(*ownRecord);
  if (frame->GetTransparencyFlag() || merge) {
    duplicate.reset(frame->Duplicate());
    auto* c = dynamic_cast<QvGIFFrame*>(duplicate.get());
    QV_THROW_IF_NULL(c, kQvErrMemory);
    image = ImageOf(c);
    if (merge) {
      image->RemapIndex(leastUsed, nearest);
    } else {
      c->ResolveTransparencyToIndex(0);
      index = RecordOf(c)->mTransparentIndex;
      table = *image->GetColorTablePtr();
    }
    record = *RecordOf(c);
  }
  global.mBackgroundIndex = index;
  if (index >= table.GetTableSize()) table.SetTableSize(index + 1u);
  table.SetTableColor(index, frame->GetBackgroundColor());
  global.mGlobalCT = table;
  if (tableSize) *tableSize = table.GetTableSize();
  record.mLocalCTFlag = 0;
  // The file's screen is the frame's size, so the frame stands at its corner.
  record.mLeft = 0;
  record.mTop = 0;

  // The image is written under the table the file holds; the frame's own table comes back after.
  QvColorTable* imageTable = image->GetColorTablePtr();
  const QvColorTable kept = *imageTable;
  *imageTable = table;
  struct PutBack {
    QvColorTable* table;
    const QvColorTable& kept;
    ~PutBack() { *table = kept; }
  } putBack{imageTable, kept};

  file.SetLocation(location);
  bool created = false;
  try {
    if (create) {
      file.Create();
      created = true;
    }
    file.SetGlobalSize(image->GetWidth(), image->GetHeight());
    std::unique_ptr<QvGIFGlobalInfo> info(new (std::nothrow) QvGIFGlobalInfo(global));
    QV_THROW_IF_NULL(info, kQvErrMemory);
    file.SetGlobalInfo(info.release());
    file.SetNumberOfFrames(1);
    file.Open(create ? QvFile::kWrite : QvFile::kCount, 1, 0);
    file.SetLength(0);
    file.WriteNextFrame(image, &record);
    file.Close();
    return file.GetLength();
  } catch (...) {
    try {
      if (file.IsOpen()) file.Close();
    } catch (...) {
      // The write error is the one to report.
    }
    try {
      if (created) file.Delete();
    } catch (...) {
    }
    throw;
  }
}
