// Saving and exporting (importing is KLImportCommands.cpp).

#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/document/CGIFDoc.h"
#include "platform/toolbox/AppleEvents.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

// This only switches the item on when there are frames; an item the caller already enabled is
// never switched off.
void WithFrames(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(doc.GetAnimPtr()->GetCount() > 0); }

// AskSaveAs is handed a zeroed spec, and true as its second argument.
void SaveAs(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  FSSpec spec{};
  doc.AskSaveAs(spec, true);
}

// A document that is not yet specified goes through Save As instead. Otherwise it sends itself a
// save Apple event, with false as the third argument, and then calls DoSave.
void Save(CGIFDoc& doc, void* ioParam, std::unique_ptr<LAction>& action) {
  if (!doc.IsSpecified()) {
    SaveAs(doc, ioParam, action);
    return;
  }
  doc.SendSelfAE(kAECoreSuite, kAESave, false);
  doc.DoSave();
}

// A document is never reverted or printed: answered, and nothing happens.
void Nothing(CGIFDoc&, void*, std::unique_ptr<LAction>&) {}

// Exporting leaves `action` empty, so no undo step is posted.
void Export(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.DoExport(); }


// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_Save, WithFrames, Save},
    {cmd_SaveAs, WithFrames, SaveAs},
    {cmd_Revert, nullptr, Nothing},
    {cmd_Print, nullptr, Nothing},
    {cmd_KLPrintOne, nullptr, Nothing},
    {cmd_KLExport, WithFrames, Export},
};
// clang-format on

}  // namespace

// These are the rows of this group, handed to the table's sorted lookup.
std::span<const KLDocCommand> KLFileCommands() { return kRows; }
