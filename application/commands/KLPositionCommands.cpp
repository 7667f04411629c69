// Where the selected frames lie on the logical screen: aligned, centred, placed, moved.

#include "application/actions/CKLAlignBottom.h"
#include "application/actions/CKLAlignLeft.h"
#include "application/actions/CKLAlignRight.h"
#include "application/actions/CKLAlignTop.h"
#include "application/actions/CKLCenterHoriz.h"
#include "application/actions/CKLCenterVert.h"
#include "application/actions/CKLOffsetPos.h"
#include "application/actions/CKLSetHorizPos.h"
#include "application/actions/CKLSetPos.h"
#include "application/actions/CKLSetVertPos.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/dialogs/QvNumberDialog.h"
#include "application/document/CGIFDoc.h"

namespace {

using klcmd::kStrings;
using klcmd::Made;

// Every row here uses this state: enabled whenever at least one frame is selected.
void WithSelection(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->AnyFramesSelected()); }

// An action of the selected frames that asks nothing.
template <class Action>
void Place(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // Action::kItem is each action class's own item; the nothrow result, which may be null, is
  // handed to Made.
  action = Made(new (std::nothrow) Action(kStrings, Action::kItem, &doc));
}

void SetPos(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  QvUnsPoint16 position{0, 0};
  // A cancelled dialog returns before action is assigned.
  if (!QvKLSetPosDialog(&doc, position)) return;
  action = Made(new (std::nothrow) CKLSetPos(position, kStrings, CKLSetPos::kItem, &doc));
}

template <bool horizontal>
void SetOnePos(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  u16 maxX = 0, maxY = 0;
  // Only the maxima are used; they bound the dialog for the chosen axis, from 0 to maxX or 0 to
  // maxY.
  CKLSetPos::GetMinAndMaxPos(&doc, maxX, maxY);
  i32 value = 0;
  if (!QvNumberDialog(horizontal ? "Set Horizontal Position" : "Set Vertical Position", "", 0, horizontal ? maxX : maxY,
                      value)) {
    return;
  }
  if (horizontal) {
    // The value is within 0 and a u16 maximum, so the cast keeps it whole.
    action = Made(new (std::nothrow) CKLSetHorizPos(u16(value), kStrings, CKLSetHorizPos::kItem, &doc));
  } else {
    action = Made(new (std::nothrow) CKLSetVertPos(u16(value), kStrings, CKLSetVertPos::kItem, &doc));
  }
}

void Offset(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // A signed 32-bit delta lets the selection move left or up as well as right or down.
  QvIntPoint32 delta{0, 0};
  if (!QvKLOffsetPosDialog(&doc, delta)) return;
  action = Made(new (std::nothrow) CKLOffsetPos(delta, kStrings, CKLOffsetPos::kItem, &doc));
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLAlignLeft, WithSelection, Place<CKLAlignLeft>},
    {cmd_KLAlignRight, WithSelection, Place<CKLAlignRight>},
    {cmd_KLAlignTop, WithSelection, Place<CKLAlignTop>},
    {cmd_KLAlignBottom, WithSelection, Place<CKLAlignBottom>},
    {cmd_KLCenterHoriz, WithSelection, Place<CKLCenterHoriz>},
    {cmd_KLCenterVert, WithSelection, Place<CKLCenterVert>},
    {cmd_KLSetPos, WithSelection, SetPos},
    {cmd_KLSetHorizPos, WithSelection, SetOnePos<true>},
    {cmd_KLSetVertPos, WithSelection, SetOnePos<false>},
    {cmd_KLOffset, WithSelection, Offset},
};
// clang-format on

}  // namespace

// Returns a span over the static table, valid for the whole run.
std::span<const KLDocCommand> KLPositionCommands() { return kRows; }
