/*
 * Converts between pictures and offscreen worlds and moves pictures through the current scrap. An
 * offscreen becomes a picture by recording one CopyBits of its pixels into a fresh offscreen of
 * the same depth, bounds and colour table, while a guard puts the caller's port and device back.
 * Scrap calls throw on any error, mapped through McMacErrorToQv; the one exception is
 * McFlavorIsOnScrap, which answers false for a missing flavour.
 */
#include "mccode2/McPICTUtil.h"

#include "mccode2/McErrors.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvGWorldImage.h"

namespace {

// Restores the current port and device when the scope ends.
class SavedGWorld {
 public:
  SavedGWorld() { GetGWorld(&mPort, &mDevice); }
  ~SavedGWorld() { SetGWorld(mPort, mDevice); }
  SavedGWorld(const SavedGWorld&) = delete;
  SavedGWorld& operator=(const SavedGWorld&) = delete;

 private:
  CGrafPtr mPort = nullptr;
  GDHandle mDevice = nullptr;
};

// Narrows the status to OSErr only for the mapping; the full status still travels as the platform
// code.
void ThrowIfScrapError(OSStatus err) {
  if (err != noErr) QV_THROW_OS(McMacErrorToQv(OSErr(err)), err);
}

ScrapRef CurrentScrap() {
  ScrapRef scrap = nullptr;
  ThrowIfScrapError(GetCurrentScrap(&scrap));
  return scrap;
}

}  // namespace

// Delegates the whole job to QvGWorldFromPicture.
GWorldPtr McPICTUtil::PICTToGWorld(PicHandle picture) { return QvGWorldFromPicture(picture); }

PicHandle McPICTUtil::GWorldToPICT(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  // Made before any SetGWorld, so the caller's port and device come back on both the normal and
  // the thrown path.
  SavedGWorld saved;
  PixMapHandle sourcePixels = GetGWorldPixMap(world);
  if (!LockPixels(sourcePixels)) QV_THROW(kQvErrMemory);
  const Rect bounds = (**sourcePixels).bounds;
  CTabHandle table = nullptr;
  GWorldPtr copy = nullptr;
  PicHandle picture = nullptr;
  try {
    CTabHandle sourceTable = (**sourcePixels).pmTable;
    // The table is copied only when the source has a non-empty one; otherwise NewGWorld gets null
    // and uses the default table for the depth.
    if (sourceTable && *sourceTable && (**sourceTable).ctSize != 0) table = QvDupColorTable(sourceTable, 0);
    const OSErr err = NewGWorld(&copy, (**sourcePixels).pixelSize, &bounds, table, nullptr, 0);
    // Unlocked before the error check, so a failed NewGWorld leaves the source pixels unlocked.
    UnlockPixels(sourcePixels);
    if (err != noErr || !copy) QV_THROW_OS(kQvErrMemory, err);
    SetGWorld(copy, nullptr);
    // The frame is the source bounds, with 0x00480000 as 72 dpi in Fixed for both directions.
    const OpenCPicParams params{bounds, 0x00480000, 0x00480000, -2, 0, 0};
    picture = OpenCPicture(&params);
    if (QDError() != noErr || !picture) QV_THROW_OS(kQvErrMemory, QDError());
    PixMapHandle copyPixels = GetGWorldPixMap(copy);
    // If a lock fails, the recording is closed before the throw, and the catch then kills the
    // picture.
    if (!LockPixels(copyPixels) || !LockPixels(sourcePixels)) {
      ClosePicture();
      QV_THROW(kQvErrMemory);
    }
    // The copy is the current port, so this CopyBits is what the open picture records.
    CopyBits(*sourcePixels, *copyPixels, &bounds, &bounds, srcCopy, nullptr);
    UnlockPixels(copyPixels);
    UnlockPixels(sourcePixels);
    ClosePicture();
    if (QDError() != noErr) QV_THROW_OS(kQvErrMemory, QDError());
  } catch (...) {
    KillPicture(picture);
    DisposeGWorld(copy);
    if (table) DisposeCTable(table);
    throw;
  }
  // The offscreen and the table copy were needed only for the recording.
  DisposeGWorld(copy);
  if (table) DisposeCTable(table);
  return picture;
}

void McPICTUtil::PutPICTOntoScrap(PicHandle picture, u8 clearFirst) {
  // The picture is handled as a plain handle: its whole size becomes the flavour's data, and it
  // stays locked while the scrap copies it.
  Handle data = reinterpret_cast<Handle>(picture);
  QV_THROW_IF_NULL(data, kQvErrInternal);
  QV_THROW_IF_NULL(*data, kQvErrInternal);
  if (clearFirst) ThrowIfScrapError(ClearCurrentScrap());
  HLock(data);
  const OSStatus err =
      PutScrapFlavor(CurrentScrap(), kScrapFlavorTypePicture, kScrapFlavorMaskNone, GetHandleSize(data), *data);
  HUnlock(data);
  ThrowIfScrapError(err);
}

// Asks for the size first, allocates that much and reads into it; a failed read frees the new
// handle before the throw, so picture is set only on success.
void McPICTUtil::GetPICTFromScrap(PicHandle& picture) {
  ScrapRef scrap = CurrentScrap();
  Size size = 0;
  ThrowIfScrapError(GetScrapFlavorSize(scrap, kScrapFlavorTypePicture, &size));
  Handle data = NewHandle(size);
  if (!data) QV_THROW_OS(kQvErrMemory, MemError());
  HLock(data);
  const OSStatus err = GetScrapFlavorData(scrap, kScrapFlavorTypePicture, &size, *data);
  HUnlock(data);
  if (err != noErr) {
    DisposeHandle(data);
    ThrowIfScrapError(err);
  }
  picture = reinterpret_cast<PicHandle>(data);
}

// Only the error matters: not found answers false, any other error throws, and the flags are
// unused.
bool McFlavorIsOnScrap(ScrapFlavorType flavor) {
  ScrapFlavorFlags flags = 0;
  const OSStatus err = GetScrapFlavorFlags(CurrentScrap(), flavor, &flags);
  if (err == scrapFlavorNotFoundErr) return false;
  ThrowIfScrapError(err);
  return true;
}
