#pragma once
// The crop tool's marquee as the document's Crop command sees it: the rectangle shown on the canvas,
// in logical-screen pixels, and a way to take it away once the crop is made. Reached through Get(),
// so that a test can put a marquee of its own in place of the tool's (Install).

#include "qvcode2/base/QvGeometry.h"

class KLCropMarquee {
 public:
  virtual ~KLCropMarquee() = default;

  // The one in use: the installed one, else the crop tool's.
  static KLCropMarquee& Get();
  // Not owned; null goes back to the crop tool's.
  static void Install(KLCropMarquee* marquee) { sInstalled = marquee; }

  // Empty when no marquee is shown.
  virtual QvIntRect32 GetCropRect() const;
  // Removes the marquee from its canvas.
  virtual void InvalidateCropRect();

 private:
  static inline KLCropMarquee* sInstalled = nullptr;
};
