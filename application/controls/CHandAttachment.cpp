/*
 * Scrolls a canvas by hand. While the message is msg_Click, each click runs a loop as long as the
 * button is held: it reads the mouse, maps it into the canvas's image, and scrolls the image by
 * the mouse's movement, drawing after each step.
 */
#include "application/controls/CHandAttachment.h"

#include "application/actions/CKLCanvasInput.h"
#include "platform/framework/LView.h"

// The attachment is made silent and without running its host; TurnOnHand or TurnOffHand then sets
// the message that on asks for.
CHandAttachment::CHandAttachment(u8 on, long value) : LAttachment(msg_Nothing, false), mValue(value) {
  if (on != 0) {
    TurnOnHand();
  } else {
    TurnOffHand();
  }
}

void CHandAttachment::TurnOnHand() { SetMessage(msg_Click); }

void CHandAttachment::TurnOffHand() { SetMessage(msg_Nothing); }

void CHandAttachment::ExecuteSelf(MessageT, void* ioParam) {
  if (ioParam == nullptr) throw err_NilPointer;
  auto* canvas = dynamic_cast<LView*>(LPane::GetLastPaneClicked());
  if (canvas == nullptr) return;
  LView* super = canvas->GetSuperView();
  if (super == nullptr) return;

  // The superview's coordinates stay put while the canvas scrolls under the mouse.
  CKLCanvasInput& input = CKLCanvasInput::Get();
  Point last = input.GetMouse(*super);
  while (input.StillDown()) {
    const Point current = input.GetMouse(*super);
    Point local = current;
    super->LocalToPortPoint(local);
    canvas->PortToLocalPoint(local);
    SPoint32 image;
    canvas->LocalToImagePoint(local, image);
    if (!canvas->ImagePointIsInFrame(image.h, image.v)) continue;
    if (current.h != last.h || current.v != last.v) {
      // The scroll is last minus current, so the image follows the hand: a move from h 100 to h
      // 110 scrolls by −10.
      canvas->ScrollPinnedImageBy(last.h - current.h, last.v - current.v, false);
      canvas->Draw(nullptr);
    }
    last = current;
  }
}
