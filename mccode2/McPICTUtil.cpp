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

class SavedHandleState {
 public:
  explicit SavedHandleState(Handle h) : mHandle(h), mState(HGetState(h)) {}
  ~SavedHandleState() { HSetState(mHandle, mState); }
  SavedHandleState(const SavedHandleState&) = delete;
  SavedHandleState& operator=(const SavedHandleState&) = delete;

 private:
  Handle mHandle;
  SInt8 mState;
};

}  // namespace

GWorldPtr McPICTUtil::PICTToGWorld(PicHandle picture) {
  QV_THROW_IF_NULL(picture, kQvErrInternal);
  Handle h = reinterpret_cast<Handle>(picture);
  SavedHandleState state(h);
  SavedGWorld saved;
  HNoPurge(h);
  Rect frame;
  QDGetPictureBounds(picture, &frame);
  OffsetRect(&frame, SInt16(-frame.left), SInt16(-frame.top));
  GWorldPtr world = nullptr;
  const OSErr err = NewGWorld(&world, 32, &frame, nullptr, nullptr, 0);
  if (err != noErr || !world) QV_THROW_OS(kQvErrMemory, err);
  SetGWorld(world, nullptr);
  PixMapHandle pm = GetGWorldPixMap(world);
  LockPixels(pm);
  EraseRect(&frame);
  DrawPicture(picture, &frame);
  UnlockPixels(pm);
  return world;
}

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
