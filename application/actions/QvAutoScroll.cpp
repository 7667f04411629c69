#include "application/actions/QvAutoScroll.h"

#include "platform/framework/LScroller.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvErrorCode.h"

namespace {

// The step towards the edge the mouse approaches, or 0. low and high are the scroller's edges,
// position the mouse's distance from the image's scrolled origin.
long EdgeStep(long moved, long position, long low, long high, long margin, long step) {
  if (moved > 0 && position > high - margin) return step;
  if (moved < 0 && position < low + margin) return -step;
  return 0;
}

// One axis of the pinning: image at `image`, frame at `frame` of length frameLength, image length
// imageLength; a step d moves the image to image - d.
void PinStep(long& d, long image, long frame, long frameLength, long imageLength) {
  if (frame < image - d) {
    if (image <= frame) {
      d = image - frame;
    } else if (d < 0) {
      d = 0;
    }
  } else if (imageLength + image - d < frame + frameLength) {
    if (image + imageLength >= frame + frameLength) {
      d = image - frame + imageLength - frameLength;
    } else if (d > 0) {
      d = 0;
    }
  }
}

}  // namespace

QvScrollSteps QvHandleAutoScroll(LScroller* scroller, LView* view, long margin, long step, Point previous,
                                 Point current, u8 refresh) {
  QV_THROW_IF_NULL(scroller, kQvErrInternal);
  QV_THROW_IF_NULL(view, kQvErrInternal);
  Rect scrollerFrame{}, viewFrame{};
  scroller->CalcLocalFrameRect(scrollerFrame);
  view->CalcLocalFrameRect(viewFrame);
  SDimension32 image{0, 0};
  view->GetImageSize(image);
  SPoint32 position{0, 0};
  view->GetScrollPosition(position);

  QvScrollSteps steps;
  if (viewFrame.right - viewFrame.left < image.width) {
    steps.h = EdgeStep(long(current.h) - previous.h, long(current.h) - position.h, scrollerFrame.left,
                       scrollerFrame.right, margin, step);
  }
  if (viewFrame.bottom - viewFrame.top < image.height) {
    steps.v = EdgeStep(long(current.v) - previous.v, long(current.v) - position.v, scrollerFrame.top,
                       scrollerFrame.bottom, margin, step);
  }
  if (steps.h != 0 || steps.v != 0) QvScrollPinnedImageBy(view, steps.h, steps.v, refresh);
  return steps;
}

bool QvScrollPinnedImageBy(LView* view, long& dh, long& dv, u8 refresh) {
  QV_THROW_IF_NULL(view, kQvErrInternal);
  SPoint32 image{0, 0}, frame{0, 0};
  view->GetImageLocation(image);
  view->GetFrameLocation(frame);
  SDimension16 frameSize{0, 0};
  view->GetFrameSize(frameSize);
  SDimension32 imageSize{0, 0};
  view->GetImageSize(imageSize);
  if (dh != 0) PinStep(dh, image.h, frame.h, frameSize.width, imageSize.width);
  if (dv != 0) PinStep(dv, image.v, frame.v, frameSize.height, imageSize.height);
  if (dh == 0 && dv == 0) return false;
  view->ScrollImageBy(SInt32(dh), SInt32(dv), refresh != 0);
  return true;
}
