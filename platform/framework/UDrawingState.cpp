/*
 * Each saver reads its part of the current port's state when it is built and writes it back when
 * it is destroyed. The Normalize functions set the same parts to black on white, the system font
 * and a normal pen, without saving anything.
 */
#include "platform/framework/UDrawingState.h"

namespace {

GrafPtr CurrentPort() {
  GrafPtr port = nullptr;
  GetPort(&port);
  return port;
}

}  // namespace

StClipRgnState::StClipRgnState() : mPort(CurrentPort()) { GetClip(mSaved); }

StClipRgnState::StClipRgnState(const Rect& clip) : StClipRgnState() { ClipRect(&clip); }

StClipRgnState::StClipRgnState(RgnHandle clip) : StClipRgnState() {
  if (clip) SetClip(clip);
}

StClipRgnState::~StClipRgnState() {
  // The clip belongs to the port it was saved from, which may no longer be current.
  GrafPtr current = CurrentPort();
  // The port is switched only when needed and switched back afterwards, so the caller's current
  // port is the same after the destructor as before it.
  if (current != mPort) SetPort(mPort);
  SetClip(mSaved);
  if (current != mPort) SetPort(current);
}

void StClipRgnState::ClipToRect(const Rect& clip) { ClipRect(&clip); }

void StClipRgnState::ClipToIntersection(const Rect& clip) {
  StRegion region(clip);
  // The clip saved at construction is intersected, not the current one, so calls do not narrow
  // each other: clipping to A and then to B leaves saved∩B.
  SectRgn(mSaved, region, region);
  SetClip(region);
}

StColorState::StColorState() {
  GetForeColor(&mFore);
  GetBackColor(&mBack);
  GrafPtr port = CurrentPort();
  mBackPat = port ? port->bkPat : qd.white;
}

StColorState::~StColorState() {
  RGBForeColor(&mFore);
  RGBBackColor(&mBack);
  BackPat(&mBackPat);
}

void StColorState::Normalize() {
  ForeColor(blackColor);
  BackColor(whiteColor);
  BackPat(&qd.white);
}

void StColorPenState::Normalize() {
  StColorState::Normalize();
  PenNormal();
}

StTextState::StTextState() {
  GrafPtr port = CurrentPort();
  // With no current port, the saved values are the ones Normalize sets.
  mFont = port ? port->txFont : SInt16(systemFont);
  mFace = port ? port->txFace : Style(normal);
  mSize = port ? port->txSize : SInt16(0);
  mMode = port ? port->txMode : SInt16(srcOr);
}

StTextState::~StTextState() {
  TextFont(mFont);
  TextFace(mFace);
  TextSize(mSize);
  TextMode(mMode);
}

void StTextState::Normalize() {
  TextFont(systemFont);
  TextFace(normal);
  TextSize(0);
  TextMode(srcOr);
}
