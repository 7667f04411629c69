#include "qvcode2/gif/QvGIFFrame.h"

#include <algorithm>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvIndexedImage.h"
#include "qvcode2/image/QvMaskRow.h"

namespace {

// Sizes of a constructor's image argument, checked each time: the order in which the base's
// arguments are worked out is not fixed.
u32 WidthOf(const QvIndexedImage* image) {
  if (!image) QV_THROW(kQvErrInternal);
  return image->GetWidth();
}

u32 HeightOf(const QvIndexedImage* image) {
  if (!image) QV_THROW(kQvErrInternal);
  return image->GetHeight();
}

// A copy of the image made without clearing it first: the copy writes every pixel (8-bit rows hold
// no padding).
std::unique_ptr<QvIndexedImage> UnclearedCopy(const QvIndexedImage* image) {
  std::unique_ptr<QvIndexedImage> copy(new (std::nothrow) QvIndexedImage(
      WidthOf(image), HeightOf(image), nullptr, QvDefaultRowBytesProc, nullptr, 0));
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *image;
  return copy;
}

// Some pixel within width x height of the mask has its black value.
bool HasBlack(const QvBitmapImage& mask, u32 width, u32 height) {
  width = std::min(width, mask.GetWidth());
  height = std::min(height, mask.GetHeight());
  if (width == 0 || height == 0) return false;
  const u8 black = mask.GetBitmapBlackValue();
  QvImageLock lock(mask);
  for (u32 y = 0; y < height; ++y)
    if (QvMaskRow::AnyHidden(lock.Pixels() + u64(y) * mask.GetRowBytes(), width, black)) return true;
  return false;
}

// Every pixel of the mask from the image: those holding index hidden, the others shown; the image and
// the mask have the same size and the mask's rows no spare bytes. Answers whether some pixel is
// hidden. Both are locked before a byte is written, so a failure leaves the mask as it was.
bool MaskFromIndex(const QvIndexedImage& image, QvBitmapImage& mask, u8 index) {
  const u32 width = image.GetWidth(), height = image.GetHeight();
  const u8 black = mask.GetBitmapBlackValue();
  QvImageLock pixels(image);
  QvImageLock bits(mask);
  bool any = false;
  for (u32 y = 0; y < height; ++y)
    any |= QvMaskRow::FromIndex(bits.Pixels() + u64(y) * mask.GetRowBytes(),
                                pixels.Pixels() + u64(y) * image.GetRowBytes(), width, index, black);
  return any;
}

// A mask that MaskFromIndex can fill in one pass: the image's size, rows of whole bytes only.
bool FillsInOnePass(const QvIndexedImage& image, const QvBitmapImage& mask) {
  return mask.GetWidth() == image.GetWidth() && mask.GetHeight() == image.GetHeight() &&
         mask.GetRowBytes() == (u64(image.GetWidth()) + 7) / 8;
}

}  // namespace

QvGIFFrameInfo* QvGIFFrame::GetDefaultFrameInfoPtr() {
  static QvGIFFrameInfo sDefaultFormatInfo;
  return &sDefaultFormatInfo;
}

QvGIFFrame::QvGIFFrame(u32 width, u32 height) : QvImage(width, height, kQvImageTypePlain) {
  QvGIFFrame::Init();
  try {
    mImage = GetNewImage(width, height);
    mMask = GetNewMask(width, height);
    SetupFormatInfo(mImage);
  } catch (...) {
    FreeImages();
    throw;
  }
}

QvGIFFrame::QvGIFFrame(const QvIndexedImage* image) : QvGIFFrame(UnclearedCopy(image)) {}

QvGIFFrame::QvGIFFrame(std::unique_ptr<QvIndexedImage> image)
    : QvImage(WidthOf(image.get()), HeightOf(image.get()), kQvImageTypePlain) {
  QvGIFFrame::Init();
  mImage = image.release();
  try {
    mMask = NewUnfilledMask(GetWidth(), GetHeight());
    SetupFormatInfo(mImage);
    SetTransparencyFromFormatInfo();
  } catch (...) {
    FreeImages();
    throw;
  }
}

QvGIFFrame::QvGIFFrame(const QvIndexedImage* image, const QvBitmapImage* mask)
    : QvImage(WidthOf(image), HeightOf(image), kQvImageTypePlain) {
  QvGIFFrame::Init();
  if (!mask) QV_THROW(kQvErrInternal);
  RequireFrameSize(*mask);
  try {
    mImage = GetNewImage(GetWidth(), GetHeight());
    mMask = GetNewMask(GetWidth(), GetHeight());
    *mImage = *image;
    *mMask = *mask;
    SetupFormatInfo(mImage);
    SetTransparencyFlag(CheckMaskForBlack());
  } catch (...) {
    FreeImages();
    throw;
  }
}

QvGIFFrame::QvGIFFrame(const QvGIFFrame& other)
    : QvImage(other.GetWidth(), other.GetHeight(), kQvImageTypePlain) {
  QvGIFFrame::Init();
  *this = other;
}

QvGIFFrame& QvGIFFrame::operator=(const QvGIFFrame& other) {
  if (!other.mImage || !other.mMask) QV_THROW(kQvErrInternal);
  // Not cleared: the copy below writes every byte of an image of the same size (8-bit rows hold no
  // padding).
  std::unique_ptr<QvIndexedImage> image(new (std::nothrow) QvIndexedImage(
      other.mImage->GetWidth(), other.mImage->GetHeight(), nullptr, QvDefaultRowBytesProc, nullptr, 0));
  QV_THROW_IF_NULL(image, kQvErrMemory);
  *image = *other.mImage;
  std::unique_ptr<QvBitmapImage> mask(GetNewMask(other.mMask->GetWidth(), other.mMask->GetHeight()));
  *mask = *other.mMask;
  FreeImages();
  mImage = image.release();
  mMask = mask.release();
  mBackground = other.mBackground;
  // The frame's size is its parts' size, or drawing and the mask scans would leave them.
  QvImage::SetSize(other.GetWidth(), other.GetHeight());
  return *this;
}

QvGIFFrame::~QvGIFFrame() { FreeImages(); }

void QvGIFFrame::Init() {
  mImage = nullptr;
  mMask = nullptr;
  mBackground = kDefaultBackground;
}

void QvGIFFrame::FreeImages() {
  delete mImage;
  mImage = nullptr;
  delete mMask;
  mMask = nullptr;
}

QvImage* QvGIFFrame::Duplicate() {
  auto* copy = new (std::nothrow) QvGIFFrame(*this);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  return copy;
}

QvIndexedImage* QvGIFFrame::GetNewImage(u32 width, u32 height) {
  auto* image = new (std::nothrow) QvIndexedImage(width, height, nullptr, QvDefaultRowBytesProc, nullptr, 1);
  QV_THROW_IF_NULL(image, kQvErrMemory);
  return image;
}

QvBitmapImage* QvGIFFrame::GetNewMask(u32 width, u32 height) {
  std::unique_ptr<QvBitmapImage> mask(NewUnfilledMask(width, height));
  // Filled once, in the mask's own background.
  mask->SetBufferToBackground();
  return mask.release();
}

QvBitmapImage* QvGIFFrame::NewUnfilledMask(u32 width, u32 height) {
  auto* mask = new (std::nothrow) QvBitmapImage(width, height, QvDefaultRowBytesProc, nullptr, 0);
  QV_THROW_IF_NULL(mask, kQvErrMemory);
  mask->SetBitmapBlackValue(kMaskBlack);
  mask->SetBackgroundColor(kMaskBackground);
  return mask;
}

void QvGIFFrame::SetupFormatInfo(QvIndexedImage* image) {
  if (!image) QV_THROW(kQvErrInternal);
  if (dynamic_cast<QvGIFFrameInfo*>(image->GetFormatInfo())) return;
  std::unique_ptr<QvGIFFrameInfo> record(static_cast<QvGIFFrameInfo*>(GetDefaultFrameInfoPtr()->Duplicate()));
  record->mLeft = 0;
  record->mTop = 0;
  record->mWidth = u16(image->GetWidth());
  record->mHeight = u16(image->GetHeight());
  record->mLocalCTFlag = 1;
  record->mLocalCT = *image->GetColorTablePtr();
  record->mLZWMinCodeSize = 8;
  image->SetFormatInfo(record.release());
}

QvIndexedImage* QvGIFFrame::GetImagePtr() const {
  if (!mImage) QV_THROW(kQvErrInternal);
  return mImage;
}

QvBitmapImage* QvGIFFrame::GetMaskPtr() const {
  if (!mMask) QV_THROW(kQvErrInternal);
  return mMask;
}

void QvGIFFrame::RequireFrameSize(const QvImage& part) const {
  if (part.GetWidth() != GetWidth() || part.GetHeight() != GetHeight()) QV_THROW(kQvErrParam);
}

QvIndexedImage* QvGIFFrame::SwapImagePtr(QvIndexedImage* image) {
  if (!image || !image->GetFormatInfo() || !mImage) QV_THROW(kQvErrInternal);
  RequireFrameSize(*image);
  QvIndexedImage* previous = mImage;
  mImage = image;
  return previous;
}

QvBitmapImage* QvGIFFrame::SwapMaskPtr(QvBitmapImage* mask) {
  if (!mask || !mMask) QV_THROW(kQvErrInternal);
  RequireFrameSize(*mask);
  QvGIFFrameInfo* record = RequireRecord();
  const bool transparent = HasBlack(*mask, GetWidth(), GetHeight());
  QvBitmapImage* previous = mMask;
  mMask = mask;
  record->mTransparencyFlag = transparent;
  return previous;
}

QvIndexedImage* QvGIFFrame::OrphanImagePtr() {
  QvIndexedImage* image = mImage;
  mImage = nullptr;
  return image;
}

QvBitmapImage* QvGIFFrame::OrphanMaskPtr() {
  QvBitmapImage* mask = mMask;
  mMask = nullptr;
  return mask;
}

QvImgFmtFrameInfo* QvGIFFrame::GetFormatInfo() { return GetImagePtr()->GetFormatInfo(); }

void QvGIFFrame::SetFormatInfo(QvImgFmtFrameInfo* record) {
  if (!record) QV_THROW(kQvErrInternal);
  GetImagePtr()->SetFormatInfo(record);
}

QvImgFmtFrameInfo* QvGIFFrame::ReleaseFormatInfo() { return GetImagePtr()->ReleaseFormatInfo(); }

QvGIFFrameInfo* QvGIFFrame::RequireRecord() const {
  auto* record = dynamic_cast<QvGIFFrameInfo*>(GetImagePtr()->GetFormatInfo());
  if (!record) QV_THROW(kQvErrInternal);
  return record;
}

void QvGIFFrame::RequireImageAndMask() const {
  GetImagePtr();
  GetMaskPtr();
}

u8 QvGIFFrame::GetTransparencyFlag() const { return RequireRecord()->mTransparencyFlag; }

u8 QvGIFFrame::GetTransparencyIndex() const { return RequireRecord()->mTransparentIndex; }

void QvGIFFrame::SetTransparencyFlag(u8 flag) { RequireRecord()->mTransparencyFlag = flag; }

bool QvGIFFrame::CheckMaskForBlack() const { return HasBlack(*GetMaskPtr(), GetWidth(), GetHeight()); }

void QvGIFFrame::SetTransparencyToNone() {
  QvGIFFrameInfo* record = RequireRecord();
  QvBitmapImage* mask = GetMaskPtr();
  QvBitmapColor background;
  mask->GetBackgroundColor(background);
  mask->SetBackgroundColor(kMaskBackground);
  try {
    mask->SetBufferToBackground();
  } catch (...) {
    mask->SetBackgroundColor(background);
    throw;
  }
  mask->SetBackgroundColor(background);
  record->mTransparencyFlag = 0;
}

void QvGIFFrame::ChangeTransparencyByIndex(u8 index, QvBitmapColor colour) {
  RequireImageAndMask();
  QvGIFFrameInfo* record = RequireRecord();
  const u32 width = std::min({GetWidth(), mImage->GetWidth(), mMask->GetWidth()});
  const u32 height = std::min({GetHeight(), mImage->GetHeight(), mMask->GetHeight()});
  if (width == 0 || height == 0) return;
  const u8 black = mMask->GetBitmapBlackValue();
  const u8 bit = colour == kQvBitmapBlack ? black : u8(black ^ 1);
  bool matched = false;
  {
    QvImageLock image(*mImage);
    QvImageLock mask(*mMask);
    for (u32 y = 0; y < height; ++y) {
      const u8* row = image.Pixels() + u64(y) * mImage->GetRowBytes();
      for (u32 x = 0; x < width; ++x)
        if (row[x] == index) {
          QvBitmapImage::SetPixel(mask.Pixels(), mMask->GetRowBytes(), x, y, bit);
          matched = true;
        }
    }
  }
  if (matched) record->mTransparencyFlag = CheckMaskForBlack();
}

void QvGIFFrame::SetTransparencyToIndex(u8 index) {
  RequireImageAndMask();
  QvGIFFrameInfo* record = RequireRecord();
  if (mImage->GetWidth() == GetWidth() && mImage->GetHeight() == GetHeight() && FillsInOnePass(*mImage, *mMask)) {
    // Every bit written from the pixels at once: nothing to clear first or put back on failure.
    record->mTransparencyFlag = MaskFromIndex(*mImage, *mMask, index);
    return;
  }
  const u8 flag = record->mTransparencyFlag;
  std::unique_ptr<QvImage> kept(mMask->Duplicate());
  auto* saved = dynamic_cast<QvBitmapImage*>(kept.get());
  if (!saved) QV_THROW(kQvErrMemory);
  try {
    SetTransparencyToNone();
    AddIndexToTransparency(index);
  } catch (...) {
    delete mMask;
    mMask = saved;
    kept.release();
    record->mTransparencyFlag = flag;
    throw;
  }
}

void QvGIFFrame::SetTransparencyFromFormatInfo() {
  RequireImageAndMask();
  const QvGIFFrameInfo* record = RequireRecord();
  if (record->mTransparencyFlag) {
    SetTransparencyToIndex(record->mTransparentIndex);
  } else {
    SetTransparencyToNone();
  }
}

void QvGIFFrame::RemapMaskedToIndex(u8 index) {
  RequireImageAndMask();
  const u32 width = std::min({GetWidth(), mImage->GetWidth(), mMask->GetWidth()});
  const u32 height = std::min({GetHeight(), mImage->GetHeight(), mMask->GetHeight()});
  if (width == 0 || height == 0) return;
  const u8 black = mMask->GetBitmapBlackValue();
  QvImageLock image(*mImage);
  QvImageLock mask(*mMask);
  for (u32 y = 0; y < height; ++y) {
    u8* row = image.Pixels() + u64(y) * mImage->GetRowBytes();
    for (u32 x = 0; x < width; ++x)
      if (QvBitmapImage::GetPixel(mask.Pixels(), mMask->GetRowBytes(), x, y) == black) row[x] = index;
  }
}

void QvGIFFrame::ResolveTransparencyToIndex(u8 force) {
  RequireImageAndMask();
  QvGIFFrameInfo* record = RequireRecord();
  if (!record->mTransparencyFlag && !force) return;

  u32 hist[kQvIndexCount];
  mImage->CalcHistogramMasked(hist, mMask);
  QvColorTable* table = mImage->GetColorTablePtr();
  u32 n = std::min(table->GetTableSize(), kQvIndexCount);
  // Opaque pixels may hold values past the palette; the index chosen must be free among all 256. When
  // none is, the palette takes in those values (black, as they draw now) so that one can be merged.
  if (QvIndexedImage::CountHistogramUsed(hist, kQvIndexCount) == kQvIndexCount && n < kQvIndexCount) {
    table->SetTableSize(kQvIndexCount);
    n = kQvIndexCount;
  }
  const u32 used = QvIndexedImage::CountHistogramUsed(hist, n);

  u8 chosen = 0;
  if (used == 64 || used == 128 || used == 256) {
    // One more entry would cost a bit per pixel: give the least missed entry's pixels to their
    // nearest colour instead.
    u8 nearest = 0;
    mImage->FindLeastSigIndex(hist, 5, chosen, nearest);
    mImage->RemapIndex(chosen, nearest);
  } else if (used == n) {
    // Some value past the palette is free: had all 256 been used, the palette would hold 256 entries.
    u32 free = n;
    while (free < kQvIndexCount - 1 && hist[free] != 0) ++free;
    // Entries between the old end and the new one keep the black their pixels draw with now.
    table->SetTableSize(free + 1);
    table->SetTableColor(free, mBackground);
    chosen = u8(free);
  } else {
    u8 found = 0;
    chosen = u8(QvIndexedImage::FindHistogramFirstUnused(hist, n, found));
  }
  RemapMaskedToIndex(chosen);
  record->mTransparentIndex = chosen;
}

void QvGIFFrame::SetOperationBufferSize(QvIntPoint32 size) {
  RequireImageAndMask();
  mImage->SetOperationBufferSize(size);
  mMask->SetOperationBufferSize(size);
  QvImage::SetOperationBufferSize(size);
}

void QvGIFFrame::DrawAsRGBMasked(QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvGIFFrame::BlendAsRGBAtRatio(float, QvImage*, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvGIFFrame::MaskRGB(QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvGIFFrame::BlendRGB(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

void QvGIFFrame::BlendRGBMasked(float, QvUnsRect32, QvUnsPoint32, u32, u16, u16, u16, u16, void*, u32, void*) {
  QV_THROW(kQvErrNotSupported);
}

