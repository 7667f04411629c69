// Playback, the current frame, onion skinning and transitions.

#include <algorithm>
#include <string>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/app/KLMessages.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLTransitionCommand.h"
#include "application/dialogs/QvNumberDialog.h"
#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

// Short-circuit order matters in callers such as NotAtLast: the count minus one is only evaluated
// once frames are known to exist.
bool HasFrames(CGIFDoc& doc) { return doc.GetAnimPtr()->GetCount() > 0; }

// The same command both starts and stops playback; only the item's name follows IsPlaying.
void PlayStopState(CGIFDoc& doc, KLCommandState& state) {
  state.EnableIf(HasFrames(doc));
  state.Name(doc.IsPlaying() ? "Stop Animation" : "Play Animation");
}
void PauseState(CGIFDoc& doc, KLCommandState& state) {
  // The state is left untouched when there is nothing to pause; only a playing animation enables
  // the item and names it by IsPaused.
  if (!HasFrames(doc) || !doc.IsPlaying()) return;
  state.SetEnabled(true);
  state.Name(doc.IsPaused() ? "Unpause Animation" : "Pause Animation");
}
// Shared by First and Previous, so both go dark on frame 0.
void NotAtFirst(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(HasFrames(doc) && doc.GetCurrentFrame() != 0); }
void NotAtLast(CGIFDoc& doc, KLCommandState& state) {
  // With three frames the last index is 2, so Last and Next are off there.
  state.EnableIf(HasFrames(doc) && doc.GetCurrentFrame() != doc.GetAnimPtr()->GetCount() - 1);
}
void WithFrames(CGIFDoc& doc, KLCommandState& state) { state.EnableIf(HasFrames(doc)); }
void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }
// Exactly two neighbouring frames selected, and the video effects at hand.
void TransitionState(CGIFDoc& doc, KLCommandState& state) {
  QvAnimation& animation = *doc.GetAnimPtr();
  u32 first = 0, last = 0;
  QvImage* frame = nullptr;
  // Needs effects for two sources and two adjacent selected ends. Frames 4 and 5 enable the
  // command; 4 to 6 do not, because last is not first+1.
  state.EnableIf(CKinoloopApp::QuickTimeEffects(2) != nullptr && animation.AnyFramesSelected() &&
                 animation.GetFirstSelectedFrame(first, &frame) && animation.GetLastSelectedFrame(last, &frame) &&
                 last == first + 1);
}

void PlayStop(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  // While stopped, it sends the same msg_KLPlayPause that Pause sends.
  doc.ListenToMessage(doc.IsPlaying() ? msg_KLStop : msg_KLPlayPause, nullptr);
}
void Pause(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.ListenToMessage(msg_KLPlayPause, nullptr); }
void FirstFrame(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.SetFrameFromPlayback(0); }
// Not clamped: the state keeps these off at the ends, and an index past the frames moves none.
void LastFrame(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.SetFrameFromPlayback(doc.GetAnimPtr()->GetCount() - 1);
}
void NextFrame(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { doc.SetFrameFromPlayback(doc.GetCurrentFrame() + 1); }
void PreviousFrame(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.SetFrameFromPlayback(doc.GetCurrentFrame() - 1);
}
void GoToFrame(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  const u32 count = doc.GetAnimPtr()->GetCount();
  // The prompt is 1-based: twelve frames read "from 1 to 12".
  const std::string prompt = "Please enter a frame # from 1 to " + std::to_string(count);
  i32 value = 1;
  // The upper bound is capped at INT32_MAX because the dialog takes an i32. The entry is made
  // 0-based, so entering 12 goes to index 11.
  if (QvNumberDialog("Goto Frame Number", prompt.c_str(), 1, i32(std::min<u32>(count, INT32_MAX)), value)) {
    doc.SetFrameFromPlayback(u32(value) - 1);
  }
}
// The rows pass 1 for next, 2 for previous and 0 for off.
template <u8 mode>
void Onion(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  doc.SetOnionSkinningMode(mode);
}
void Transition(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { KLDoTransition(doc); }

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLPlayStop, PlayStopState, PlayStop},
    {cmd_KLPause, PauseState, Pause},
    {cmd_KLFirstFrame, NotAtFirst, FirstFrame},
    {cmd_KLPreviousFrame, NotAtFirst, PreviousFrame},
    {cmd_KLLastFrame, NotAtLast, LastFrame},
    {cmd_KLNextFrame, NotAtLast, NextFrame},
    {cmd_KLGoToFrame, WithFrames, GoToFrame},
    {cmd_KLOnionNext, Always, Onion<1>},
    {cmd_KLOnionPrevious, Always, Onion<2>},
    {cmd_KLOnionOff, Always, Onion<0>},
    {cmd_KLTransition, TransitionState, Transition},
};
// clang-format on

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run.
std::span<const KLDocCommand> KLPlaybackCommands() { return kRows; }
