#pragma once
// The floating frames window: shows the frames of the current document. It relays every message it
// hears to its own listeners (the frame list).

#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class CGIFDoc;

// Messages between the documents and the floating windows.
inline constexpr MessageT msg_KLSetFrame = 1022;
inline constexpr MessageT msg_KLSetDocument = 1030;

class CFramesWindow : public LWindow, public LListener, public LBroadcaster {
 public:
  enum : ClassIDT { class_ID = FourCC("FrsW") };

  explicit CFramesWindow(LStream* stream) : LWindow(stream) {}

  // The document shown, null when none.
  CGIFDoc* GetCurrentDocPtr() const { return mDocument; }

  // Redraws the header band (frame count, logical size, looping) at once; after any of them
  // changed. Raises 'nilP' when the frame list (pane 2 in pane 5) is missing.
  void InvalGlobalInfo();

  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  CGIFDoc* mDocument = nullptr;
};
