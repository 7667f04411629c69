#pragma once
// Images whose pixels live in a QuickDraw offscreen, so that the platform can draw, record and
// hand them on while the image model crops, pastes, resizes and draws them as RGB.
//
// Offscreen layouts, by type (QvGWorldType):
//   0  1 bit, set = black                  image type 4, 1 bit × 1 channel
//   1  8 bits indexing the grey table (40)  image type 4, 8 bits × 1 channel
//   2  8 bits indexing a colour table       image type 5, 8 bits × 1 channel
//   3  16 bits: red 14-10, green 9-5, blue 4-0    image type 1, 16 bits × 1 channel
//   4  32 bits: pad, red, green, blue       image type 2, 8 bits × 4 channels
// Row bytes are the offscreen's own.

#include "platform/toolbox/QDOffscreen.h"
#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvBuffer.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/image/QvRealImage.h"

class QvBitmapImage;
class QvColorTable;
class QvGrayscaleImage;
class QvIndexedImage;
class QvRGBImage;

enum QvGWorldType : u8 {
  kQvGWorld1Bit = 0,
  kQvGWorld8BitGray = 1,
  kQvGWorld8BitIndexed = 2,
  kQvGWorld16Bit = 3,
  kQvGWorld32Bit = 4,
};

// The offscreen's type by its pixel size (8 bits: grey when its table has the grey table's seed,
// 40); 21 for any other pixel size, 27 for a null offscreen.
QvGWorldType QvGetGWorldType(GWorldPtr world);
// {h = width, v = height} of the pixel map's bounds.
QvUnsPoint16 QvGetGWorldSize(GWorldPtr world);
// size field + 1 entries, each component the high byte of the 16-bit one; the handle's state is
// kept. 1 for an empty or purged handle.
QvColorTable QvColorTableFromCTab(CTabHandle table);
// A copy of the table (flags 0), with a new seed when asked; 2 when it cannot be had. The caller
// disposes of it (DisposeCTable).
CTabHandle QvDupColorTable(CTabHandle table, u8 newSeed);
// A 256-entry table of the given colours (value i, components × 256, black past the table's
// entries) under a new seed; 2 when it cannot be had.
CTabHandle QvCTabFromColorTable(const QvColorTable& table);
// New images of the offscreen's pixels; the caller owns them. The offscreen must be of the
// matching type (21 otherwise); 2 when its pixels cannot be locked.
QvBitmapImage* QvBitmapFromGWorld(GWorldPtr world);
QvGrayscaleImage* QvGrayscaleFromGWorld(GWorldPtr world);
QvIndexedImage* QvIndexedFromGWorld(GWorldPtr world);
// 16 or 32 bits.
QvRGBImage* QvRGBFromGWorld(GWorldPtr world);
// A 32-bit offscreen of the picture's frame moved to 0, 0, erased and drawn; the caller owns it.
// The current port and device and the handle's state are kept; 2 when the offscreen cannot be made.
GWorldPtr QvGWorldFromPicture(PicHandle picture);

// The pixel buffer of an offscreen image: locking locks the offscreen's pixels; freeing an
// allocated buffer disposes of the offscreen.
class QvGWorldBuffer : public QvBaseBuffer {
 public:
  ~QvGWorldBuffer() override;
  // Raises 37: an offscreen is not cloned this way.
  QvBaseBuffer* Clone() const override;
  void SetGWorldPtr(GWorldPtr world) { mGWorld = world; }
  GWorldPtr GetGWorldPtr() const { return mGWorld; }

 protected:
  void* LockSelf() override;
  void UnlockSelf() const override;
  void AllocSelf(u32 size) override;
  void FreeSelf() override;

 private:
  GWorldPtr mGWorld = nullptr;
};

class QvGWorldImage : public QvRealImage {
 public:
  // A new offscreen of the type (for type 2 with the given colours, the system palette without);
  // fill clears the pixels (all bytes 0). 2 when the offscreen cannot be made.
  QvGWorldImage(u32 width, u32 height, QvGWorldType type, const QvColorTable* table, u8 fill);
  // adopt: the image draws from that offscreen and never disposes of it. Otherwise a new offscreen
  // of the same size and type (and table, for type 2), pixels not copied.
  QvGWorldImage(GWorldPtr world, u8 adopt);
  ~QvGWorldImage() override;

  GWorldPtr GetGWorldPtr() const { return mGWorld; }
  QvGWorldType GetGWorldType() const;
  // Makes the offscreen the current port.
  void SetGWorldAsPort() const;
  // The plain image of the type holding the same pixels: bitmap, grayscale, indexed (with the
  // offscreen's table) or RGB (16 and 32 bits). The caller owns it.
  QvRealImage* GWorldToCanonical() const;

  // A new offscreen image of the same type, size and pixels (an image without an offscreen gives
  // another one without).
  QvImage* Duplicate() override;
  void SetSize(u32 width, u32 height) override;
  // srcRect must lie inside the image (21); an image without an offscreen draws nothing.
  void DrawAsRGB(QvUnsRect32 srcRect, QvUnsPoint32 dstPt, u32 dstRowBytes, u16 pixelBytes, u16 rIndex, u16 gIndex,
                 u16 bIndex, void* dst) const override;
  QvImage* Rotate(float angle, const QvRGBColor& background) override;
  QvImage* Rotate(float angle) override;
  using QvRealImage::Resize;
  // Resampled for grey, indexed and 32-bit offscreens; 1-bit and 16-bit ones give a cleared image.
  QvImage* Resize(u32 width, u32 height) override;
  QvRealImage* GetSelf(QvUnsRect32 rect) override;
  // The source must have this image's depth (21 otherwise).
  void SetSelf(const QvUnsPoint32& pt, QvRealImage* src) override;
  void SetBufferToBackground() override;
  void AllocBuffer() override;
  void FreeBuffer() override;

  void RealAllocBuffer(u32 width, u32 height, QvGWorldType type, const QvColorTable* table);
  // Takes size, type tag, depth and row bytes from the offscreen; nothing without one.
  void MakeRealImageSane();

 private:
  // No offscreen, 0 × 0.
  QvGWorldImage();
  QvGWorldBuffer* Buffer() const { return static_cast<QvGWorldBuffer*>(GetBuffer()); }
  // The offscreen's colour table as image colours (type 2).
  QvColorTable Colors() const;

  GWorldPtr mGWorld = nullptr;
};
