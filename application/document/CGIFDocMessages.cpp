// The messages of the document window's controls, of the frames list and of the document itself:
// current frame, playback, onion skin and the simulated transfer rate.

#include <new>
#include <string>

#include "application/actions/CQvNudgeAction.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CQvFrameView.h"
#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/document/CGIFDoc.h"
#include "application/document/CPlayManager.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LUndoer.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

template <class T>
T* Present(T* object) {
  if (object == nullptr) throw err_NilPointer;
  return object;
}

// Why the document cannot be played. A screen too large for the canvas or for the memory one read may
// take is said to be that; "not enough memory" is kept for allocations that fail.
std::string PlaybackRefusal(const QvErrorCode& error, u32 width, u32 height) {
  if (error.GetErrorCode() != kQvErrTooLarge) return "There is not enough memory available to play the document.";
  const std::string screen = std::to_string(width) + " \u00D7 " + std::to_string(height) + " pixels";
  if (width > CQvFrameView::kMaxScreenSide || height > CQvFrameView::kMaxScreenSide) {
    return "The document cannot be played: its screen of " + screen + " is too large to draw (a side may be " +
           std::to_string(CQvFrameView::kMaxScreenSide) + " pixels at most).";
  }
  return "The document cannot be played: its screen of " + screen + " is too large (playing it would take more than " +
         std::to_string(kQvMaxReaderBytes >> 30) + " GB of memory).";
}

}  // namespace

void CGIFDoc::ListenToMessage(MessageT message, void* ioParam) {
  // The framework's own messages (a dying control's, say) reach a document that is being taken
  // apart, perhaps without its canvas: only the window's messages may raise.
  if (message < msg_KLPlayPause || message > msg_KLTransferRate) return;
  CQvFrameView* canvas = GetFrameViewPtr();
  bool changed = false;
  switch (message) {
    case msg_KLPlayPause: PlayOrPause(); break;
    case msg_KLStop: StopPlayback(); break;

    case msg_KLSetFrame: {
      QV_THROW_IF_NULL(ioParam, 27);
      const auto* record = static_cast<const KLSetFrameRecord*>(ioParam);
      QV_THROW_IF_NULL(record->frameIndex, 27);
      const u32 index = *record->frameIndex;
      const bool moved = canvas->SetCurrentFrame(long(index));
      Present(mFrameSlider)->SetValue(SInt32(index));
      if (moved) mFrameSlider->Draw(nullptr);
      RecalcTitleExtra();
      break;
    }

    case msg_KLPreviousFrame:
    case msg_KLNextFrame: {
      const u32 count = GetAnimPtr()->GetCount();
      const u32 current = canvas->GetCurrentFrame();
      u32 target = 0;
      if (message == msg_KLPreviousFrame) {
        target = current == 0 ? (count > 0 ? count - 1 : 0) : current - 1;
      } else {
        target = current + 1 >= count ? 0 : current + 1;
      }
      changed = canvas->SetCurrentFrame(long(target));
      if (changed) {
        Present(mFrameSlider)->SetValue(SInt32(target));
        mFrameSlider->Draw(nullptr);
      }
      break;
    }

    case msg_KLDocWindowActivated:
      if (CKinoloopApp::GetCurrentDocPtr() != this) BroadcastMessage(msg_KLSetDocument, this);
      break;

    case msg_KLFrameSliderMoved: {
      Present(mFrameSlider);
      QV_THROW_IF_NULL(ioParam, 27);
      u32 index = *static_cast<const u32*>(ioParam);
      canvas->SetCurrentFrame(long(index));
      NotifyCurrentFrameChanged(KLSetFrameRecord{FourCC("CFrS"), &index});
      RecalcTitleExtra();
      break;
    }

    case msg_KLOnionNone: SetOnionSkinningMode(0); break;
    case msg_KLOnionPrevious: SetOnionSkinningMode(2); break;
    case msg_KLOnionNext: SetOnionSkinningMode(1); break;

    case msg_KLTransferRate: {
      QV_THROW_IF_NULL(ioParam, 27);
      const auto item = QvSimTransferRate(*static_cast<const SInt32*>(ioParam) & 0xFF);
      if (item != kSimRateCustom) {
        SetSimTransferRate(item, 0);
        break;
      }
      u32 rate = mSimTransferRate;
      // A cancel keeps the rate, and the pop-up goes back to the item that shows it.
      SetSimTransferRate(kSimRateCustom, QvTransferSpeedDialog(rate) ? rate : mSimTransferRate);
      break;
    }

    default: break;
  }

  if (changed) {
    RecalcTitleExtra();
    if (CKinoloopApp::GetCurrentDocPtr() == this) BroadcastCurrentFrame();
  }
  // A run of arrow-key moves belongs to its frame: once another frame shows, the next arrow key
  // starts a new undo step, also after coming back to this frame.
  auto* run = dynamic_cast<CQvNudgeAction*>(mUndoer != nullptr ? mUndoer->GetAction() : nullptr);
  if (run != nullptr && run->GetFrameIndex() != canvas->GetCurrentFrame()) run->Release();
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
    const QvAnimation* animation = GetAnimPtr();
    QvAlertString(PlaybackRefusal(error, animation->GetGlobalWidth(), animation->GetGlobalHeight()).c_str());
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
