#include "application/commands/KLCropMarquee.h"

#include "application/controls/CCropAttachment.h"
#include "application/document/CGIFDoc.h"

KLCropMarquee& KLCropMarquee::Get() {
  static KLCropMarquee tool;
  return sInstalled != nullptr ? *sInstalled : tool;
}

QvIntRect32 KLCropMarquee::GetCropRect() const { return CGIFDoc::GetCropAttachment().GetCropRect(); }

void KLCropMarquee::InvalidateCropRect() { CGIFDoc::GetCropAttachment().InvalidateCropRect(); }
