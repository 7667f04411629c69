/*
 * Composes the logical screen into a caller's buffer of 4-byte pixels by replaying GIF frames with
 * their disposals. PlaceOf reads a frame's record for its offset, its effective disposal and the
 * part of it that falls on the screen, and Draw, Fill, Save and Restore work only on that clipped
 * part. KLComposeBeforeFrame walks back to the last earlier frame that hides everything below it.
 * It paints the background when that search ends at frame 0, then replays the frames forward up to
 * the requested index. KLComposePlayedFrame adds the frame itself on top.
 */
#include "application/document/KLPlayedFrames.h"

#include <cstring>
#include <vector>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

namespace {

// A frame, where it stands, how it is left, and the part of the screen it covers.
struct Placed {
  QvGIFFrame* frame;
  u32 left, top;
  QvGIFDisposal disposal;
  QvUnsRect32 shown;
  bool visible;
};

Placed PlaceOf(QvAnimation& animation, u32 index, const KLScreenPixels& out) {
  auto* frame = dynamic_cast<QvGIFFrame*>(animation.GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  const auto* record = dynamic_cast<const QvGIFFrameInfo*>(frame->GetFormatInfo());
  QV_THROW_IF_NULL(record, kQvErrInternal);
  // The frame's rectangle on the screen, ordered left, top, bottom, right: a frame 10 wide and 20
  // high at left 5, top 3 covers {5, 3, 23, 15}.
  const QvUnsRect32 place{record->mLeft, record->mTop, u32(record->mTop) + frame->GetHeight(),
                          u32(record->mLeft) + frame->GetWidth()};
  Placed placed{};
  placed.frame = frame;
  placed.left = record->mLeft;
  placed.top = record->mTop;
  // Without a graphic control extension the record's disposal is ignored and the frame is left as
  // drawn.
  placed.disposal = record->mHasGraphicControl ? record->mDisposal : kGIFDisposalNone;
  // Visible only when the clipped part is non-empty; a frame lying wholly off the screen is
  // skipped by Draw and by the compositing loop.
  placed.visible =
      QvIntersect(place, QvUnsRect32{0, 0, out.height, out.width}, placed.shown) && !placed.shown.IsEmpty();
  return placed;
}

u8* At(const KLScreenPixels& out, u32 x, u32 y) {
  // The offset is widened to 64 bits before multiplying; x 3, y 2 with rowBytes 400 gives 2 * 400
  // + 3 * 4 = 812.
  return static_cast<u8*>(out.base) + u64(y) * out.rowBytes + u64(x) * 4;
}

void Draw(const Placed& p, const KLScreenPixels& out) {
  if (!p.visible) return;
  // The shown part moved into the frame's own coordinates: a frame at left 5 shown from 5 to 15 is
  // drawn from its columns 0 to 10.
  const QvUnsRect32 source{p.shown.left - p.left, p.shown.top - p.top, p.shown.bottom - p.top, p.shown.right - p.left};
  p.frame->DrawGIF(0, source, QvUnsPoint32{p.shown.left, p.shown.top}, out.rowBytes, 4, 1, 2, 3, out.base);
}

void Fill(const KLScreenPixels& out, const QvUnsRect32& rect, const QvRGBColor& colour) {
  QvImage::SetRGBPixelData(colour, rect, out.rowBytes, 4, 1, 2, 3, out.base);
}

// The rows of a rectangle of the screen copied out, or back in.
void Save(const KLScreenPixels& out, const QvUnsRect32& rect, std::vector<u8>& saved) {
  // Rows are packed without padding: a rectangle 10 wide and 20 high takes 40 bytes a row, 800 in
  // all.
  const size_t row = size_t(rect.right - rect.left) * 4;
  saved.resize(row * (rect.bottom - rect.top));
  for (u32 y = rect.top; y < rect.bottom; ++y) std::memcpy(&saved[row * (y - rect.top)], At(out, rect.left, y), row);
}

void Restore(const KLScreenPixels& out, const QvUnsRect32& rect, const std::vector<u8>& saved) {
  // Reads what Save stored for the same rectangle, so both must be called with equal rectangles.
  const size_t row = size_t(rect.right - rect.left) * 4;
  for (u32 y = rect.top; y < rect.bottom; ++y) std::memcpy(At(out, rect.left, y), &saved[row * (y - rect.top)], row);
}

// Whatever lay below, the screen shows only this frame once it is drawn.
bool HidesWhatLiesBelow(const Placed& p, const KLScreenPixels& out) {
  // Restoring disposal is excluded because it would bring back what lay below, while background
  // disposal still covers everything.
  return p.visible && p.shown.left == 0 && p.shown.top == 0 && p.shown.right == out.width &&
         p.shown.bottom == out.height && p.frame->GetTransparencyFlag() == 0 && p.disposal != kGIFDisposalPrevious;
}

}  // namespace

void KLComposeBeforeFrame(QvAnimation& animation, u32 index, const QvRGBColor& background, const KLScreenPixels& out) {
  // An index equal to the count or past it raises kQvErrInternal.
  if (index >= animation.GetCount()) QV_THROW(kQvErrInternal);
  u32 first = 0;
  // Counts down from index - 1 to 0; when index is 0 the loop does not run.
  for (u32 i = index; i-- > 0;) {
    if (HidesWhatLiesBelow(PlaceOf(animation, i, out), out)) {
      first = i;
      break;
    }
  }
  // When a later frame hides everything, it overwrites the whole screen, so the background fill is
  // needed only when the search stopped at 0.
  if (first == 0) Fill(out, QvUnsRect32{0, 0, out.height, out.width}, background);
  // One buffer is enough because each restoring frame saves its area just before it is drawn and
  // puts it back right after.
  std::vector<u8> under;
  for (u32 i = first; i < index; ++i) {
    const Placed p = PlaceOf(animation, i, out);
    if (!p.visible) continue;
    if (p.disposal == kGIFDisposalPrevious) Save(out, p.shown, under);
    Draw(p, out);
    if (p.disposal == kGIFDisposalBackground) {
      // Cleared to the frame's own background colour, not to the `background` argument.
      Fill(out, p.shown, p.frame->GetBackgroundColor());
    } else if (p.disposal == kGIFDisposalPrevious) {
      Restore(out, p.shown, under);
    }
  }
}

void KLComposePlayedFrame(QvAnimation& animation, u32 index, const QvRGBColor& background, const KLScreenPixels& out) {
  KLComposeBeforeFrame(animation, index, background, out);
  // The frame at `index` is drawn without its disposal, because that only applies once the next
  // frame comes.
  Draw(PlaceOf(animation, index, out), out);
}
