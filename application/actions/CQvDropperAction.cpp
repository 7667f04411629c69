/*
 * Runs the dropper tool. Click posts an action only for a click on the logical screen of a
 * document that has frames. The base's first run then calls ChangeFrame for the current frame,
 * which reads the colour index under the click and applies it according to the modifiers.
 */
#include "application/actions/CQvDropperAction.h"

#include "application/actions/KLModifiers.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLCanvas.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvIndexedImage.h"

CQvDropperAction::CQvDropperAction(const SMouseDownEvent& event, short stringListID, short item, u8 alreadyDone,
                                   CGIFDoc* doc)
    : CKLTransparencyAction(stringListID, item, alreadyDone, doc), mEvent(event) {}

void CQvDropperAction::Click(CGIFDoc* doc, const SMouseDownEvent& event) {
  QV_THROW_IF_NULL(doc, kQvErrInternal);
  if (doc->GetAnimPtr()->GetCount() == 0 || !ClickIsOnScreen(doc, event)) return;
  doc->PostAction(new CQvDropperAction(event, kActionStringsID, kItem, 0, doc));
}

bool CQvDropperAction::ClickIsOnScreen(CGIFDoc* doc, const SMouseDownEvent& event) {
  long x = 0, y = 0;
  return doc->GetCanvas().LocalToLogScr(event.whereLocal.h, event.whereLocal.v, x, y);
}

void CQvDropperAction::ChangeFrame(u32 index) {
  const KLCanvas& canvas = GetDocument()->GetCanvas();
  long x = 0, y = 0;
  u32 px = 0, py = 0;
  // Either conversion fails for a point off the screen or off the frame. The action then returns
  // with no change and no notification.
  if (!canvas.LocalToLogScr(mEvent.whereLocal.h, mEvent.whereLocal.v, x, y)) return;
  if (!canvas.LogScrToQvImage(u32(x), u32(y), px, py)) return;
  const QvIndexedImage* image = GetGIFFrame(index)->GetImagePtr();
  QV_THROW_IF_NULL(image, kQvErrInternal);
  const u8 colour = image->GetPixel(px, py);
  const u16 modifiers = mEvent.macEvent.modifiers;
  // Command is tested first, so Command with Shift makes the index opaque.
  if ((modifiers & kKLModCommand) != 0) {
    Apply(index, kQvTransRemoveIndex, colour);
  } else if ((modifiers & kKLModShift) != 0) {
    Apply(index, kQvTransAddIndex, colour);
  } else {
    Apply(index, kQvTransSetIndex, colour);
  }
  // Sent only after Apply succeeded; a refused index throws before this line.
  GetDocument()->NotifyColourPicked(index, colour);
}
