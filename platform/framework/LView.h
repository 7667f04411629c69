#pragma once
// A pane that holds subpanes and has an image. It owns its subpanes and deletes them with itself.

#include <vector>

#include "platform/framework/LPane.h"

class LView : public LPane {
 public:
  enum : ClassIDT { class_ID = FourCC("view") };

  LView();
  explicit LView(LStream* stream);
  ~LView() override;

  const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }

  // The first match in subpane order, depth-first, a pane before its own subpanes.
  LPane* FindPaneByID(PaneIDT id) override;
  void FinishCreate() override;

  void GetImageSize(SDimension32& outSize) const { outSize = mImageSize; }
  void GetScrollPosition(SPoint32& outPosition) const { outPosition = mScrollPosition; }
  void GetScrollUnit(SPoint32& outUnit) const { outUnit = mScrollUnit; }
  Boolean GetReconcileOverhang() const { return mReconcileOverhang; }

 protected:
  SDimension32 mImageSize{0, 0};
  SPoint32 mScrollPosition{0, 0};
  SPoint32 mScrollUnit{1, 1};
  Boolean mReconcileOverhang = false;

 private:
  friend class LPane;
  std::vector<LPane*> mSubPanes;
};
