// The frames' palettes: local or global, fewer colours, loaded or collapsed.

#include "application/actions/CKLAdjustGlobal.h"
#include "application/actions/CKLCollapsePalettes.h"
#include "application/actions/CKLForceGlobal.h"
#include "application/actions/CKLLoadGlobalPalette.h"
#include "application/actions/CKLReduceBitDepth.h"
#include "application/actions/CKLUseLocalPalettes.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/document/CGIFDoc.h"

namespace {

using klcmd::kStrings;
using klcmd::Made;

bool HasSelection(CGIFDoc& doc) { return doc.GetAnimPtr()->AnyFramesSelected(); }

void WithSelection(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(HasSelection(doc)); }
void WithFrames(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->GetCount() > 0); }
// Needs a selection and at least one selected frame on the global palette. It only ever switches
// the item on.
void SomeUseGlobal(CGIFDoc& doc, KLCommandState& state) {
  state.EnableIf(HasSelection(doc) && doc.AnySelectedUseGlobal());
}
void SomeUseLocal(CGIFDoc& doc, KLCommandState& state) {
  state.EnableIf(HasSelection(doc) && doc.AnySelectedUseLocal());
}
// Adds the same IsPossible check that ForceGlobal's run repeats before its dialog.
void ForceGlobalState(CGIFDoc& doc, KLCommandState& state) {
  state.EnableIf(HasSelection(doc) && doc.AnySelectedUseLocal() && CKLForceGlobal::IsPossible(&doc));
}
// This is on only while the global palette is unused.
void GlobalUnused(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(!doc.GlobalIsUsed()); }

// Runs actions that need no dialog. Each Action must provide kItem and a constructor taking the
// strings, the item and the document.
template <class Action>
void Run(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) Action(kStrings, Action::kItem, &doc));
}

void ReduceBitDepth(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // The dialog offers 256 colours to start.
  u16 colours = 256;
  if (!QvReduceBitDepthDialog(colours)) return;
  action = Made(new (std::nothrow) CKLReduceBitDepth(colours, kStrings, CKLReduceBitDepth::kItem, &doc));
}

// Its state keeps the command off without a global palette; reached all the same, nothing is asked.
void ForceGlobal(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // kQvErrNotSupported is raised before any dialog opens.
  if (!CKLForceGlobal::IsPossible(&doc)) QV_THROW(kQvErrNotSupported);
  u8 reduce = 0;
  u16 colours = 256;
  if (!QvForceToGlobalDialog(reduce, colours)) return;
  action = Made(new (std::nothrow) CKLForceGlobal(reduce, colours, kStrings, CKLForceGlobal::kItem, &doc));
}

void LoadGlobalPalette(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  // Made takes the action at once, so `action` owns it. A declined palette choice empties
  // `action`, and nothing is posted.
  auto* load = new (std::nothrow) CKLLoadGlobalPalette(kStrings, CKLLoadGlobalPalette::kItem, &doc);
  action = Made(load);
  try {
    if (!load->SelectPalette()) action.reset();
  } catch (const QvErrorCode& error) {
    // The action is freed before the error is raised again, tagged with this file and line.
    action.reset();
    throw QvErrorCode(error, __FILE__, __LINE__);
  }
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLUseLocalPalettes, SomeUseGlobal, Run<CKLUseLocalPalettes>},
    {cmd_KLReduceBitDepth, WithSelection, ReduceBitDepth},
    {cmd_KLAdjustGlobal, SomeUseLocal, Run<CKLAdjustGlobal>},
    {cmd_KLForceGlobal, ForceGlobalState, ForceGlobal},
    {cmd_KLLoadGlobalPalette, GlobalUnused, LoadGlobalPalette},
    {cmd_KLCollapsePalettes, WithFrames, Run<CKLCollapsePalettes>},
};
// clang-format on

}  // namespace

// The rows of the palette group, handed to the table's sorted lookup.
std::span<const KLDocCommand> KLPaletteCommands() { return kRows; }
