/*
 * Holds an effect description and up to two source images until GetFramesToInsert renders the
 * transition. The rendered frames are handed one by one to the base insertion's list. Owned frees
 * whatever it still holds when the action goes, so the sources are freed once: after rendering, or
 * at destruction if no rendering happened.
 */
#include "application/actions/CKLTransitionAction.h"

#include <memory>

#include "lattice_lib/VQuickTimeTransition.h"
#include "platform/movies/QTAtoms.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvGWorldImage.h"

CKLTransitionAction::Owned::~Owned() {
  DeleteImages();
  if (effect) QTDisposeAtomContainer(reinterpret_cast<QTAtomContainer>(effect));
}

void CKLTransitionAction::Owned::DeleteImages() {
  delete from;
  delete to;
  // Clearing the pointers lets ~Owned call this again after rendering without a second delete.
  from = to = nullptr;
}

CKLTransitionAction::CKLTransitionAction(Handle effect, u16 imageCount, QvGWorldImage** images, u32 insertIndex,
                                         u32 frameCount, short strId, short strIndex, CGIFDoc* doc) try
    : CKLInsertAction(strId, strIndex, doc), mFrameCount(frameCount), mInsertAt(insertIndex) {
  mOwned.effect = effect;
  mOwned.from = imageCount > 0 ? images[0] : nullptr;
  mOwned.to = imageCount > 1 ? images[1] : nullptr;
} catch (...) {
  // The base could not be made: what was handed over goes all the same.
  if (effect) QTDisposeAtomContainer(reinterpret_cast<QTAtomContainer>(effect));
  for (u16 i = 0; i < imageCount && i < 2; ++i) delete images[i];
}

CKLTransitionAction::~CKLTransitionAction() = default;

bool CKLTransitionAction::GetFramesToInsert() {
  struct FreeSources {
    Owned& owned;
    // The sources are freed on every way out, including when rendering throws; the effect stays
    // for the destructor.
    ~FreeSources() { owned.DeleteImages(); }
  } freeSources{mOwned};
  std::unique_ptr<QvAnimation> rendered(VQuickTimeTransition(mOwned.effect, mOwned.from, mOwned.to, mFrameCount));
  QV_THROW_IF_NULL(rendered, kQvErrMemory);
  while (rendered->GetCount() > 0) AppendToInsertList(rendered->Cut(0));
  return true;
}
