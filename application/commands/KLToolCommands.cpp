// What the canvas tools and the background-colour window send, each with its parameter; without
// it there is nothing to do.

#include "application/actions/CAlphaAction.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CDefuzzAction.h"
#include "application/actions/CQvArrowAction.h"
#include "application/actions/CQvDropperAction.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LPane.h"

namespace {

using klcmd::kStrings;
using klcmd::Made;

void SetBackgroundColor(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>&) {
  if (ioParam != nullptr) doc.SetBackgroundColor(*static_cast<const QvRGBColor*>(ioParam));
}

// The tools zoom about the global point they send; the menu about the canvas's centre.
template <bool in, bool aboutPoint>
void Zoom(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>&) {
  if (aboutPoint && ioParam == nullptr) return;
  auto* point = aboutPoint ? static_cast<QvIntPoint32*>(ioParam) : nullptr;
  if (in) {
    doc.GetFrameViewPtr()->ZoomIn(true, point);
  } else {
    doc.GetFrameViewPtr()->ZoomOut(true, point);
  }
  doc.NotifyScaleChanged();
}

void Dropper(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>& action) {
  if (ioParam == nullptr || doc.GetAnimPtr()->GetCount() == 0) return;
  // Decided on the click's own point, as the action reads it: the mouse may have moved on since.
  const auto& click = *static_cast<const SMouseDownEvent*>(ioParam);
  if (!CQvDropperAction::ClickIsOnScreen(&doc, click)) return;
  action = Made(new (std::nothrow) CQvDropperAction(click, kStrings, CQvDropperAction::kItem, 0, &doc));
}

// The drag runs here; a click that leaves the frame where it was leaves no undo step.
void Move(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>&) {
  if (ioParam != nullptr) CQvArrowAction::TrackMove(&doc, *static_cast<const SMouseDownEvent*>(ioParam));
}

void CropToRect(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>& action) {
  if (ioParam == nullptr) return;
  action = Made(new (std::nothrow) CCropAction(0, &doc, *static_cast<const QvUnsRect32*>(ioParam)));
}

void AlphaBrush(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CAlphaAction(0, &doc));
}
void DefuzzBrush(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CDefuzzAction(0, &doc));
}

void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLSetBackgroundColor, nullptr, SetBackgroundColor},
    {cmd_KLZoomIn, nullptr, Zoom<true, true>},
    {cmd_KLZoomOut, nullptr, Zoom<false, true>},
    {cmd_KLMenuZoomIn, Always, Zoom<true, false>},
    {cmd_KLMenuZoomOut, Always, Zoom<false, false>},
    {cmd_KLDropper, nullptr, Dropper},
    {cmd_KLMove, nullptr, Move},
    {cmd_KLCropToRect, nullptr, CropToRect},
    {cmd_KLAlphaBrush, nullptr, AlphaBrush},
    {cmd_KLDefuzzBrush, nullptr, DefuzzBrush},
};
// clang-format on

}  // namespace

std::span<const KLDocCommand> KLToolCommands() { return kRows; }
