#pragma once
// Stack objects that save a piece of the current port's drawing state and put it back however the
// scope ends (early returns, exceptions).

#include "platform/toolbox/QDOffscreen.h"

// A region owned by the scope.
class StRegion {
 public:
  StRegion() : mRegion(NewRgn()) {}
  explicit StRegion(const Rect& rect) : mRegion(NewRgn()) { RectRgn(mRegion, &rect); }
  ~StRegion() { DisposeRgn(mRegion); }
  StRegion(const StRegion&) = delete;
  StRegion& operator=(const StRegion&) = delete;
  operator RgnHandle() const { return mRegion; }
  RgnHandle Get() const { return mRegion; }

 private:
  RgnHandle mRegion;
};

// The current port (and device).
class StGrafPortSaver {
 public:
  StGrafPortSaver() { GetGWorld(&mPort, &mDevice); }
  explicit StGrafPortSaver(GrafPtr port) : StGrafPortSaver() { SetPort(port); }
  ~StGrafPortSaver() { SetGWorld(mPort, mDevice); }
  StGrafPortSaver(const StGrafPortSaver&) = delete;
  StGrafPortSaver& operator=(const StGrafPortSaver&) = delete;

 private:
  CGrafPtr mPort;
  GDHandle mDevice;
};

// The clip region of the current port. The forms with a rectangle or region (local coordinates)
// set the clip to it; ClipToIntersection narrows the saved clip instead.
class StClipRgnState {
 public:
  StClipRgnState();
  explicit StClipRgnState(const Rect& clip);
  explicit StClipRgnState(RgnHandle clip);
  ~StClipRgnState();
  StClipRgnState(const StClipRgnState&) = delete;
  StClipRgnState& operator=(const StClipRgnState&) = delete;

  void ClipToRect(const Rect& clip);
  void ClipToIntersection(const Rect& clip);

 private:
  GrafPtr mPort;
  StRegion mSaved;
};

// Pen location, size, mode and pattern.
class StPenState {
 public:
  StPenState() { GetPenState(&mState); }
  ~StPenState() { SetPenState(&mState); }
  StPenState(const StPenState&) = delete;
  StPenState& operator=(const StPenState&) = delete;

 private:
  PenState mState;
};

// Foreground and background colours and the background pattern.
class StColorState {
 public:
  StColorState();
  ~StColorState();
  StColorState(const StColorState&) = delete;
  StColorState& operator=(const StColorState&) = delete;
  // Black on white, the standard pattern.
  static void Normalize();

 private:
  RGBColor mFore;
  RGBColor mBack;
  Pattern mBackPat;
};

// Colours and pen together.
class StColorPenState {
 public:
  StColorPenState() = default;
  StColorPenState(const StColorPenState&) = delete;
  StColorPenState& operator=(const StColorPenState&) = delete;
  // Black on white, normal pen.
  static void Normalize();

 private:
  StColorState mColors;
  StPenState mPen;
};

// Font, face, size and mode.
class StTextState {
 public:
  StTextState();
  ~StTextState();
  StTextState(const StTextState&) = delete;
  StTextState& operator=(const StTextState&) = delete;
  static void Normalize();

 private:
  SInt16 mFont;
  Style mFace;
  SInt16 mSize;
  SInt16 mMode;
};
