#include "platform/framework/LView.h"

#include "platform/framework/SViewFields.h"

LView::LView() = default;

LView::LView(LStream* stream) : LPane(stream) {
  const SViewFields f(*stream, class_ID);
  mImageSize = {f.Int("imageWidth"), f.Int("imageHeight")};
  mScrollPosition = {f.Int("scrollH"), f.Int("scrollV")};
  mScrollUnit = {f.Int("unitH"), f.Int("unitV")};
  mReconcileOverhang = f.Bool("reconcileOverhang");
}

LView::~LView() {
  if (GetDefaultView() == this) SetDefaultView(nullptr);
  while (!mSubPanes.empty()) delete mSubPanes.back();
}

LPane* LView::FindPaneByID(PaneIDT id) {
  if (LPane* self = LPane::FindPaneByID(id)) return self;
  for (LPane* sub : mSubPanes) {
    if (LPane* found = sub->FindPaneByID(id)) return found;
  }
  return nullptr;
}

void LView::FinishCreate() {
  const std::vector<LPane*> subs = mSubPanes;
  for (LPane* sub : subs) sub->FinishCreate();
  FinishCreateSelf();
}
