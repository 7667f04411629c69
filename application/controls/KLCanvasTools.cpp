/*
 * Holds one attachment per canvas tool as a file-level static shared by every canvas, plus each
 * document's own cursor and disposal attachments. SetTool switches every static so only the
 * current tool's is on. Attach adds all of them to a canvas in a fixed order. Detach removes only
 * the document's own, so the shared ones stay on the canvas.
 */
#include "application/controls/KLCanvasTools.h"

#include "application/controls/CAlphaAttachment.h"
#include "application/controls/CCommandAttach.h"
#include "application/controls/CCropAttachment.h"
#include "application/controls/CDefuzzAttachment.h"
#include "application/controls/CDropperAttachment.h"
#include "application/controls/CHandAttachment.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/CZoomAttachment.h"
#include "application/app/KLCommands.h"
#include "application/windows/CToolWindow.h"

namespace {

// The tool ID that GetToolID reports; it starts at the arrow and changes only through SetTool.
long sToolID = kKLToolArrow;
CZoomAttachment sZoomAttachment(cmd_KLZoomIn, cmd_KLZoomOut, false);
CHandAttachment sHandAttachment(false, 0);
CDropperAttachment sDropperAttach(false, cmd_KLDropper);
// The move tool answers false: the canvas's own click handling does not run after a move.
CCommandAttach sArrowAttach(false, false, msg_Click, cmd_KLMove);
CCropAttachment sCropAttach(false, cmd_KLCropTool);
CAlphaAttachment sAlphaAttach(false, cmd_KLAlphaBrush);
CDefuzzAttachment sDefuzzAttach(false, cmd_KLDefuzzBrush);

template <class Attachment, class Turn>
void Switch(Attachment& attachment, bool on, Turn turnOn, Turn turnOff) {
  (attachment.*(on ? turnOn : turnOff))();
}

}  // namespace

KLCanvasTools::KLCanvasTools() = default;

KLCanvasTools::~KLCanvasTools() = default;

void KLCanvasTools::Attach(CQvFrameView& canvas, LAttachment* dragAndDrop) {
  for (LAttachment* attachment :
       {static_cast<LAttachment*>(&mFrameCursor), static_cast<LAttachment*>(&sAlphaAttach),
        static_cast<LAttachment*>(&sDefuzzAttach), static_cast<LAttachment*>(&mDisposalAttachment),
        static_cast<LAttachment*>(&sZoomAttachment), static_cast<LAttachment*>(&sHandAttachment),
        static_cast<LAttachment*>(&sDropperAttach), static_cast<LAttachment*>(&sArrowAttach),
        static_cast<LAttachment*>(&sCropAttach), dragAndDrop}) {
    // A null position appends each attachment after the ones before it, which sets the order in
    // which they hear events. False keeps the canvas from owning them, since they are statics,
    // members, or the caller's.
    canvas.AddAttachment(attachment, nullptr, false);
  }
}

void KLCanvasTools::Detach(CQvFrameView& canvas) {
  canvas.RemoveAttachment(&mFrameCursor);
  canvas.RemoveAttachment(&mDisposalAttachment);
}

void KLCanvasTools::SetTool(long tool) {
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

long KLCanvasTools::GetToolID() { return sToolID; }

CCropAttachment& KLCanvasTools::GetCropAttachment() { return sCropAttach; }
