#include "platform/framework/LRadioGroup.h"

#include <algorithm>

#include "platform/framework/LStdControl.h"

LRadioGroup::LRadioGroup() = default;

LRadioGroup::LRadioGroup(const SPaneInfo& paneInfo) : LView(paneInfo, SViewInfo{}) {}

LRadioGroup::LRadioGroup(LStream* stream) : LView(stream) {}

LRadioGroup::~LRadioGroup() {
  for (LControl* radio : mRadios) radio->SetRadioGroup(nullptr);
}

void LRadioGroup::Collect(LView* view) {
  for (LPane* sub : view->GetSubPanes()) {
    if (auto* radio = dynamic_cast<LStdRadioButton*>(sub)) AddRadio(radio);
    if (auto* subView = dynamic_cast<LView*>(sub)) Collect(subView);
  }
}

void LRadioGroup::FinishCreateSelf() { Collect(this); }

void LRadioGroup::AddRadio(LControl* radio) {
  if (!radio || std::find(mRadios.begin(), mRadios.end(), radio) != mRadios.end()) return;
  mRadios.push_back(radio);
  radio->AddListener(this);
  radio->SetRadioGroup(this);
  if (radio->GetValue() != 0) {
    // A group has one member on: a newcomer that is on takes over.
    LControl* previous = mCurrent;
    mCurrent = radio;
    if (previous) previous->SetValue(0);
  }
}

void LRadioGroup::RemoveRadio(LControl* radio) {
  mRadios.erase(std::remove(mRadios.begin(), mRadios.end(), radio), mRadios.end());
  if (mCurrent == radio) mCurrent = nullptr;
  if (radio) {
    radio->RemoveListener(this);
    radio->SetRadioGroup(nullptr);
  }
}

void LRadioGroup::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_BroadcasterDied) {
    // The control is being destroyed: only its address is used.
    auto* dying = static_cast<LBroadcaster*>(ioParam);
    for (LControl* radio : mRadios) {
      if (static_cast<LBroadcaster*>(radio) == dying) {
        mRadios.erase(std::remove(mRadios.begin(), mRadios.end(), radio), mRadios.end());
        if (mCurrent == radio) mCurrent = nullptr;
        break;
      }
    }
    return;
  }
  // The message does not say which member sent it: the one that is on and was not is the new one.
  LControl* turnedOn = nullptr;
  for (LControl* radio : mRadios) {
    if (radio != mCurrent && radio->GetValue() != 0) {
      turnedOn = radio;
      break;
    }
  }
  if (!turnedOn) {
    if (mCurrent && mCurrent->GetValue() == 0) mCurrent = nullptr;
    return;
  }
  LControl* previous = mCurrent;
  mCurrent = turnedOn;
  if (previous) previous->SetValue(0);
}
