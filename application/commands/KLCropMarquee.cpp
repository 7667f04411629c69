/*
 * Supplies the marquee in use, a test's installed one before the static default, whose rectangle
 * and removal both go to the canvas tools' crop attachment.
 */
#include "application/commands/KLCropMarquee.h"

#include "application/controls/CCropAttachment.h"
#include "application/controls/KLCanvasTools.h"

KLCropMarquee& KLCropMarquee::Get() {
  static KLCropMarquee tool;
  return sInstalled != nullptr ? *sInstalled : tool;
}

QvIntRect32 KLCropMarquee::GetCropRect() const { return KLCanvasTools::GetCropAttachment().GetCropRect(); }

void KLCropMarquee::InvalidateCropRect() { KLCanvasTools::GetCropAttachment().InvalidateCropRect(); }
