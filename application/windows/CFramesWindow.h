#pragma once
// The floating frames window: holds the application's current document, draws a header band with
// that document's frame count, logical screen size and looping, and hosts the frame list (pane 2
// inside the scroller 5), to which it relays every message it hears. Its buttons ask for the
// logical size and looping dialogs and delete the selected frames.

#include <string>

#include "application/app/KLMessages.h"
#include "application/document/KLDocObserver.h"
#include "application/windows/KLFloatingWindow.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class CQvFrameList;
class QvAnimation;
class QvGIFGlobalInfo;

class CFramesWindow : public KLFloatingWindow, public LListener, public LBroadcaster, public KLDocObserver {
 public:
  enum : ClassIDT { class_ID = FourCC("FrsW") };
  enum : PaneIDT {
    kHiddenPaneID = 1,
    kSizeButtonID = 2,
    kDeleteButtonID = 4,
    kScrollerID = 5,
    kLoopButtonID = 6,
    kCountCaptionID = 7,
    kDividerID = 8,
    kFrameListID = 2,  // inside the scroller
  };
  static constexpr ResIDT kHeaderTraitsID = 132;

  explicit CFramesWindow(LStream* stream) : KLFloatingWindow(stream) {}

  // The document shown, null when none.
  CGIFDoc* GetCurrentDocPtr() const { return mDocument; }
  // The frame list inside the scroller; null when the window has none.
  CQvFrameList* GetFrameList();

  // Redraws the header band (frame count, logical size, looping) at once; after any of them
  // changed. Raises 'nilP' when the frame list (pane 2 in pane 5) is missing.
  void InvalGlobalInfo();

  void ListenToMessage(MessageT message, void* ioParam) override;

  // The logical-size and looping texts of the animation (27 for a null one); nothing without a GIF
  // global record.
  void DrawFormatInfo(QvAnimation* animation);
  void DrawLogSize(u32 width, u32 height);
  void DrawLooping(QvGIFGlobalInfo* info, u8 highlight);

  // The frame-count text of pane 7 for a document of `count` frames, or for none.
  static std::string FrameCountText(const CGIFDoc* doc, u32 count);
  static std::string LogSizeText(u32 width, u32 height);
  static std::string LoopingText(const QvGIFGlobalInfo& info);

  void ClickInZoom(const EventRecord& event, WindowPartCode part) override;

  // Of the document shown; other documents' changes are not the window's to show. The header band,
  // the rows, the thumbnails and the list follow the change; a new frame count or logical screen
  // renders every thumbnail again, which redraws the list.
  void LogicalSizeChanged(CGIFDoc& doc) override;
  void FrameCountChanged(CGIFDoc& doc) override;
  void FramesChanged(CGIFDoc& doc, const KLFramesChange& change) override;
  void CurrentFrameChanged(CGIFDoc& doc, const KLSetFrameRecord& record) override;
  // The frames window's document is the one the floating windows show.
  bool ShowsDocument(const CGIFDoc& doc) const override { return mDocument == &doc; }
  void SelectionChanged(CGIFDoc& doc) override;

 protected:
  void FinishCreateSelf() override;
  void DrawSelf() override;

 private:
  LPane* RequiredPane(PaneIDT id);
  // The frame list pane, or null; FrameList raises 'nilP' instead.
  LPane* FindFrameListPane();
  LPane* FrameList();
  // Erases the previous text of that kind and draws the new one right of its anchor control.
  void DrawHeaderText(PaneIDT anchorID, const std::string& text, UInt16& ioWidth, SInt16 below);
  void ShowFrameCount();

  CGIFDoc* mDocument = nullptr;
  UInt16 mLoopingWidth = 0;
  UInt16 mLogSizeWidth = 0;
};
