#pragma once
// The window of one document, built from view resource 1: the canvas in its scroller, the playback
// buttons, the frame slider and the transfer-rate popup with its caption. It builds itself for its
// document (MakeFor, ShowDocument: CDocWindowBuild.cpp), wires its controls to the document, which
// hears their messages, and shows what the document's notifications say: the current frame, the
// frame count, the onion skin, the background, playback (CDocWindowPlayback.cpp). It keeps its own
// copy of its title, tells its listeners (the document) when it becomes active, is listed in the
// Window menu while it lives, and zooms to show the whole logical screen at the canvas's
// magnification.

#include <memory>

#include "application/app/KLMessages.h"
#include "application/document/KLDocObserver.h"
#include "application/document/KLDocView.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class CQvFrameView;
class KLCanvasTools;
class LButton;
class LControl;
class LDocument;

class CDocWindow : public LWindow, public LBroadcaster, public KLDocObserver, public KLDocView {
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
  // Takes the window out of the Window menu; its tools leave the canvas.
  ~CDocWindow() override;

  // The window of `doc` (view resource CGIFDoc::kDocWindowID), registered as its first observer,
  // with the canvas's tools; hidden until ShowDocument. The application's window maker.
  static LWindow* MakeFor(CGIFDoc& doc);
  // The document window of `doc`; 'nilP' when it has none.
  static CDocWindow& Of(CGIFDoc& doc);

  // KLDocView.
  CQvFrameView* GetFrameView() override { return GetCanvas(); }
  KLCanvas* GetCanvasOfView() override;
  void ShowDocument() override;
  void SayPlaybackRefused(const QvErrorCode& error) override;
  bool AskTransferRate(u32& rate) override;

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

  // The text of the current frame and scale (" 2 of 5 (1:1)"); kept, not shown.
  void SetTitleExtra(ConstStr255Param extra);
  void GetTitleExtra(Str255 outExtra) const;
  // Sets it from the document's current frame and count and the canvas's scale.
  void RecalcTitleExtra();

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
  void LogicalSizeSet(CGIFDoc& doc) override { LogicalSizeChanged(doc); }
  void FrameCountChanged(CGIFDoc& doc) override;
  void FramesChanged(CGIFDoc& doc, const KLFramesChange& change) override;
  void ModifiedChanged(CGIFDoc& doc) override;
  // The canvas moves to the frame asked for (it refuses one past the frames or the one it shows),
  // the frame slider follows unless it asked (it keeps its value within its range, and a value it
  // changed to comes back as the slider's own ask), and the title.
  void CurrentFrameSet(CGIFDoc& doc, const KLSetFrameRecord& asked, bool bySlider) override;
  void OnionSkinningChanged(CGIFDoc& doc) override;
  void BackgroundColourSet(CGIFDoc& doc) override;
  void ScaleChanged(CGIFDoc& doc) override;
  // The title shows the document's name (and the Window menu's item with it).
  void NameChanged(CGIFDoc& doc) override;
  void DocumentClosing(CGIFDoc& doc) override;
  // Playback (CDocWindowPlayback.cpp): the canvas composites the frames by their disposal while the
  // document plays; the play button shows playing or paused; the pop-up and its caption the rate.
  void FramePassedOver(CGIFDoc& doc, u32 index) override;
  void PlaybackStarted(CGIFDoc& doc) override;
  void PlaybackStopped(CGIFDoc& doc) override;
  void PlayingShown(CGIFDoc& doc, bool playing) override;
  void TransferRateChanged(CGIFDoc& doc, u8 item) override;

 protected:
  void ActivateSelf() override;

 private:
  CQvFrameView& Canvas();
  CGIFDoc& Document();
  // The window's bounds for the document's logical screen, kept on the screen: the first window at
  // the first place, each further one a step down and right from the front document window (a
  // cascade), where it hides no other window's whole title bar.
  Rect BoundsFor(CGIFDoc& doc);

  LDocument* mDocument = nullptr;
  // The canvas's cursor, playback's compositing and the shared tools; made with the window.
  std::unique_ptr<KLCanvasTools> mTools;
  Boolean mListed = false;
  Str255 mTitle = {0};
  Str255 mTitleExtra = {0};
};
