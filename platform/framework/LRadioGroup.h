#pragma once
// A view whose radio buttons form one group: when one of them turns on, the others turn off. The
// members are the radio buttons inside the view when it is built, and any control added in code
// (picture toggle buttons may act as radios too).

#include <vector>

#include "platform/framework/LControl.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LView.h"

class LRadioGroup : public LView, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("rgrp") };

  LRadioGroup();
  explicit LRadioGroup(const SPaneInfo& paneInfo);
  explicit LRadioGroup(LStream* stream);
  ~LRadioGroup() override;

  void AddRadio(LControl* radio);
  void RemoveRadio(LControl* radio);
  // The member that is on, null when none is.
  LControl* GetCurrentRadio() const { return mCurrent; }
  PaneIDT GetCurrentRadioID() const { return mCurrent ? mCurrent->GetPaneID() : 0; }

  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  void FinishCreateSelf() override;

 private:
  void Collect(LView* view);

  std::vector<LControl*> mRadios;
  LControl* mCurrent = nullptr;
};
