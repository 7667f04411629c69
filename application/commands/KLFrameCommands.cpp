// The current frame and the selected frames: size, crop, flips, timing, disposal, interlacing,
// transparency.

#include <algorithm>

#include "application/actions/CCropAction.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLDisposalAction.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CKLInterlaceAction.h"
#include "application/actions/CKLRemoveTrans.h"
#include "application/actions/CResizeAction.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLCropMarquee.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/document/CGIFDoc.h"

namespace {

using klcmd::FirstSelectedRecord;
using klcmd::kStrings;
using klcmd::Made;
using klcmd::RecordOf;

// The angle the rotate dialog is given to start from, each time it opens.
constexpr float kRotatePreset = 45.0f;

// Needs at least one frame and the document not playing. It only ever switches the item on.
void CurrentFrameState(CGIFDoc& doc, KLCommandState& state) {
  state.EnableIf(doc.GetAnimPtr()->GetCount() > 0 && !doc.IsPlaying());
}
void WithSelection(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->AnyFramesSelected()); }

// The crop dialog's first rectangle, in the frame's own pixels: the marquee's part on the frame, or
// the whole frame when there is no marquee or it lies beside the frame. A marquee reaching past the
// frame is cut to it, since the dialog takes only rectangles on the frame.
QvIntRect32 CropPreset(const QvGIFFrameInfo& record, u32 frameWidth, u32 frameHeight) {
  // Fields run left, top, bottom, right, so this spans from 0,0 to the frame's width and height.
  const QvIntRect32 whole{0, 0, i32(frameHeight), i32(frameWidth)};
  const QvIntRect32 shown = KLCropMarquee::Get().GetCropRect();
  if (shown.IsEmpty()) return whole;
  // Turns a canvas coordinate into a frame one by subtracting the frame's offset. The work is done
  // in 64 bits and clamped, so a value near INT32_MIN cannot wrap. For example, marquee left 30 on
  // a frame at left 10 gives 20.
  auto moved = [](i32 value, u16 by) { return i32(std::clamp<i64>(i64(value) - by, INT32_MIN, INT32_MAX)); };
  const QvIntRect32 onFrame{moved(shown.left, record.mLeft), moved(shown.top, record.mTop),
                            moved(shown.bottom, record.mTop), moved(shown.right, record.mLeft)};
  QvIntRect32 preset = whole;
  // A shifted marquee that misses the frame gives the whole frame. Otherwise the preset is the
  // overlap. For example, a frame 100 wide at left 10 and a marquee from 30 to 200 give 20..190,
  // cut to 20..100.
  if (!QvIntersect(onFrame, whole, preset)) return whole;
  return preset;
}

// Without a frame record the dialog starts from 0 by 0. A cancel leaves `action` empty, so nothing
// is posted.
void Resize(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  QvAnimation& animation = *doc.GetAnimPtr();
  if (animation.GetCount() == 0) return;
  const QvGIFFrameInfo* record = RecordOf(animation.GetFrame(doc.GetCurrentFrame()));
  u32 width = record != nullptr ? record->mWidth : 0;
  u32 height = record != nullptr ? record->mHeight : 0;
  // The animation's global width and height go to the dialog alongside the frame's size.
  if (!QvResizeDialog(width, height, animation.GetGlobalWidth(), animation.GetGlobalHeight())) return;
  action = Made(new (std::nothrow) CResizeAction(0, &doc, long(width), long(height)));
}

void CropByDialog(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  QvAnimation& animation = *doc.GetAnimPtr();
  if (animation.GetCount() == 0) return;
  QvImage* frame = animation.GetFrame(doc.GetCurrentFrame());
  const QvGIFFrameInfo* record = RecordOf(frame);
  // A frame with no GIF record raises 27 before the dialog opens.
  QV_THROW_IF_NULL(record, 27);
  QvIntRect32 rect = CropPreset(*record, frame->GetWidth(), frame->GetHeight());
  if (!QvCropDialog(rect, frame->GetWidth(), frame->GetHeight())) return;
  // The dialog's signed rectangle is cast to an unsigned one, field by field.
  action = Made(new (std::nothrow) CCropAction(
      0, &doc, QvUnsRect32{u32(rect.left), u32(rect.top), u32(rect.bottom), u32(rect.right)}));
  // The marquee is removed only once the action exists. If Made throws, the marquee stays on the
  // canvas.
  KLCropMarquee::Get().InvalidateCropRect();
}

// The direction is a template parameter, so each table row gets its own function with the fixed
// run signature.
template <QvKLFlipDirection direction>
void FlipCurrent(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CKLFlipImage(kStrings, CKLFlipImage::kItem, 0, &doc, direction));
}

template <QvKLFlipDirection direction>
void FlipSelected(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CKLFlipFrames(kStrings, CKLFlipImage::kItem, 0, &doc, direction));
}

// Asked, but no frame turns yet.
void Rotate(CGIFDoc&, void*, std::unique_ptr<LAction>&) {
  float angle = kRotatePreset;
  QvKLRotateDialog(angle);
}

void Delay(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // No selection, or no record on the first selected frame, ends the command without asking. The
  // dialog starts from that frame's delay.
  const QvGIFFrameInfo* record = FirstSelectedRecord(*doc.GetAnimPtr());
  if (record == nullptr) return;
  u16 delay = record->mDelay;
  if (!QvKLDelayDialog(delay)) return;
  action = Made(new (std::nothrow) CKLDelayAction(delay, kStrings, CKLDelayAction::kItem, 0, &doc));
}

void Disposal(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  const QvGIFFrameInfo* record = FirstSelectedRecord(*doc.GetAnimPtr());
  if (record == nullptr) return;
  // Both the disposal and the user-input flag start from the first selected frame's record and go
  // to the action as the dialog leaves them.
  QvGIFDisposal disposal = record->mDisposal;
  u8 userInput = record->mUserInputFlag;
  if (!QvKLDisposalDialog(disposal, userInput)) return;
  action = Made(new (std::nothrow) CKLDisposalAction(disposal, userInput, kStrings, CKLDisposalAction::kItem, 0, &doc));
}

// The dialog shows the state it describes: the first selected frame's.
void Interlace(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  const QvGIFFrameInfo* record = FirstSelectedRecord(*doc.GetAnimPtr());
  if (record == nullptr) return;
  // Any nonzero flag shows as 1, so the dialog only ever sees 0 or 1; for example, a flag of 4
  // gives 1.
  u8 interlace = record->mInterlaceFlag != 0 ? 1 : 0;
  if (!QvKLInterlacingDialog(interlace)) return;
  action = Made(new (std::nothrow) CKLInterlaceAction(interlace, kStrings, CKLInterlaceAction::kItem, 0, &doc));
}

// No dialog is shown; the action is made straight away.
void RemoveTransparency(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CKLRemoveTrans(kStrings, CKLRemoveTrans::kItem, &doc));
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLResize, CurrentFrameState, Resize},
    {cmd_KLCropByDialog, CurrentFrameState, CropByDialog},
    {cmd_KLFlipHorizontal, CurrentFrameState, FlipCurrent<kQvKLFlipHorizontal>},
    {cmd_KLFlipVertical, CurrentFrameState, FlipCurrent<kQvKLFlipVertical>},
    {cmd_KLRotate, CurrentFrameState, Rotate},
    // State only, for the frame items a menu may add beside them.
    {cmd_KLReservedCurrentFrame1, CurrentFrameState, nullptr},
    {cmd_KLReservedCurrentFrame2, CurrentFrameState, nullptr},
    {cmd_KLReservedCurrentFrame3, CurrentFrameState, nullptr},
    {cmd_KLFlipSelectedHorizontal, WithSelection, FlipSelected<kQvKLFlipHorizontal>},
    {cmd_KLFlipSelectedVertical, WithSelection, FlipSelected<kQvKLFlipVertical>},
    {cmd_KLDelay, WithSelection, Delay},
    {cmd_KLDisposal, WithSelection, Disposal},
    {cmd_KLInterlace, WithSelection, Interlace},
    {cmd_KLReservedSelected, WithSelection, nullptr},
    {cmd_KLRemoveTransparency, WithSelection, RemoveTransparency},
};
// clang-format on

}  // namespace

// The rows of this group, including the state-only rows whose null run leaves the running to the
// framework's document.
std::span<const KLDocCommand> KLFrameCommands() { return kRows; }
