#pragma once
// The window of one document, built from view resource 1: the canvas in its scroller, the playback
// buttons, the frame slider and the transfer-rate popup with its caption. It knows its document,
// keeps its own copy of its title, tells its listeners (the document) when it becomes active, is
// listed in the Window menu while it lives, and zooms to show the whole logical screen at the
// canvas's magnification.

#include "application/document/KLDocObserver.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LWindow.h"

class CQvFrameView;
class LDocument;

// Sent with the window itself when it is activated.
inline constexpr MessageT msg_KLDocWindowActivated = 1031;

class CDocWindow : public LWindow, public LBroadcaster, public KLDocObserver {
 public:
  enum : ClassIDT { class_ID = FourCC("DocW") };

  explicit CDocWindow(LStream* stream);
  // Takes the window out of the Window menu.
  ~CDocWindow() override;

  // Not owned.
  void SetDocPtr(LDocument* document) { mDocument = document; }
  LDocument* GetDocPtr() const { return mDocument; }

  // The canvas inside the scroller; null when the window has none.
  CQvFrameView* GetCanvas();

  // The title. A listed window's Window menu item follows it.
  void GetDescriptor(Str255 outDescriptor) const override;
  void SetDescriptor(ConstStr255Param descriptor) override;

  // The document's text of the current frame and scale (" 2 of 5 (1:1)"); kept, not shown.
  void SetTitleExtra(ConstStr255Param extra);
  void GetTitleExtra(Str255 outExtra) const;

  // Lists the window in the Window menu; the document calls it once it has shown the window.
  void AddToWinMenu();
  Boolean IsListed() const { return mListed; }

  // The zoom box: the standard size becomes the one that shows the whole logical screen at the
  // canvas's magnification, then the window toggles between its user and standard states.
  void ClickInZoom(const EventRecord& event, WindowPartCode part) override;
  // Sets the standard size as the zoom box does before it zooms.
  void FitStandardSizeToCanvas();

  // What the window shows of its document follows it: the canvas takes a new logical screen, the
  // frame slider a new count, and the canvas renders again after each edit. 'nilP' without the
  // canvas or the slider.
  void LogicalSizeChanged(CGIFDoc& doc) override;
  void FrameCountChanged(CGIFDoc& doc) override;
  void FramesChanged(CGIFDoc& doc, const KLFramesChange& change) override;
  void ModifiedChanged(CGIFDoc& doc) override;

 protected:
  void ActivateSelf() override;

 private:
  CQvFrameView& Canvas();

  LDocument* mDocument = nullptr;
  Boolean mListed = false;
  Str255 mTitle = {0};
  Str255 mTitleExtra = {0};
};
