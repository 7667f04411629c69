#include "platform/framework/LPane.h"

#include <algorithm>

#include "platform/framework/LView.h"
#include "platform/framework/SViewFields.h"

LView* LPane::sDefaultView = nullptr;

LPane::LPane() = default;

LPane::LPane(LStream* stream) {
  const SViewFields f(*stream, class_ID);
  mPaneID = f.Int("id");
  mFrameSize = {SInt16(f.Int("width")), SInt16(f.Int("height"))};
  mVisible = f.Bool("visible");
  mEnabled = f.Bool("enabled");
  mFrameBinding = {f.Bool("bindLeft"), f.Bool("bindTop"), f.Bool("bindRight"), f.Bool("bindBottom")};
  mFrameLocation = {f.Int("left"), f.Int("top")};
  mUserCon = f.Int("userCon");
  PutInside(sDefaultView);
  SetDefaultAttachable(this);
}

LPane::~LPane() { PutInside(nullptr); }

void LPane::PutInside(LView* view) {
  if (view == mSuperView) return;
  if (mSuperView) {
    auto& subs = mSuperView->mSubPanes;
    subs.erase(std::remove(subs.begin(), subs.end(), this), subs.end());
  }
  mSuperView = view;
  if (view) view->mSubPanes.push_back(this);
}

LPane* LPane::FindPaneByID(PaneIDT id) { return id == mPaneID ? this : nullptr; }

void LPane::FinishCreate() { FinishCreateSelf(); }
