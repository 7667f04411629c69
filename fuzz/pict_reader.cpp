// Pictures come from the scrap and from drops: any bytes must play without a crash, reading
// nothing outside the handle, at the picture's own size and scaled.
#include "fuzz/FuzzSupport.h"
#include "platform/host/HeadlessHost.h"
#include "platform/toolbox/QDPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    host::StartHeadless(64, 48);
    return true;
  }();
  (void)ready;
  Handle h = nullptr;
  if (PtrToHand(data, &h, Size(size)) != noErr) return 0;
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, 48, 64};
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr) {
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    DrawPicture(pic, &frame);
    const Rect scaled{-5, 3, 40, 71};
    DrawPicture(pic, &scaled);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
  }
  KillPicture(pic);
  return 0;
}
