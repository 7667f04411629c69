#pragma once
// The floating palette window: the colour table of the current document's current frame as a grid.
// The user picks an entry, edits its colour with three sliders (one undo step per picked entry),
// reads its components and changes the frame's transparency by that index. Pane 10 mirrors the
// window's zoom state (1: zoomed to the larger size).

#include <optional>

#include "application/document/KLDocObserver.h"
#include "application/windows/KLColorPanes.h"
#include "application/windows/KLFloatingWindow.h"
#include "platform/framework/LListener.h"
#include "platform/framework/LWindow.h"

class CQvPalette;
class QvAnimation;
class QvColorTable;

class CPaletteWindow : public KLFloatingWindow, public LListener, public KLDocObserver {
 public:
  enum : ClassIDT { class_ID = FourCC("PalW") };
  enum : PaneIDT {
    pane_ZoomState = 10,
    pane_Grid = 11,
    pane_OnlyTransparent = 30,
    pane_AddTransparent = 31,
    pane_RemoveTransparent = 32,
  };
  enum : MessageT {
    msg_ZoomToggle = 1039,
    msg_EntryPicked = 2362,
    msg_OnlyTransparent = 4030,
    msg_AddTransparent = 4031,
    msg_RemoveTransparent = 4032,
  };
  static constexpr ResIDT kCaptionTraitsID = 132;
  static constexpr SInt16 kDividerV = 105;
  // The undo text of the transparency buttons' actions ("Transparent Colour").
  static constexpr short kTransparencyTextItem = 2;

  explicit CPaletteWindow(LStream* stream);
  ~CPaletteWindow() override;

  void SetCurrentAnimPtr(QvAnimation* animation, u32 index, u8 redraw);
  // An index past the last frame shows no table.
  void SetCurrentFrameIndex(u32 index, u8 redraw);
  // Hands the grid the table of the shown frame as it is now. Actions replace frames and their
  // images, so the grid's table is re-read before the window draws or takes a click.
  void UpdatePaletteTablePtr(u8 redraw);
  // After a palette action ran: the colour goes into the shown table's entry (when it has one), the
  // entry is picked and the editor shows the colour.
  void SetSelectedColor(u32 entry, QvRGBColor* colour);
  // The dropper took colour index `index` of frame `frame`: when the window shows that frame, the
  // entry is picked and the editor shows its colour.
  void ShowDroppedIndex(const QvAnimation* animation, u32 frame, u32 index);

  // The colour table of the shown frame, read from the animation now; null when none.
  QvColorTable* GetShownTable() const;
  QvAnimation* GetCurrentAnimPtr() const { return mAnimation; }
  u32 GetCurrentFrameIndex() const { return mFrameIndex; }
  // The caption for the shown frame ("Frame #3 (Local) 8 bit", "(No frame)").
  std::string CaptionText() const;

  void ListenToMessage(MessageT message, void* ioParam) override;
  void Draw(RgnHandle region) override;
  // Grows to the larger size (the standard size) or back to the layout's size, downward from where
  // the window stands: its top-left stays, unless the grown window must move up or left to stay
  // wholly on the screen. Shrinking puts it back where the user had it before it grew, unless the
  // user has moved it since; a move of the program's own (start-up placing the windows apart, a
  // smaller screen) is not the user's.
  void DoSetZoom(Boolean grow) override;
  // The content rectangle the preferences keep: where the user had the window, as tall as it is
  // now, so that the next start grows it from there as this one did.
  Rect KeptBounds() const;

  // Of the document the floating windows show: the window shows its current frame's table again
  // and redraws; follows the current frame; shows the colour the dropper took.
  void PaletteChanged(CGIFDoc& doc) override;
  void CurrentFrameChanged(CGIFDoc& doc, const KLSetFrameRecord& record) override;
  void ColourPicked(CGIFDoc& doc, u32 frame, u32 index) override;
  // Of any document: the colour goes into the shown table when the window shows one of the frames
  // written; another frame's or document's table must not be changed through it.
  void PaletteEntryChanged(CGIFDoc& doc, u32 entry, const QvRGBColor& colour,
                           const std::vector<u32>& written) override;

 protected:
  void FinishCreateSelf() override;
  void DrawSelf() override;
  void ClickInContent(const EventRecord& event) override;
  void ClickInZoom(const EventRecord& event, WindowPartCode part) override;
  void ClickInDrag(const EventRecord& event) override;

 private:
  // Where the caption is drawn, in the window's coordinates.
  static Rect CaptionBand();
  void ShowDocument(void* doc);
  void EntryPicked();
  // The colour editor shows the picked entry of the shown table, or nothing when none is picked.
  void ShowPickedColour();
  void SliderMoved(int channel, const QvRGBColor* colour);
  void Transparency(MessageT message);
  void EnableButtons(bool enable);
  // Ends the run of slider movements: the next one is a step of its own.
  void NewEditRun();
  // The picked entry counted from 1 when the grid shows a non-empty table, else 0.
  SInt32 PickedEntry() const;

  // The run of slider movements the next one belongs to: the movements of one run are one undo
  // step. Picking an entry, showing a document or showing another frame starts a new run. Never 0,
  // which stands for an edit outside every run.
  u32 mEditRun = 1;
  // The window's size as the layout builds it, the smaller of its two.
  SDimension16 mSmallSize{0, 0};
  // The content's top-left corner where the user had the window when it grew; gone once the user
  // moves it or it shrinks.
  std::optional<Point> mUserPlace;
  QvAnimation* mAnimation = nullptr;
  u32 mFrameIndex = 0;
  CQvPalette* mGrid = nullptr;
  KLColorPanes mColour;
};
