#pragma once
// Pieces shared by the tests that build windows of panes from view resources: handling queued
// events as the main loop does, finding a pane, and where a point of a pane lies on the screen.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "platform/framework/LApplication.h"
#include "platform/framework/LPane.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/URegistrar.h"
#include "platform/host/Host.h"
#include "platform/toolbox/MacEvents.h"

// Handles every queued event as the main loop would.
inline void PumpEvents(LApplication& app) {
  EventRecord e;
  for (int i = 0; i < 1000 && WaitNextEvent(everyEvent, &e, 0, nullptr); ++i) app.DispatchEvent(e);
}

// The pane of that id in the window as a T (a test failure when there is none).
template <class T = LPane>
T* FindPaneIn(LWindow* window, PaneIDT id) {
  T* pane = window ? dynamic_cast<T*>(window->FindPaneByID(id)) : nullptr;
  EXPECT_NE(pane, nullptr) << "pane " << id;
  return pane;
}

// A point of a pane's frame (offset from its top-left, or its centre) in global coordinates.
inline Point PaneGlobalPoint(LPane* pane, SInt16 dh = -1, SInt16 dv = -1) {
  Rect r;
  pane->CalcPortFrameRect(r);
  Point p = {SInt16(dv < 0 ? (r.top + r.bottom) / 2 : r.top + dv),
             SInt16(dh < 0 ? (r.left + r.right) / 2 : r.left + dh)};
  pane->PortToGlobalPoint(p);
  return p;
}

// The part of a desktop snapshot that the pane's frame covers.
inline host::Image PaneImageIn(const host::Image& screen, LPane* pane) {
  Rect r;
  pane->CalcPortFrameRect(r);
  Point topLeft = {r.top, r.left};
  pane->PortToGlobalPoint(topLeft);
  host::Image image;
  image.width = r.right - r.left;
  image.height = r.bottom - r.top;
  image.pixels.resize(std::size_t(image.width) * image.height * 4);
  for (int32_t v = 0; v < image.height; ++v) {
    std::memcpy(image.pixels.data() + std::size_t(v) * image.width * 4, screen.Row(topLeft.v + v) + topLeft.h * 4,
                std::size_t(image.width) * 4);
  }
  return image;
}

// Takes back what registering windows, views, panes and the framework's controls registered.
inline void UnregisterFrameworkControlClasses() {
  for (ClassIDT id : {FourCC("wind"), FourCC("view"), FourCC("pane"), FourCC("ctrl"), FourCC("sctl"), FourCC("push"),
                      FourCC("cbox"), FourCC("rbut"), FourCC("popm"), FourCC("popb"), FourCC("slid"), FourCC("pbar"),
                      FourCC("butn"), FourCC("tbut"), FourCC("rgrp"), FourCC("capt"), FourCC("stxt"), FourCC("pict"),
                      FourCC("edit"), FourCC("dlgb"), FourCC("bevb"), FourCC("gbox"), FourCC("tabg")}) {
    URegistrar::UnregisterClass(id);
  }
}
