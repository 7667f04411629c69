// The messages of the document window's controls, of the frames list and of the document itself:
// current frame, playback, onion skin and the simulated transfer rate. Each changes the model and
// tells the observers; the window shows what changed.

#include <new>

#include "application/document/CGIFDoc.h"
#include "application/document/CPlayManager.h"
#include "platform/framework/LUndoer.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

void CGIFDoc::ListenToMessage(MessageT message, void* ioParam) {
  // The framework's own messages (a dying control's, say) reach a document that is being taken
  // apart, perhaps without its canvas: only the window's messages may raise. A window without its
  // canvas refuses them all.
  if (message < msg_KLPlayPause || message > msg_KLTransferRate) return;
  if (mWindow != nullptr) GetFrameViewPtr();
  switch (message) {
    case msg_KLPlayPause: PlayOrPause(); break;
    case msg_KLStop: StopPlayback(); break;

    case msg_KLSetFrame: {
      QV_THROW_IF_NULL(ioParam, 27);
      const auto* record = static_cast<const KLSetFrameRecord*>(ioParam);
      QV_THROW_IF_NULL(record->frameIndex, 27);
      AskForFrame(*record->frameIndex, record->sender);
      break;
    }

    case msg_KLPreviousFrame:
    case msg_KLNextFrame: {
      const u32 count = GetAnimPtr()->GetCount();
      const u32 current = GetCurrentFrame();
      u32 target = 0;
      if (message == msg_KLPreviousFrame) {
        target = current == 0 ? (count > 0 ? count - 1 : 0) : current - 1;
      } else {
        target = current + 1 >= count ? 0 : current + 1;
      }
      const bool changed = MoveCurrentFrame(target);
      NotifyFrameSet(target, FourCC("CGfD"));
      if (changed && IsShown()) BroadcastCurrentFrame();
      break;
    }

    case msg_KLDocWindowActivated:
      if (!IsShown()) BroadcastMessage(msg_KLSetDocument, this);
      break;

    case msg_KLFrameSliderMoved: {
      QV_THROW_IF_NULL(ioParam, 27);
      u32 index = *static_cast<const u32*>(ioParam);
      AskForFrame(index, FourCC("CFrS"), true);
      NotifyCurrentFrameChanged(KLSetFrameRecord{FourCC("CFrS"), &index});
      break;
    }

    // A button turned on selects its mode. One turned off (the window turns off the old mode's
    // button while it shows a new mode) says nothing: the model holds the new mode already, and
    // taking the old one back would leave the canvas and the buttons showing a mode the model has
    // not.
    case msg_KLOnionNone:
    case msg_KLOnionPrevious:
    case msg_KLOnionNext:
      if (ioParam == nullptr || *static_cast<const SInt32*>(ioParam) != 0) {
        SetOnionSkinningMode(message == msg_KLOnionNext ? 1 : message == msg_KLOnionPrevious ? 2 : 0);
      }
      break;

    case msg_KLTransferRate: {
      QV_THROW_IF_NULL(ioParam, 27);
      const auto item = QvSimTransferRate(*static_cast<const SInt32*>(ioParam) & 0xFF);
      if (item != kSimRateCustom) {
        SetSimTransferRate(item, 0);
        break;
      }
      u32 rate = mSimTransferRate;
      // A cancel keeps the rate, and the pop-up goes back to the item that shows it.
      const bool asked = mWindow != nullptr && GetView().AskTransferRate(rate);
      SetSimTransferRate(kSimRateCustom, asked ? rate : mSimTransferRate);
      break;
    }

    default: break;
  }
}

void CGIFDoc::PlayOrPause() {
  // Playing without a driver cannot be paused or stopped: it is reset, and a new run starts.
  if (mPlaying && mPlayManager == nullptr) StopPlaying();

  if (mPlaying) {
    mPlayManager->Pause();
    return;
  }
  try {
    mPlayManager = new (std::nothrow) CPlayManager(this);
    QV_THROW_IF_NULL(mPlayManager, 2);
    mPlayManager->StartPlaying();
  } catch (const QvErrorCode& error) {
    delete mPlayManager;
    mPlayManager = nullptr;
    // Said by the window; a document without one has nobody to tell, and its caller hears it.
    if (mWindow == nullptr) throw;
    GetView().SayPlaybackRefused(error);
  }
}

void CGIFDoc::StopPlayback() {
  if (!mPlaying) return;
  if (mPlayManager == nullptr) {
    StopPlaying();
    return;
  }
  CPlayManager* manager = mPlayManager;
  mPlayManager = nullptr;
  delete manager;
}
