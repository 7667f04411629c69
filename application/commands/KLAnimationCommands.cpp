// The whole animation: looping, the logical screen; the items that only take a state.

#include "application/actions/CKLLogSizeAction.h"
#include "application/actions/CKLLoopingAction.h"
#include "application/app/KLCommands.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLDocCommandSupport.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/dialogs/QvKLLogScrSizeDialog.h"
#include "application/document/CGIFDoc.h"

namespace {

using klcmd::GlobalRecordOf;
using klcmd::kStrings;
using klcmd::Made;

void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }
void NotPlaying(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(!doc.IsPlaying()); }

void Looping(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  const QvGIFGlobalInfo& global = GlobalRecordOf(*doc.GetAnimPtr());
  QvLoopSetting setting = kQvLoopOnce;
  u16 count = 1;
  if (global.mLoopingFlag != 0 && global.mLoopCount == 0) {
    setting = kQvLoopForever;
  } else if (global.mLoopingFlag != 0) {
    setting = kQvLoopCount;
    count = global.mLoopCount;
  }
  if (!QvKLLoopingDialog(setting, count)) return;
  action = Made(new (std::nothrow) CKLLoopingAction(setting, count, kStrings, CKLLoopingAction::kItem, 0, &doc));
}

// The frames window's button sends this whatever the menu shows.
void LogicalScreenSize(CGIFDoc& doc, void*, std::unique_ptr<LAction>& action) {
  if (doc.IsPlaying()) return;
  QvAnimation& animation = *doc.GetAnimPtr();
  u32 width = animation.GetGlobalWidth(), height = animation.GetGlobalHeight();
  QvKLFrameAlign align = QvKLFrameAlign(0);
  if (!QvKLLogScrSizeDialog(&doc, width, height, align, 1, 1)) return;
  action = Made(new (std::nothrow) CKLLogSizeAction(align, width, height, kStrings, CKLLogSizeAction::kItem, 0, &doc));
}

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLLooping, Always, Looping},
    {cmd_KLLogicalScreenSize, NotPlaying, LogicalScreenSize},
    // State only: the application opens the preferences; the reserved numbers are for items a menu
    // may carry.
    {cmd_Preferences, Always, nullptr},
    {cmd_KLPreferences, Always, nullptr},
    {cmd_KLReservedAlways1, Always, nullptr},
    {cmd_KLReservedAlways2, Always, nullptr},
    {cmd_KLReservedAlways3, Always, nullptr},
};
// clang-format on

}  // namespace

std::span<const KLDocCommand> KLAnimationCommands() { return kRows; }
