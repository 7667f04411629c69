#pragma once
// The window of one document, built from view resource 1: the canvas in its scroller, the playback
// buttons, the frame slider and the transfer-rate popup with its caption. It knows its document,
// keeps its own copy of its title, tells its listeners (the document) when it becomes active, is
// listed in the Window menu while it lives, and zooms to show the whole logical screen at the
// canvas's magnification.

#include "application/app/KLMessages.h"
#include "application/document/KLDocObserver.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvTypes.h"

class CQvFrameView;
class LButton;
class LControl;
class LDocument;

class CDocWindow : public LWindow, public LBroadcaster, public KLDocObserver {
 public:
  enum : ClassIDT { class_ID = FourCC("DocW") };
  // Pane ids of the layout. The onion-skin buttons lie in the canvas's scroller, the rest in the
  // window.
  enum : PaneIDT {
    kCanvasViewID = 2,
    kCanvasID = 3,
    kPlayButtonID = 4,
    kFrameSliderID = 5,
    kStopButtonID = 6,
    kPreviousButtonID = 7,
    kOnionPreviousID = 8,
    kOnionNoneID = 9,
    kOnionNextID = 10,
    kNextButtonID = 11,
    kRatePopupID = 12,
    kRateCaptionID = 13,
  };

  explicit CDocWindow(LStream* stream);
  // Takes the window out of the Window menu.
  ~CDocWindow() override;

  // Not owned.
  void SetDocPtr(LDocument* document) { mDocument = document; }
  LDocument* GetDocPtr() const { return mDocument; }

  // The canvas inside the scroller; null when the window has none.
  CQvFrameView* GetCanvas();
  // The controls of the layout; each null when the window has none of that id and class.
  LButton* GetPlayButton();
  LControl* GetStopButton();
  LControl* GetPreviousButton();
  LControl* GetNextButton();
  LControl* GetFrameSlider();
  // The transfer-rate pop-up and the caption beside it.
  LControl* GetRatePopup();
  LPane* GetRateCaption();
  // The onion-skin button of a canvas mode (0 none, 1 the next frame, 2 the previous one; any other
  // is none's); null also when the window has no scroller.
  LControl* GetOnionButton(u8 mode);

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
