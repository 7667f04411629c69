#pragma once
// The crop tool's marquee as the document's Crop command sees it: the rectangle shown on the canvas,
// in logical-screen pixels, and a way to take it away once the crop is made. The crop tool installs
// its marquee; with none installed there is never a marquee.

#include "qvcode2/base/QvGeometry.h"

class KLCropMarquee {
 public:
  virtual ~KLCropMarquee() = default;

  // Empty when no marquee is shown.
  virtual QvIntRect32 GetCropRect() const = 0;
  // Removes the marquee from the canvas.
  virtual void InvalidateCropRect() = 0;

  // The installed marquee; null when none. Not owned.
  static KLCropMarquee* Installed() { return sInstalled; }
  static void Install(KLCropMarquee* marquee) { sInstalled = marquee; }

 private:
  static inline KLCropMarquee* sInstalled = nullptr;
};
