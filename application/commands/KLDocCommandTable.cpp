// The lookup of the document's command rows.

#include <algorithm>
#include <string>
#include <vector>

#include "application/commands/KLDocCommand.h"
#include "qvcode2/base/QvTypes.h"

namespace {

// Every group's rows, sorted by command number for the lookup.
const std::vector<KLDocCommand>& Rows() {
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

}  // namespace

void KLCommandState::Name(const char* text) {
  const size_t length = std::min<size_t>(std::char_traits<char>::length(text), 255);
  mName[0] = u8(length);
  std::copy_n(text, length, mName + 1);
}

const KLDocCommand* KLFindDocCommand(CommandT command) {
  const std::vector<KLDocCommand>& rows = Rows();
  const auto at = std::lower_bound(rows.begin(), rows.end(), command,
                                   [](const KLDocCommand& row, CommandT c) { return row.command < c; });
  return at != rows.end() && at->command == command ? &*at : nullptr;
}

std::span<const KLDocCommand> KLEveryDocCommand() { return Rows(); }
