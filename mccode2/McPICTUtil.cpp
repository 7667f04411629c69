#include "mccode2/McPICTUtil.h"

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

}  // namespace

GWorldPtr McPICTUtil::PICTToGWorld(PicHandle picture) { return QvGWorldFromPicture(picture); }

PicHandle McPICTUtil::GWorldToPICT(GWorldPtr world) {
  QV_THROW_IF_NULL(world, kQvErrInternal);
  SavedGWorld saved;
  PixMapHandle sourcePixels = GetGWorldPixMap(world);
  if (!LockPixels(sourcePixels)) QV_THROW(kQvErrMemory);
  const Rect bounds = (**sourcePixels).bounds;
  CTabHandle table = nullptr;
  GWorldPtr copy = nullptr;
  PicHandle picture = nullptr;
  try {
    CTabHandle sourceTable = (**sourcePixels).pmTable;
    if (sourceTable && *sourceTable && (**sourceTable).ctSize != 0) table = QvDupColorTable(sourceTable, 0);
    const OSErr err = NewGWorld(&copy, (**sourcePixels).pixelSize, &bounds, table, nullptr, 0);
    UnlockPixels(sourcePixels);
    if (err != noErr || !copy) QV_THROW_OS(kQvErrMemory, err);
    SetGWorld(copy, nullptr);
    const OpenCPicParams params{bounds, 0x00480000, 0x00480000, -2, 0, 0};
    picture = OpenCPicture(&params);
    if (QDError() != noErr || !picture) QV_THROW_OS(kQvErrMemory, QDError());
    PixMapHandle copyPixels = GetGWorldPixMap(copy);
    if (!LockPixels(copyPixels) || !LockPixels(sourcePixels)) {
      ClosePicture();
      QV_THROW(kQvErrMemory);
    }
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
  DisposeGWorld(copy);
  if (table) DisposeCTable(table);
  return picture;
}
