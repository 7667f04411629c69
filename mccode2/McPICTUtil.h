#pragma once
// Pictures and offscreens: a picture drawn into a new 32-bit offscreen, and an offscreen recorded
// as a picture of one copy of itself at 72 dpi. Both leave the current port and device as they
// found them.

#include "platform/toolbox/MacScrap.h"
#include "qvcode2/base/QvTypes.h"
#include "platform/toolbox/QDPictures.h"

class McPICTUtil {
 public:
  // A 32-bit offscreen of the picture's frame moved to 0, 0, erased and drawn; the caller owns
  // it. 2 when it cannot be made.
  static GWorldPtr PICTToGWorld(PicHandle picture);
  // The caller owns the picture. 2 when the pixels cannot be locked or the offscreen or picture
  // cannot be made.
  static PicHandle GWorldToPICT(GWorldPtr world);

  // Puts the picture's data on the scrap as its 'PICT' flavour, after emptying the scrap when
  // clearFirst is set. Scrap errors are raised mapped, with the scrap's error as platform code.
  static void PutPICTOntoScrap(PicHandle picture, u8 clearFirst);
  // A new picture holding the scrap's 'PICT' data; the caller owns it. A scrap without a picture
  // raises the mapped "flavour not found" error.
  static void GetPICTFromScrap(PicHandle& picture);
};

// Whether the current scrap holds the flavour.
bool McFlavorIsOnScrap(ScrapFlavorType flavor);
