// The clipboard and the selection.

#include "application/actions/CQvKLDelete.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/document/CGIFDoc.h"

namespace {

using klcmd::kStrings;
using klcmd::Made;

void WithSelection(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->AnyFramesSelected()); }
// Cut and Copy take the selected frames; on or off either way.
void SelectionOnly(CGIFDoc& doc, KLCommandState& state) { state.SetEnabled(doc.GetAnimPtr()->AnyFramesSelected()); }
void PasteState(CGIFDoc& doc, KLCommandState& state) { state.SetEnabled(doc.CanPaste()); }
void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }

void Cut(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.Cut(); }
void Copy(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.Copy(); }
void Paste(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.Paste(); }
void Clear(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  action = Made(new (std::nothrow) CQvKLDelete(kStrings, CQvKLDelete::kClearItem, 0, &doc));
}
void SelectAll(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.GetAnimPtr()->SelectAll();
  doc.NotifySelectionChanged();
}
void DeselectAll(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.GetAnimPtr()->DeselectAll();
  doc.NotifySelectionChanged();
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_Cut, SelectionOnly, Cut},
    {cmd_Copy, SelectionOnly, Copy},
    {cmd_Paste, PasteState, Paste},
    {cmd_Clear, WithSelection, Clear},
    {cmd_SelectAll, Always, SelectAll},
    {cmd_KLDeselectAll, Always, DeselectAll},
};
// clang-format on

}  // namespace

std::span<const KLDocCommand> KLEditCommands() { return kRows; }
