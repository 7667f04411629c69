// Transitions: the two selected frames rendered as playback shows them, the effect and
// the frame count asked for, and the frames between them made by the transition action.

#include <algorithm>
#include <array>
#include <memory>

#include "application/actions/CKLTransitionAction.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/CKinoloopApp.h"
#include "application/commands/KLTransitionCommand.h"
#include "application/dialogs/QvNumberDialog.h"
#include "application/document/CGIFDoc.h"
#include "lattice_lib/VMakePicFromImage.h"
#include "mccode2/McErrors.h"
#include "platform/framework/UDesktop.h"
#include "platform/movies/StandardParameterDialog.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvResample.h"

namespace {

// Proposed by the frame-count question; the last count accepted, for the whole run of the program.
u32 sDefaultTransFrames = 10;

constexpr u16 kMaxEffectSources = 2;

void ThrowIfOSErr(OSErr err) {
  if (err != noErr) QV_THROW_OS(McMacErrorToQv(err), err);
}

// Everything the effect dialog holds while it is up, given back on every way out.
struct EffectDialogState {
  EffectDialogState() { UDesktop::Deactivate(); }
  ~EffectDialogState() {
    if (dialogUp) QTDismissStandardParameterDialog(dialog);
    for (PicHandle& picture : previews) {
      if (picture) KillPicture(picture);
    }
    if (container) QTDisposeAtomContainer(container);
    UDesktop::Activate();
  }
  EffectDialogState(const EffectDialogState&) = delete;
  EffectDialogState& operator=(const EffectDialogState&) = delete;

  QTAtomContainer container = nullptr;
  QTParameterDialog dialog = 0;
  bool dialogUp = false;
  std::array<PicHandle, kMaxEffectSources> previews{};
};

// Runs the dialog's own loop until the user confirms (true) or leaves it in any other way. Events
// that are not the dialog's go to the application, so the windows behind it keep drawing; the
// loop waits a tick for each event rather than spinning.
bool RunEffectDialog(QTParameterDialog dialog) {
  for (;;) {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 1, nullptr);
    const OSErr answer = QTIsStandardParameterDialogEvent(&event, dialog);
    if (answer == featureUnsupported) {
      CKinoloopApp::MMProcessEvent(&event);
    } else if (answer == codecParameterDialogConfirm) {
      return true;
    } else if (answer != noErr) {
      // Cancel, and any answer the dialog has no meaning for (a failed write of the choice among
      // them): nothing was chosen.
      return false;
    }
  }
}

}  // namespace

bool DoQTEffectDialog(u16 sources, u32 width, u32 height, QvImage** images, Handle* description, u32* count) {
  *description = nullptr;
  *count = 0;
  EffectDialogState state;
  ThrowIfOSErr(QTNewAtomContainer(&state.container));
  ThrowIfOSErr(
      QTCreateStandardParameterDialog(CKinoloopApp::QuickTimeEffects(sources), state.container, 0, &state.dialog));
  state.dialogUp = true;

  if (sources > 0) {
    const QvUnsPoint32 size = QvConstrainResize(kEffectPreviewWidth, kEffectPreviewHeight, width, height);
    for (u16 i = 0; i < std::min(sources, kMaxEffectSources); ++i) {
      state.previews[i] = VMakePicFromImage(images[i], size.h, size.v);
      // Without a picture the dialog keeps its own sample for that source.
      if (!state.previews[i]) continue;
      QTParamPreviewRecord preview{SInt32(i + 1), state.previews[i]};
      ThrowIfOSErr(QTStandardParameterDialogDoAction(state.dialog, pdActionSetPreviewPicture, &preview));
    }
  }

  const bool confirmed = RunEffectDialog(state.dialog);
  state.dialogUp = false;
  QTDismissStandardParameterDialog(state.dialog);
  for (PicHandle& picture : state.previews) {
    if (picture) KillPicture(picture);
    picture = nullptr;
  }
  if (!confirmed) return false;

  i32 frames = i32(std::min<u32>(sDefaultTransFrames, 32767));
  if (!QvNumberDialog("Kinoloop", "Number of frames in transition", 1, 32767, frames)) return false;
  sDefaultTransFrames = u32(frames);
  *description = reinterpret_cast<Handle>(state.container);
  state.container = nullptr;
  *count = sDefaultTransFrames;
  return true;
}

void KLDoTransition(CGIFDoc& doc) {
  QvAnimation* animation = doc.GetAnimPtr();
  u32 first = 0, second = 0;
  QvImage* frame = nullptr;
  if (!animation->GetFirstSelectedFrame(first, &frame) || !animation->GetNextSelectedFrame(first, second, &frame)) {
    QV_THROW(kQvErrParam);
  }
  std::unique_ptr<QvGWorldImage> from(doc.RenderFrameAsGWorld(first));
  std::unique_ptr<QvGWorldImage> to(doc.RenderFrameAsGWorld(second));
  QvImage* previews[2] = {from.get(), to.get()};
  Handle effect = nullptr;
  u32 count = 0;
  // A cancel of either question ends the command quietly.
  if (!DoQTEffectDialog(2, animation->GetGlobalWidth(), animation->GetGlobalHeight(), previews, &effect, &count))
    return;
  // The action takes the description and the images as it is made, also when that fails.
  QvGWorldImage* sources[2] = {from.release(), to.release()};
  auto* action = new (std::nothrow) CKLTransitionAction(
      effect, 2, sources, second, count, CQvKLAction::kActionStringsID, CKLTransitionAction::kItem, &doc);
  if (action == nullptr) {
    QTDisposeAtomContainer(reinterpret_cast<QTAtomContainer>(effect));
    delete sources[0];
    delete sources[1];
  }
  KLRunInsertion(doc, action);
}
