// The tools of the document windows: the switch between them and the canvas's scale; the
// attachments themselves are KLCanvasTools'.

#include "application/document/CGIFDoc.h"

#include "application/actions/CKLCanvasInput.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"

void CGIFDoc::SetTool(long tool) { KLCanvasTools::SetTool(tool); }

long CGIFDoc::GetToolID() { return KLCanvasTools::GetToolID(); }

CCropAttachment& CGIFDoc::GetCropAttachment() { return KLCanvasTools::GetCropAttachment(); }

void CGIFDoc::ScalePointFromMag(long& x, long& y) {
  CKLCanvasInput::ScalePointFromMag(GetFrameViewPtr()->GetMagnification(), x, y);
}
