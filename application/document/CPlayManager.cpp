#include "application/document/CPlayManager.h"

CPlayManager::~CPlayManager() {
  StopRepeating();
  // A destructor cannot pass a failure on; the playable has cleared what it could.
  try {
    if (mPlayable != nullptr && mPlayable->IsPlaying()) mPlayable->StopPlaying();
  } catch (...) {
  }
}

void CPlayManager::StartPlaying() {
  mPlayable->StartPlaying();
  StartRepeating();
}

void CPlayManager::StopPlaying() {
  mPlayable->StopPlaying();
  StopRepeating();
}

void CPlayManager::Pause() { mPlayable->Pause(); }

void CPlayManager::SpendTime(const EventRecord&) {
  if (!mPlayable->IsPaused()) mPlayable->Update();
}

UInt32 CPlayManager::TicksUntilDue() const { return mPlayable->TicksUntilStep(); }
