#include "application/controls/CGIFDisposalAttachment.h"

#include <algorithm>

#include "application/controls/CQvFrameView.h"
#include "application/document/KLPlayedFrames.h"
#include "mccode2/McGWorldUtil.h"
#include "platform/framework/LGWorld.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr OSErr kMemFullErr = -108;

// The frame's rectangle on the logical screen, clipped to it: a frame placed near the end of the
// 16-bit range would otherwise wrap round to the screen's other side.
bool ScreenRectOf(QvAnimation* animation, u32 index, QvUnsRect16& rect, const QvGIFFrameInfo*& record,
                  QvGIFFrame*& frame) {
  frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(index));
  if (frame == nullptr) return false;
  record = dynamic_cast<const QvGIFFrameInfo*>(frame->GetFormatInfo());
  if (record == nullptr) return false;
  const u32 width = std::min<u32>(animation->GetGlobalWidth(), 0xFFFF);
  const u32 height = std::min<u32>(animation->GetGlobalHeight(), 0xFFFF);
  const u64 right = std::min<u64>(u64(record->mLeft) + frame->GetWidth(), width);
  const u64 bottom = std::min<u64>(u64(record->mTop) + frame->GetHeight(), height);
  if (record->mLeft >= right || record->mTop >= bottom) return false;
  rect = {record->mLeft, record->mTop, u16(bottom), u16(right)};
  return true;
}

}  // namespace

CGIFDisposalAttachment::~CGIFDisposalAttachment() { DisposeGWorld(mSaveBuffer); }

void CGIFDisposalAttachment::Start(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, 27);
  Stop();
  const u32 width = animation->GetGlobalWidth(), height = animation->GetGlobalHeight();
  // The buffer is a second copy of the logical screen beside the canvas's offscreen: the two are
  // counted together, kQvErrTooLarge when they would pass what one read of the document may take.
  const QvReadBudget budget;
  QvChargeReadBytes(CQvFrameView::OffscreenBytes(width, height));
  QvChargeReadBytes(u64(width) * height * 4);
  // A QuickDraw rectangle cannot address a larger screen: too large for a buffer.
  if (width > 32767 || height > 32767) QV_THROW(kQvErrTooLarge);
  GWorldPtr buffer = nullptr;
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  OSErr err = NewGWorld(&buffer, 32, &bounds, nullptr, nullptr, 0);
  if (err == noErr && buffer == nullptr) err = kMemFullErr;
  if (err != noErr) {
    DisposeGWorld(buffer);
    QV_THROW(QvPPExceptionToErrorCode(err));
  }
  mSaveBuffer = buffer;
  mMessage = msg_AnyMessage;
  mPreparedFrame = kNoFrame;
  mStale = false;
}

void CGIFDisposalAttachment::Stop() {
  mMessage = msg_Nothing;
  mPreparedFrame = kNoFrame;
  mLooping = false;
  mStale = false;
  DisposeGWorld(mSaveBuffer);
  mSaveBuffer = nullptr;
}

void CGIFDisposalAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  bool answer = true;
  switch (message) {
    case msg_KLFrameViewErase:
      PrepareForNextFrame(static_cast<CQvFrameView*>(ioParam));
      answer = false;
      break;
    case msg_KLFrameViewCorners:
    case msg_KLFrameViewOnionSkin: answer = false; break;
    default: break;
  }
  SetExecuteHost(answer);
}

bool CGIFDisposalAttachment::FollowsPrepared(u32 current, u32 count) const {
  if (mStale || mPreparedFrame == kNoFrame || mPreparedFrame >= i64(count)) return false;
  if (i64(current) == mPreparedFrame + 1) return true;
  return mLooping && current == 0 && mPreparedFrame == i64(count) - 1;
}

void CGIFDisposalAttachment::PrepareForNextFrame(CQvFrameView* canvas) {
  if (canvas == nullptr || mSaveBuffer == nullptr) return;
  QvAnimation* animation = canvas->GetAnimation();
  if (animation == nullptr) return;
  const u32 count = animation->GetCount();
  const u32 current = canvas->GetCurrentFrame();
  if (current >= count || (i64(current) == mPreparedFrame && !mStale)) return;
  LGWorld* offscreen = canvas->GetGWorldPtr();
  if (offscreen == nullptr || offscreen->GetMacGWorld() == nullptr) return;
  GWorldPtr world = offscreen->GetMacGWorld();

  QvUnsRect16 rect{};
  const QvGIFFrameInfo* record = nullptr;
  QvGIFFrame* frame = nullptr;
  if (FollowsPrepared(current, count)) {
    const u32 previous = u32(mPreparedFrame);
    if (ScreenRectOf(animation, previous, rect, record, frame) && record->mHasGraphicControl) {
      if (record->mDisposal == kGIFDisposalPrevious) {
        McGWorldUtil::CopyGWorldRect32(mSaveBuffer, 0, world, 1, rect, {rect.left, rect.top});
      } else if (record->mDisposal == kGIFDisposalBackground) {
        McGWorldUtil::FillGWorldRect32(world, 1, rect, frame->GetBackgroundColor());
      }
    }
  } else {
    // The offscreen holds the editing view, another frame's composite or one the animation has
    // changed under: the frame is composed from the start.
    PixMapHandle map = GetGWorldPixMap(world);
    if (map == nullptr || *map == nullptr || GetPixBaseAddr(map) == nullptr) throw err_NilPointer;
    // Never past the offscreen: after a refused size change the screen may be larger.
    Rect bounds;
    offscreen->GetBounds(bounds);
    const u32 width = std::min<u32>(animation->GetGlobalWidth(), u32(std::max<SInt16>(bounds.right, 0)));
    const u32 height = std::min<u32>(animation->GetGlobalHeight(), u32(std::max<SInt16>(bounds.bottom, 0)));
    KLComposeBeforeFrame(*animation, current, canvas->GetBackgroundColor(),
                         KLScreenPixels{GetPixBaseAddr(map), u32(GetPixRowBytes(map)), width, height});
  }
  mPreparedFrame = current;
  mStale = false;
  if (ScreenRectOf(animation, current, rect, record, frame) && record->mHasGraphicControl &&
      record->mDisposal == kGIFDisposalPrevious) {
    McGWorldUtil::CopyGWorldRect32(world, 1, mSaveBuffer, 0, rect, {rect.left, rect.top});
  }
}
