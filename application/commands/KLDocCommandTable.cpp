// The lookup of the document's command rows, and the rows as the table the document asks.

#include <algorithm>
#include <string>
#include <vector>

#include "application/commands/KLDocCommand.h"
#include "application/document/KLCommandTable.h"
#include "qvcode2/base/QvTypes.h"

namespace {

// Every group's rows, sorted by command number for the lookup.
const std::vector<KLDocCommand>& Rows() {
  // The rows are built once, on the first call, by joining each group's rows in the order listed.
  // The stable sort keeps rows that share a command number in that group order, so the lookup's
  // lower_bound finds the row from the earliest group.
  static const std::vector<KLDocCommand> rows = [] {
    std::vector<KLDocCommand> all;
    for (auto group : {KLFileCommands, KLImportCommands, KLEditCommands, KLFrameCommands, KLPlaybackCommands,
                       KLAnimationCommands, KLPositionCommands, KLPaletteCommands, KLToolCommands}) {
      const std::span<const KLDocCommand> rows = group();
      all.insert(all.end(), rows.begin(), rows.end());
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const KLDocCommand& a, const KLDocCommand& b) { return a.command < b.command; });
    return all;
  }();
  return rows;
}

// Answers the document's table by passing each part to the row's function. A false return (no row,
// or no function for that part) leaves the command to the framework's document.
class RowTable final : public KLCommandTable {
 public:
  bool FindStatus(CGIFDoc& doc, CommandT command, Boolean& outEnabled, unsigned char* outName) const override {
    const KLDocCommand* row = KLFindDocCommand(command);
    // A row that has a run but no state still returns false here, so the item's state is left to
    // the framework.
    if (row == nullptr || row->state == nullptr) return false;
    KLCommandState state(outEnabled, outName);
    row->state(doc, state);
    return true;
  }
  bool Run(CGIFDoc& doc, CommandT command, void* ioParam, std::unique_ptr<LAction>& action) const override {
    const KLDocCommand* row = KLFindDocCommand(command);
    if (row == nullptr || row->run == nullptr) return false;
    row->run(doc, ioParam, action);
    return true;
  }
  void HandleKey(CGIFDoc& doc, const EventRecord& event) const override { KLHandleDocKey(doc, event); }
};

}  // namespace

const KLCommandTable& KLDocCommandRows() {
  static const RowTable table;
  return table;
}

void KLCommandState::Name(const char* text) {
  // The name is a length byte followed by the text, with no terminator, so mName needs room for
  // 256 bytes. For example, a 300-byte text is stored as 255 in byte 0 and its first 255 bytes.
  const size_t length = std::min<size_t>(std::char_traits<char>::length(text), 255);
  mName[0] = u8(length);
  std::copy_n(text, length, mName + 1);
}

const KLDocCommand* KLFindDocCommand(CommandT command) {
  const std::vector<KLDocCommand>& rows = Rows();
  // This is a binary search over the sorted rows. The match is accepted only when the row found
  // carries exactly the number asked; otherwise the result is null.
  const auto at = std::lower_bound(rows.begin(), rows.end(), command,
                                   [](const KLDocCommand& row, CommandT c) { return row.command < c; });
  return at != rows.end() && at->command == command ? &*at : nullptr;
}

// The span views the function's static vector, so it stays valid for the rest of the program.
std::span<const KLDocCommand> KLEveryDocCommand() { return Rows(); }
