/*
 * Builds a picture by writing its bytes straight into a new handle: the header, then a direct-bits
 * section of 4 bytes per pixel that the image draws itself into, then the end code. The sized form
 * draws a resized copy and turns its errors into null.
 */
#include "lattice_lib/VMakePicFromImage.h"

#include <cstring>
#include <exception>

#include "platform/toolbox/PictFormat.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"

PicHandle VMakePicFromImage(QvImage* image) {
  QV_THROW_IF_NULL(image, kQvErrInternal);
  const u32 w = image->GetWidth(), h = image->GetHeight();
  // The width limit is the format's direct-bits maximum; the height limit is the largest SInt16.
  if (w > u32(pict::kMaxDirectWidth) || h > 0x7FFF) QV_THROW(kQvErrParam);
  const u64 rowBytes = 4 * u64(w);
  const u64 size = pict::ImagePictureSize(w, h);
  Handle handle = NewHandle(Size(size));
  QV_THROW_IF_NULL(handle, kQvErrMemory);
  HLock(handle);
  auto* bytes = reinterpret_cast<u8*>(*handle);
  pict::WriteImagePictureHead(bytes, w, h);
  u8* pixels = bytes + pict::kHeaderBytes + pict::kDirectBitsBytes;
  try {
    // Red, green and blue go to bytes 1, 2 and 3 of each pixel; byte 0 is zeroed by the loop
    // below. A side of 0 skips the drawing, and the header and end code are still written.
    if (w && h) image->DrawAsRGB(QvUnsRect32{0, 0, h, w}, QvUnsPoint32{0, 0}, u32(rowBytes), 4, 1, 2, 3, pixels);
  } catch (...) {
    HUnlock(handle);
    DisposeHandle(handle);
    throw;
  }
  for (u64 i = 0; i < rowBytes * h; i += 4) pixels[i] = 0;
  pict::WriteEnd(pixels + rowBytes * h);
  HUnlock(handle);
  return reinterpret_cast<PicHandle>(handle);
}

PicHandle VMakePicFromImage(QvImage* image, u32 width, u32 height) {
  if (!image) return nullptr;
  if (image->GetWidth() == width && image->GetHeight() == height) return VMakePicFromImage(image);
  QvImage* copy = nullptr;
  PicHandle picture = nullptr;
  try {
    // A null answer from Resize leaves picture null; copy is deleted on every path, including
    // after a caught error.
    copy = image->Resize(width, height);
    if (copy) picture = VMakePicFromImage(copy);
  } catch (const QvErrorCode&) {
    picture = nullptr;
  } catch (const std::exception&) {
    picture = nullptr;
  }
  delete copy;
  return picture;
}
