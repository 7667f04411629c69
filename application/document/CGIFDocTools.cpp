// The tools of the document windows: one attachment per tool for the whole program, on every
// document's canvas, and the switch between them.

#include "application/actions/CKLCanvasInput.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/CQvFrameView.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CToolWindow.h"

long CGIFDoc::sToolID = kKLToolArrow;
CZoomAttachment CGIFDoc::sZoomAttachment(cmd_KLZoomIn, cmd_KLZoomOut, false);
CHandAttachment CGIFDoc::sHandAttachment(false, 0);
CDropperAttachment CGIFDoc::sDropperAttach(false, cmd_KLDropper);
// The move tool answers false: the canvas's own click handling does not run after a move.
CCommandAttach CGIFDoc::sArrowAttach(false, false, msg_Click, cmd_KLMove);
CCropAttachment CGIFDoc::sCropAttach(false, cmd_KLCropTool);
CAlphaAttachment CGIFDoc::sAlphaAttach(false, cmd_KLAlphaBrush);
CDefuzzAttachment CGIFDoc::sDefuzzAttach(false, cmd_KLDefuzzBrush);

namespace {

template <class Attachment, class Turn>
void Switch(Attachment& attachment, bool on, Turn turnOn, Turn turnOff) {
  (attachment.*(on ? turnOn : turnOff))();
}

}  // namespace

void CGIFDoc::SetTool(long tool) {
  sToolID = tool;
  // Each one is switched every time, also when it keeps its state.
  Switch(sZoomAttachment, tool == kKLToolZoom, &CZoomAttachment::TurnOnZoom, &CZoomAttachment::TurnOffZoom);
  Switch(sHandAttachment, tool == kKLToolHand, &CHandAttachment::TurnOnHand, &CHandAttachment::TurnOffHand);
  Switch(sDropperAttach, tool == kKLToolDropper, &CDropperAttachment::TurnOnDropper,
         &CDropperAttachment::TurnOffDropper);
  Switch(sArrowAttach, tool == kKLToolArrow, &CCommandAttach::TurnOn, &CCommandAttach::TurnOff);
  Switch(sCropAttach, tool == kKLToolCrop, &CCropAttachment::TurnOn, &CCropAttachment::TurnOff);
  Switch(sAlphaAttach, tool == kKLToolAlpha, &CAlphaAttachment::TurnOn, &CAlphaAttachment::TurnOff);
  Switch(sDefuzzAttach, tool == kKLToolDefuzz, &CDefuzzAttachment::TurnOn, &CDefuzzAttachment::TurnOff);
}

void CGIFDoc::AttachCanvasTools(CQvFrameView* canvas) {
  for (LAttachment* attachment :
       {static_cast<LAttachment*>(&mFrameCursor), static_cast<LAttachment*>(&sAlphaAttach),
        static_cast<LAttachment*>(&sDefuzzAttach), static_cast<LAttachment*>(&mDisposalAttachment),
        static_cast<LAttachment*>(&sZoomAttachment), static_cast<LAttachment*>(&sHandAttachment),
        static_cast<LAttachment*>(&sDropperAttach), static_cast<LAttachment*>(&sArrowAttach),
        static_cast<LAttachment*>(&sCropAttach), static_cast<LAttachment*>(CKinoloopApp::GetFrameVDAndDPtr())}) {
    canvas->AddAttachment(attachment, nullptr, false);
  }
}

void CGIFDoc::ScalePointFromMag(long& x, long& y) {
  CKLCanvasInput::ScalePointFromMag(GetFrameViewPtr()->GetMagnification(), x, y);
}
