// The document's logical screen: changing its size with the frames kept at an anchor, and the free
// margins around the frames that bound how far it may shrink.

#include <algorithm>

#include "application/document/CGIFDoc.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

namespace {

constexpr u32 kMaxScreenSide = 65535;
constexpr i64 kMaxPosition = 65535;

// How far one axis moves: 0 keeps the near edge, 1 keeps the middle (each half truncated on its own,
// so 100 -> 101 moves nothing), 2 keeps the far edge.
i64 Shift(u8 part, u32 oldSize, u32 newSize) {
  switch (part) {
    case 1: return i64(newSize / 2) - i64(oldSize / 2);
    case 2: return i64(newSize) - i64(oldSize);
    default: return 0;
  }
}

struct Place {
  i64 left;
  i64 top;
};

QvGIFFrameInfo* RecordOf(QvImage* frame) {
  QV_THROW_IF_NULL(frame, 27);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(record, 27);
  return record;
}

Place Realigned(const QvGIFFrameInfo& record, QvKLFrameAlign align, u32 oldWidth, u32 oldHeight, u32 newWidth,
                u32 newHeight) {
  if (align >= kQvAlignCount) return {record.mLeft, record.mTop};
  return {record.mLeft + Shift(align % 3, oldWidth, newWidth), record.mTop + Shift(align / 3, oldHeight, newHeight)};
}

bool FitsField(const Place& place) {
  return place.left >= 0 && place.left <= kMaxPosition && place.top >= 0 && place.top <= kMaxPosition;
}

bool Inside(i64 left, i64 top, QvImage* frame, u32 width, u32 height) {
  return left >= 0 && top >= 0 && left + i64(frame->GetWidth()) <= i64(width) &&
         top + i64(frame->GetHeight()) <= i64(height);
}

}  // namespace

void CGIFDoc::ChangeLogicalSize(QvKLFrameAlign align, u32 width, u32 height, u8 notify) {
  QvAnimation* animation = GetAnimPtr();
  if (width == 0 || height == 0 || width > kMaxScreenSide || height > kMaxScreenSide) QV_THROW(21);
  const u32 oldWidth = animation->GetGlobalWidth();
  const u32 oldHeight = animation->GetGlobalHeight();

  // Every frame is checked before anything changes, so a refusal leaves the document as it was. A
  // frame already reaching out of the old screen may stay out; one inside must stay inside.
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    QvImage* frame = animation->GetFrame(i);
    const QvGIFFrameInfo* record = RecordOf(frame);
    const Place place = Realigned(*record, align, oldWidth, oldHeight, width, height);
    if (!FitsField(place)) QV_THROW(21);
    if (Inside(record->mLeft, record->mTop, frame, oldWidth, oldHeight) &&
        !Inside(place.left, place.top, frame, width, height))
      QV_THROW(21);
  }

  animation->SetGlobalSize(width, height);
  if (notify) {
    try {
      mObservers.ForEach([&](KLDocObserver& observer) { observer.LogicalSizeSet(*this); });
    } catch (ExceptionCode code) {
      animation->SetGlobalSize(oldWidth, oldHeight);
      QV_THROW_OS(QvPPExceptionToErrorCode(static_cast<i32>(code)), static_cast<i32>(code));
    } catch (const QvErrorCode&) {
      animation->SetGlobalSize(oldWidth, oldHeight);
      throw;
    }
  }
  for (u32 i = 0; i < animation->GetCount(); ++i)
    RealignFrame(animation->GetFrame(i), align, oldWidth, oldHeight, width, height);
}

void CGIFDoc::RealignFrame(QvImage* frame, QvKLFrameAlign align, u32 oldWidth, u32 oldHeight, u32 newWidth,
                           u32 newHeight) {
  QvGIFFrameInfo* record = RecordOf(frame);
  const Place place = Realigned(*record, align, oldWidth, oldHeight, newWidth, newHeight);
  // A place outside 16 bits would wrap to the far side of the screen.
  if (!FitsField(place)) QV_THROW(21);
  record->mLeft = u16(place.left);
  record->mTop = u16(place.top);
}

namespace {

enum class Edge { kLeft, kRight, kTop, kBottom };

// Unsigned on purpose: a frame past the far edge gives a huge margin and so never lowers the answer.
u32 MinSpace(QvAnimation* animation, Edge edge) {
  const u32 width = animation->GetGlobalWidth();
  const u32 height = animation->GetGlobalHeight();
  u32 least = edge == Edge::kLeft || edge == Edge::kRight ? width : height;
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    QvImage* frame = animation->GetFrame(i);
    const QvGIFFrameInfo* record = RecordOf(frame);
    u32 space = 0;
    switch (edge) {
      case Edge::kLeft: space = record->mLeft; break;
      case Edge::kRight: space = width - (record->mLeft + frame->GetWidth()); break;
      case Edge::kTop: space = record->mTop; break;
      case Edge::kBottom: space = height - (record->mTop + frame->GetHeight()); break;
    }
    least = std::min(least, space);
  }
  return least;
}

}  // namespace

u32 CGIFDoc::FindMinLeftSpace() { return MinSpace(GetAnimPtr(), Edge::kLeft); }
u32 CGIFDoc::FindMinRightSpace() { return MinSpace(GetAnimPtr(), Edge::kRight); }
u32 CGIFDoc::FindMinTopSpace() { return MinSpace(GetAnimPtr(), Edge::kTop); }
u32 CGIFDoc::FindMinBottomSpace() { return MinSpace(GetAnimPtr(), Edge::kBottom); }

void CGIFDoc::FindMinLogWidth(u32& width, u32& height) {
  QvAnimation* animation = GetAnimPtr();
  width = 1;
  height = 1;
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    QvImage* frame = animation->GetFrame(i);
    const QvGIFFrameInfo* record = RecordOf(frame);
    width = std::max(width, record->mLeft + frame->GetWidth());
    height = std::max(height, record->mTop + frame->GetHeight());
  }
}
