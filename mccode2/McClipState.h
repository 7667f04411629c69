#pragma once
// Saves a port's clip region and puts it back when the scope ends; in between the clip may be
// narrowed to a rectangle or a region within the saved clip.

#include "platform/toolbox/Quickdraw.h"

class McClipState {
 public:
  // Saves the current port's clip; raises 2 when a region cannot be made.
  McClipState();
  // Restores and disposes of the saved region.
  ~McClipState();
  McClipState(const McClipState&) = delete;
  McClipState& operator=(const McClipState&) = delete;

  // Records the current port and copies its clip.
  void Save();
  // The current port's clip becomes the region (or rectangle) intersected with the saved clip;
  // raises 2 when a region cannot be made.
  void ClipToRegion(RgnHandle region);
  void ClipToRect(const Rect& rect);
  // The saved port's clip becomes the saved region again; the current port is left as it was.
  void Restore();
  RgnHandle GetSavedClip() const { return mSavedClip; }

 private:
  RgnHandle mSavedClip = nullptr;
  GrafPtr mPort = nullptr;
};
