#pragma once
// The floating palette window: the colour table of the current frame. Pane 10 mirrors the window's
// zoom state (1: zoomed to the larger size).

#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class CPaletteWindow : public LWindow, public LListener {
 public:
  enum : ClassIDT { class_ID = FourCC("PalW") };
  enum : PaneIDT { pane_ZoomState = 10 };

  explicit CPaletteWindow(LStream* stream) : LWindow(stream) {}

  // 1022 carries the set-frame record; a null one raises 27.
  void ListenToMessage(MessageT message, void* ioParam) override;
};
