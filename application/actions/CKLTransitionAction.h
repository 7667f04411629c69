#pragma once
// Inserts the frames of a video effect from one image to another at a given index: the effect
// chosen in the effect dialog, rendered into RGB frames of the first image's size. Everything after
// rendering is the base insertion's.

#include "application/actions/CKLInsertAction.h"
#include "platform/toolbox/MacTypes.h"

class QvGWorldImage;

class CKLTransitionAction : public CKLInsertAction {
 public:
  // The undo text of the document's transition.
  static constexpr short kItem = 44;

  // The effect description and the first imageCount (at most 2) images become the action's, also
  // when construction fails; the images are freed once the frames are rendered.
  CKLTransitionAction(Handle effect, u16 imageCount, QvGWorldImage** images, u32 insertIndex, u32 frameCount,
                      short strId, short strIndex, CGIFDoc* doc);
  ~CKLTransitionAction() override;

 protected:
  bool GetFramesToInsert() override;
  u32 GetInsertIndex() override { return mInsertAt; }

 private:
  struct Owned {
    Handle effect = nullptr;
    QvGWorldImage* from = nullptr;
    QvGWorldImage* to = nullptr;
    ~Owned();
    void DeleteImages();
  };

  Owned mOwned;
  u32 mFrameCount;
  u32 mInsertAt;
};
