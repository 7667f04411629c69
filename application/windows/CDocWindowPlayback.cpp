// Playback in the document window: the canvas composites the frames by their disposal methods while
// the document plays, the play button shows whether it plays, and the transfer-rate pop-up and its
// caption show the simulated rate.

#include <cstring>
#include <string>

#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/dialogs/QvAlertString.h"
#include "application/dialogs/QvKLFrameDialogs.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CDocWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/toolbox/MacMenus.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

constexpr ResIDT kPlayNormalID = 165, kPlayPushedID = 155;
constexpr ResIDT kPausedNormalID = 161, kPausedPushedID = 151;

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

void CDocWindow::SayPlaybackRefused(const QvErrorCode& error) {
  const QvAnimation* animation = Document().GetAnimPtr();
  QvAlertString(PlaybackRefusal(error, animation->GetGlobalWidth(), animation->GetGlobalHeight()).c_str());
}

bool CDocWindow::AskTransferRate(u32& rate) { return QvTransferSpeedDialog(rate); }

void CDocWindow::PlayingShown(CGIFDoc&, bool playing) {
  // Paused, the first frame after the last is composed from the start like any frame gone to.
  if (mTools) mTools->GetDisposalAttachment().SetLooping(playing);
  LButton* button = GetPlayButton();
  if (button == nullptr) throw err_NilPointer;
  if (playing) {
    button->SetGraphics(kPlayNormalID, kPlayPushedID);
  } else {
    button->SetGraphics(kPausedNormalID, kPausedPushedID);
  }
  button->Draw(nullptr);
}

void CDocWindow::PlaybackStarted(CGIFDoc& doc) {
  // The compositing buffer first: when it cannot be made, nothing shows the document as playing.
  mTools->GetDisposalAttachment().Start(doc.GetAnimPtr());
  try {
    PlayingShown(doc, true);
  } catch (...) {
    mTools->GetDisposalAttachment().Stop();
    throw;
  }
  CQvFrameView& canvas = Canvas();
  canvas.RegenGWorld();
  canvas.Draw(nullptr);
}

void CDocWindow::PlaybackStopped(CGIFDoc& doc) {
  mTools->GetDisposalAttachment().Stop();
  CQvFrameView& canvas = Canvas();
  // The offscreen holds the composite: the editing view is rendered afresh either way, here when
  // the document stays on the frame it shows, else as it goes back to the one playback started from.
  canvas.RegenGWorld();
  const u32 start = doc.GetPlayStartFrame();
  if (start == doc.GetCurrentFrame() || start >= doc.GetAnimPtr()->GetCount()) canvas.Draw(nullptr);
}

void CDocWindow::FramePassedOver(CGIFDoc&, u32 index) { Canvas().PassOverFrame(long(index)); }

void CDocWindow::TransferRateChanged(CGIFDoc& doc, u8 item) {
  LControl* popup = GetRatePopup();
  LPane* caption = GetRateCaption();
  if (popup == nullptr || caption == nullptr) throw err_NilPointer;
  // Quietly: the pop-up's own message would run the custom rate's dialog again.
  const Boolean broadcasting = popup->IsBroadcasting();
  popup->StopBroadcasting();
  popup->SetValue(item);
  if (broadcasting) popup->StartBroadcasting();

  std::string text = " ";
  if (item == CGIFDoc::kSimRateCustom) {
    text += std::to_string(doc.GetTransferRate()) + " bps";
  } else if (MenuHandle menu = GetMenu(CGIFDoc::kTransferRateMenuID)) {
    Str255 itemText{};
    GetMenuItemText(menu, item, itemText);
    DisposeMenu(menu);
    text.append(reinterpret_cast<const char*>(itemText + 1), itemText[0]);
  }
  if (text.size() > 255) text.resize(255);
  Str255 present{};
  caption->GetDescriptor(present);
  if (std::string(reinterpret_cast<const char*>(present + 1), present[0]) != text) {
    Str255 wanted{};
    wanted[0] = u8(text.size());
    std::memcpy(wanted + 1, text.data(), text.size());
    caption->SetDescriptor(wanted);
  }
}
