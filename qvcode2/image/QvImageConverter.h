#pragma once
// Conversions between image classes that go through the drawing interface, so that they work for
// every image, the GIF frame included.

#include "qvcode2/base/QvTypes.h"

#include "qvcode2/image/QvRGBImage.h"

class QvColorTable;
class QvImage;

class QvImageConverter {
 public:
  // Gives dst the size of src (when it differs) and a copy of src's format record.
  static void SetupDestImage(const QvImage* src, QvImage* dst);
  // src drawn into dst, or into a new RGB image when dst is null (the caller owns it then); returns
  // the image drawn into. An RGB image too large to hold raises 2 before anything is drawn. A new
  // image is deleted when the conversion fails.
  static QvRGBImage* ToRGB(const QvImage* src, QvRGBImage* dst);
  // ToRGB as a value without a format record, for the images' conversion operators.
  static QvRGBImage ToRGBValue(const QvImage* src);
  // map (256 bytes) receives the grey level of every index: the value itself for a grey entry,
  // otherwise the luminance capped at 255 and truncated. Indexes past the palette read as black.
  // 27 for a null palette or map.
  static void MakeGrayMap(const QvColorTable* palette, u8* map);
};
