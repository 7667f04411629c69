#pragma once
// The frames window's trash: a picture button (a click broadcasts its value message) onto which
// frames of the current document are dragged to delete them as one undoable step. Pictures, files
// and frames of other documents are refused.

#include "platform/framework/LButton.h"
#include "platform/framework/LDragAndDrop.h"

class CKLTrashButton : public LButton, public LDragAndDrop {
 public:
  enum : ClassIDT { class_ID = FourCC("KLTB") };

  explicit CKLTrashButton(LStream* stream);

  Boolean DragIsAcceptable(DragRef drag) override;
  // Deletes the frames the drag carries, whatever else is selected.
  void DoDragReceive(DragRef drag) override;
};
