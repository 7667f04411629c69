/*
 * Keeps a copy of a port's clip region so the clip can be narrowed and put back; the constructor
 * saves and the destructor restores and frees the copy.
 */
#include "mccode2/McClipState.h"

#include "qvcode2/base/QvErrorCode.h"

namespace {

RgnHandle NewRegionOrThrow() {
  RgnHandle region = NewRgn();
  QV_THROW_IF_NULL(region, kQvErrMemory);
  return region;
}

}  // namespace

McClipState::McClipState() : mSavedClip(NewRegionOrThrow()) { Save(); }

McClipState::~McClipState() {
  Restore();
  DisposeRgn(mSavedClip);
}

void McClipState::Save() {
  GetPort(&mPort);
  GetClip(mSavedClip);
}

void McClipState::ClipToRegion(RgnHandle region) {
  RgnHandle clip = NewRegionOrThrow();
  // Each call intersects with the saved clip, not the current one, so calls replace each other
  // rather than accumulate.
  SectRgn(region, mSavedClip, clip);
  SetClip(clip);
  DisposeRgn(clip);
}

void McClipState::ClipToRect(const Rect& rect) {
  RgnHandle region = NewRegionOrThrow();
  RectRgn(region, &rect);
  SectRgn(region, mSavedClip, region);
  SetClip(region);
  DisposeRgn(region);
}

void McClipState::Restore() {
  // mPort is null when no port was current at Save, and then nothing is restored.
  if (!mPort) return;
  GrafPtr current = nullptr;
  GetPort(&current);
  SetPort(mPort);
  SetClip(mSavedClip);
  SetPort(current);
}
