#pragma once
// Offscreens (GWorlds) and the image model: their type, size, depth and colour table, 32-bit
// offscreens copied into RGB images, and rectangle fills and copies of 32-bit offscreens (pixels
// pad, red, green, blue), which the playback's disposal compositing works with.

#include "platform/toolbox/QDOffscreen.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/image/QvColorTable.h"
#include "qvcode2/image/QvGWorldImage.h"

class QvImage;
class QvRGBImage;

class McGWorldUtil {
 public:
  using GWorldType = QvGWorldType;

  // 21 for a pixel size other than 1, 8, 16 or 32.
  static GWorldType GetGWorldType(GWorldPtr world) { return QvGetGWorldType(world); }
  static QvUnsPoint16 GetGWorldSize(GWorldPtr world) { return QvGetGWorldSize(world); }
  // The pixel size; 2 when the pixels cannot be locked.
  static u16 GetGWorldDepth(GWorldPtr world);
  // 1 for an empty or purged handle.
  static QvColorTable ColorTableFromCTabHandle(CTabHandle table) { return QvColorTableFromCTab(table); }
  // 27 for a null offscreen.
  static QvColorTable ColorTableFromGWorld(GWorldPtr world);
  // The caller disposes of the copy; 2 when it cannot be had.
  static CTabHandle DupColorTable(CTabHandle table, u8 newSeed) { return QvDupColorTable(table, newSeed); }
  // A new image of a 32-bit offscreen's pixels (21 for another depth); the caller owns it.
  static QvRGBImage* CreateRGBImageFromGWorld(GWorldPtr world);
  // The plain image of the offscreen's pixels: bitmap, indexed or RGB; an 8-bit grey offscreen
  // gives none, a 16-bit one raises 21, a null one 27.
  static QvImage* CreateImageFromGWorld(GWorldPtr world);

  // Rectangles and points address pixels from the pixel map's top-left corner. Both are clipped to
  // the offscreens, so a rectangle reaching past one never writes outside it; only 32-bit
  // offscreens are touched. A failed lock fills or copies nothing and reports nothing.
  static void FillGWorldRect32(GWorldPtr world, u8 alreadyLocked, const QvUnsRect16& rect, const QvRGBColor& colour);
  static void CopyGWorldRect32(GWorldPtr source, u8 sourceLocked, GWorldPtr dest, u8 destLocked,
                               const QvUnsRect16& rect, const QvUnsPoint16& destPoint);
};
