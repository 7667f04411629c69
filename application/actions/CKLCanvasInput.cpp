#include "application/actions/CKLCanvasInput.h"

#include "application/actions/KLModifiers.h"
#include "application/controls/CQvFrameView.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LView.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

namespace {

// The canvas message that starts a drag of the frame, and the record its receivers read.
constexpr MessageT kMsgFrameDragStart = 30002;
struct DragStartRecord {
  void* drag;
  CQvFrameView* view;
  u32 item;
  u8 acceptable;
  SMouseDownEvent mouseDown;
};

CKLCanvasInput* sInstalled = nullptr;

// The factor of a magnification step: below 1:1 a divisor of the image, above it a multiplier.
long StepFactor(u8 mag) { return mag < CQvFrameView::kMagnification1to1 ? 1L << (4 - mag) : 1L << (mag - 4); }

}  // namespace

CKLCanvasInput& CKLCanvasInput::Get() {
  static CKLCanvasInput live;
  return sInstalled != nullptr ? *sInstalled : live;
}

void CKLCanvasInput::Install(CKLCanvasInput* input) { sInstalled = input; }

bool CKLCanvasInput::StillDown() { return ::StillDown(); }

Point CKLCanvasInput::GetMouse(LView& pane) {
  pane.FocusDraw();
  Point mouse{0, 0};
  ::GetMouse(&mouse);
  return mouse;
}

u16 CKLCanvasInput::GetModifiers() { return ::GetModifiers(); }

u8 CKLCanvasInput::GetMagnification(CQvFrameView& canvas) { return canvas.GetMagnification(); }

void CKLCanvasInput::ScalePointFromMag(u8 mag, long& x, long& y) {
  const long factor = StepFactor(mag);
  if (mag < CQvFrameView::kMagnification1to1) {
    x = long(i32(x * factor));
    y = long(i32(y * factor));
  } else {
    x = long(i32(x / factor));
    y = long(i32(y / factor));
  }
}

void CKLCanvasInput::ImageSizeForMag(u8 mag, long width, long height, long& outWidth, long& outHeight) {
  const long factor = StepFactor(mag);
  if (mag < CQvFrameView::kMagnification1to1) {
    outWidth = (width + factor - 1) / factor;
    outHeight = (height + factor - 1) / factor;
  } else {
    outWidth = width * factor;
    outHeight = height * factor;
  }
}

bool CKLCanvasInput::LocalToLogScr(CQvFrameView& canvas, long h, long v, long& x, long& y) {
  QvAnimation* animation = canvas.GetAnimation();
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  const u8 mag = GetMagnification(canvas);
  long imageWidth = 0, imageHeight = 0;
  ImageSizeForMag(mag, long(animation->GetGlobalWidth()), long(animation->GetGlobalHeight()), imageWidth,
                  imageHeight);
  SDimension16 frame{0, 0};
  canvas.GetFrameSize(frame);
  // An image smaller than the pane is shown centred.
  if (imageWidth < frame.width) h -= (frame.width - imageWidth) / 2;
  if (imageHeight < frame.height) v -= (frame.height - imageHeight) / 2;
  const bool inside = h >= 0 && h < imageWidth && v >= 0 && v < imageHeight;
  const long factor = StepFactor(mag);
  if (mag < CQvFrameView::kMagnification1to1) {
    h *= factor;
    v *= factor;
  } else {
    h /= factor;
    v /= factor;
  }
  x = h;
  y = v;
  return inside;
}

bool CKLCanvasInput::LogScrToQvImage(CQvFrameView& canvas, u32 x, u32 y, u32& px, u32& py) {
  QvAnimation* animation = canvas.GetAnimation();
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  const u32 current = canvas.GetCurrentFrame();
  QV_THROW_IF_NULL(current < animation->GetCount() ? animation->GetFrame(current) : nullptr, kQvErrInternal);
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(current));
  auto* record = frame != nullptr ? dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo()) : nullptr;
  QV_THROW_IF_NULL(record, kQvErrInternal);
  const u32 left = record->mLeft, top = record->mTop;
  if (x < left || y < top || x - left >= frame->GetWidth() || y - top >= frame->GetHeight()) return false;
  px = x - left;
  py = y - top;
  return true;
}

void CKLCanvasInput::StartFrameDrag(CQvFrameView& canvas, const SMouseDownEvent& click) {
  DragStartRecord record{nullptr, &canvas, 0, 0, click};
  canvas.ExecuteAttachments(kMsgFrameDragStart, &record);
}
