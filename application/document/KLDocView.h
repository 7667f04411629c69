#pragma once
// The document's window as the document sees it. The document owns its window (the framework's
// LWindow, which closes the document when it is closed); the window implements this beside it. The
// document hands out the canvas to its callers and asks the window for what only a window can do
// for it: say why playback could not start, and ask for a transfer rate of the user's own.
// Everything else the window shows it learns from the document's notifications (KLDocObserver.h).

#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class CQvFrameView;
class KLCanvas;
class LWindow;
class QvErrorCode;

class KLDocView {
 public:
  virtual ~KLDocView() = default;

  // The canvas; null when the window has none.
  virtual CQvFrameView* GetFrameView() = 0;
  virtual KLCanvas* GetCanvasOfView() = 0;
  // The document is whole (read or made afresh, named): the canvas takes its animation, the
  // controls are wired to it and the window opens.
  virtual void ShowDocument() = 0;
  // Playback could not start (PlayOrPause): the user is told why.
  virtual void SayPlaybackRefused(const QvErrorCode& error) = 0;
  // Asks for a transfer rate of the user's own, starting from `rate`; false when cancelled.
  virtual bool AskTransferRate(u32& rate) = 0;
};

// Makes the window of a document, registered with it; null or a throw when it cannot. The
// application sets it once (CGIFDoc::SetWindowMaker).
using KLDocWindowMaker = LWindow* (*)(CGIFDoc& doc);
