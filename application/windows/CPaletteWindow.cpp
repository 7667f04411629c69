#include "application/windows/CPaletteWindow.h"

#include <algorithm>
#include <new>
#include <string>

#include "application/actions/CPaletteAction.h"
#include "application/actions/CTransAction.h"
#include "application/app/CKinoloopApp.h"
#include "application/controls/CColorSlider.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/CQvPalette.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "mccode2/McDrawString.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvIndexedImage.h"

namespace {

// Where the caption stands, right of the zoom triangle.
constexpr SInt16 kCaptionLeft = 31;
constexpr SInt16 kCaptionRight = 281;
constexpr SInt16 kCaptionBottom = 16;
constexpr SInt16 kCaptionBaseline = 14;

QvGIFFrame* GIFFrame(QvAnimation* animation, u32 index) {
  auto* frame = dynamic_cast<QvGIFFrame*>(animation->GetFrame(index));
  QV_THROW_IF_NULL(frame, kQvErrInternal);
  return frame;
}

void SetEnabled(LPane* pane, bool enable) {
  if (pane == nullptr) return;
  if (enable) {
    pane->Enable();
  } else {
    pane->Disable();
  }
}

}  // namespace

CPaletteWindow::CPaletteWindow(LStream* stream) : KLFloatingWindow(stream) {}

CPaletteWindow::~CPaletteWindow() = default;

void CPaletteWindow::FinishCreateSelf() {
  LWindow::FinishCreateSelf();
  GetFrameSize(mSmallSize);
  mGrid = dynamic_cast<CQvPalette*>(FindPaneByID(pane_Grid));
  LPane* zoomState = FindPaneByID(pane_ZoomState);
  auto* zoomControl = dynamic_cast<LControl*>(zoomState);
  if (zoomControl == nullptr || mGrid == nullptr) throw err_NilPointer;
  zoomControl->AddListener(this);

  mColour.Find(*this);
  mColour.Listen(this);
  mGrid->SetValue(0);
  mGrid->SetValueMessage(msg_EntryPicked);
  mGrid->AddListener(this);
  for (PaneIDT id : {pane_OnlyTransparent, pane_AddTransparent, pane_RemoveTransparent}) {
    auto* button = dynamic_cast<LControl*>(FindPaneByID(id));
    if (button == nullptr) throw err_NilPointer;
    button->AddListener(this);
  }
  if (const SInt32 picked = PickedEntry(); picked != 0) {
    mColour.SetColor(GetShownTable()->GetTableColor(u32(picked - 1)));
    mColour.Enable(true, false);
    EnableButtons(true);
  } else {
    // Nothing is shown yet: no colour to edit or describe.
    mColour.ClearComponents();
    mColour.Enable(false, true);
    EnableButtons(false);
  }
}

// ---- what is shown

void CPaletteWindow::SetCurrentAnimPtr(QvAnimation* animation, u32 index, u8 redraw) {
  mAnimation = animation;
  SetCurrentFrameIndex(index, redraw);
}

void CPaletteWindow::SetCurrentFrameIndex(u32 index, u8 redraw) {
  // A run belongs to the frame it was made on; a change made on another frame is a step of its own.
  if (index != mFrameIndex) NewEditRun();
  const bool hadTable = mGrid != nullptr && mGrid->GetColorTablePtr() != nullptr;
  mFrameIndex = index;
  UpdatePaletteTablePtr(0);
  // A table where none was shown (frames came into an empty document) shows with its first entry
  // picked, as when its document comes forward; the grid's message then shows that entry.
  if (!hadTable && mGrid != nullptr && PickedEntry() == 0 && GetShownTable() != nullptr &&
      GetShownTable()->GetTableSize() > 0) {
    mGrid->SetValue(1);
  }
  // The editor describes the picked entry of the table shown now, not of the frame shown before.
  ShowPickedColour();
  if (!redraw) return;
  // The grid is the most of the window's drawing; while it stands as it was last drawn (frames
  // sharing a table, as most of a playback's do) only the caption, which names the frame, is
  // drawn again. The other panes drew themselves above as far as they changed.
  UpdatePaletteTablePtr(0);
  if (mGrid != nullptr && mGrid->ShowsDrawnState()) {
    StRegion caption(CaptionBand());
    Draw(caption);
  } else {
    Draw(nullptr);
  }
}

Rect CPaletteWindow::CaptionBand() {
  return Rect{0, kCaptionLeft, kCaptionBottom, kCaptionRight};
}

void CPaletteWindow::UpdatePaletteTablePtr(u8 redraw) {
  if (mGrid != nullptr) mGrid->SetColorTablePtr(GetShownTable(), redraw);
}

QvColorTable* CPaletteWindow::GetShownTable() const {
  if (mAnimation == nullptr || mFrameIndex >= mAnimation->GetCount()) return nullptr;
  QvIndexedImage* image = GIFFrame(mAnimation, mFrameIndex)->GetImagePtr();
  return image != nullptr ? image->GetColorTablePtr() : nullptr;
}

SInt32 CPaletteWindow::PickedEntry() const {
  const QvColorTable* table = GetShownTable();
  if (table == nullptr || table->GetTableSize() == 0) return 0;
  const SInt32 value = mGrid->GetValue();
  return value > 0 && u32(value) <= table->GetTableSize() ? value : 0;
}

void CPaletteWindow::SetSelectedColor(u32 entry, QvRGBColor* colour) {
  if (colour == nullptr) return;
  QvColorTable* table = GetShownTable();
  if (table != nullptr && entry < table->GetTableSize()) table->SetTableColor(entry, *colour);
  if (mGrid->GetValue() != SInt32(entry + 1)) mGrid->SetValue(SInt32(entry + 1));
  mGrid->Draw(nullptr);
  mColour.SetColor(*colour);
  mColour.ShowComponents(*colour);
}

void CPaletteWindow::ShowDroppedIndex(const QvAnimation* animation, u32 frame, u32 index) {
  if (animation == nullptr || animation != mAnimation || frame != mFrameIndex) return;
  UpdatePaletteTablePtr(0);
  const QvColorTable* table = GetShownTable();
  if (table == nullptr || index >= table->GetTableSize()) return;
  // Always broadcasts: the editor follows.
  mGrid->SetValue(SInt32(index + 1));
  mGrid->Draw(nullptr);
}

void CPaletteWindow::NewEditRun() {
  // 0 stands for no run.
  if (++mEditRun == 0) mEditRun = 1;
}

// ---- the document's notifications

void CPaletteWindow::PaletteChanged(CGIFDoc& doc) {
  if (CKinoloopApp::GetCurrentDocPtr() != &doc) return;
  u32 current = doc.GetCurrentFrame();
  KLSetFrameRecord record{CQvKLAction::kSenderTag, &current};
  ListenToMessage(msg_KLSetFrame, &record);
  Draw(nullptr);
}

void CPaletteWindow::CurrentFrameChanged(CGIFDoc& doc, const KLSetFrameRecord& record) {
  if (CKinoloopApp::GetCurrentDocPtr() != &doc) return;
  KLSetFrameRecord copy = record;
  ListenToMessage(msg_KLSetFrame, &copy);
}

void CPaletteWindow::ColourPicked(CGIFDoc& doc, u32 frame, u32 index) {
  if (CKinoloopApp::GetCurrentDocPtr() != &doc) return;
  ShowDroppedIndex(doc.GetAnimPtr(), frame, index);
}

void CPaletteWindow::PaletteEntryChanged(CGIFDoc& doc, u32 entry, const QvRGBColor& colour,
                                         const std::vector<u32>& written) {
  if (mAnimation != doc.GetAnimPtr() || std::find(written.begin(), written.end(), mFrameIndex) == written.end()) {
    return;
  }
  QvRGBColor shown = colour;
  SetSelectedColor(entry, &shown);
}

// ---- messages

void CPaletteWindow::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLSetFrame: {
      auto* record = static_cast<KLSetFrameRecord*>(ioParam);
      if (record == nullptr || record->frameIndex == nullptr) QV_THROW(kQvErrInternal);
      SetCurrentFrameIndex(*record->frameIndex, 1);
      break;
    }
    case msg_KLSetDocument: ShowDocument(ioParam); break;
    case msg_ZoomToggle: {
      auto* zoomState = FindPaneByID(pane_ZoomState);
      if (zoomState == nullptr) throw err_NilPointer;
      DoSetZoom(zoomState->GetValue() != 0);
      // Grown, the window may reach over the background window's place: it comes in front of the
      // other floating windows.
      if (zoomState->GetValue() != 0 && IsVisible()) Select();
      break;
    }
    case msg_EntryPicked: EntryPicked(); break;
    case msg_OnlyTransparent:
    case msg_AddTransparent:
    case msg_RemoveTransparent:
      UpdatePaletteTablePtr(0);
      Transparency(message);
      break;
    case msg_RedChanged:
    case msg_GreenChanged:
    case msg_BlueChanged:
      UpdatePaletteTablePtr(0);
      SliderMoved(KLColorPanes::ChannelOf(message), static_cast<const QvRGBColor*>(ioParam));
      break;
    default: break;
  }
}

void CPaletteWindow::ShowDocument(void* param) {
  auto* doc = static_cast<CGIFDoc*>(param);
  if (doc == nullptr) {
    SetCurrentAnimPtr(nullptr, 0, 1);
    // The grid has no table: its value drops to 0 and the editor is disabled.
    mGrid->SetValue(0);
    return;
  }
  SetCurrentAnimPtr(doc->GetAnimPtr(), doc->GetCurrentFrame(), 1);
  const QvColorTable* table = GetShownTable();
  const u32 n = table != nullptr ? table->GetTableSize() : 0;
  mGrid->SetMinValue(0);
  mGrid->SetMaxValue(SInt32(n));
  EnableButtons(n > 0);
  // Always broadcast (2362), so the editor follows and the run of edits ends.
  mGrid->SetValue(n > 0 ? 1 : 0);
}

void CPaletteWindow::EntryPicked() {
  NewEditRun();
  ShowPickedColour();
}

void CPaletteWindow::ShowPickedColour() {
  if (mGrid == nullptr) return;
  const SInt32 picked = PickedEntry();
  const bool enable = picked != 0;
  if (enable) {
    const QvRGBColor colour = GetShownTable()->GetTableColor(u32(picked - 1));
    mColour.SetColor(colour);
    mColour.ShowComponents(colour);
  } else {
    // The numbers of an entry no longer picked, or of another document, would describe nothing.
    mColour.ClearComponents();
  }
  mColour.Enable(enable, true);
  EnableButtons(enable);
}

void CPaletteWindow::EnableButtons(bool enable) {
  for (PaneIDT id : {pane_OnlyTransparent, pane_AddTransparent, pane_RemoveTransparent})
    SetEnabled(FindPaneByID(id), enable);
}

void CPaletteWindow::Transparency(MessageT message) {
  CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
  const SInt32 picked = PickedEntry();
  if (doc == nullptr || picked == 0) return;
  const auto op = QvTransAction(message - msg_OnlyTransparent);
  auto* action = new (std::nothrow)
      CTransAction(op, u32(picked - 1), CQvKLAction::kActionStringsID, kTransparencyTextItem, 0, doc);
  QV_THROW_IF_NULL(action, kQvErrMemory);
  doc->PostAction(action);
}

void CPaletteWindow::SliderMoved(int channel, const QvRGBColor* param) {
  const SInt32 picked = PickedEntry();
  if (picked == 0 || param == nullptr || channel < 0) return;
  const QvRGBColor colour = *param;
  CGIFDoc* doc = CKinoloopApp::GetCurrentDocPtr();
  // The edit goes to the table the window shows, of the frame its caption names.
  if (doc == nullptr || doc->GetAnimPtr() != mAnimation) return;
  auto* action = new (std::nothrow) CPaletteAction(doc, mFrameIndex, u32(picked - 1), colour, mEditRun);
  QV_THROW_IF_NULL(action, kQvErrMemory);
  // The open step of this run takes the colour in; otherwise the edit is a step of its own.
  doc->PostAction(action);
  mColour.SetColor(colour, channel);
  mColour.ShowComponent(colour, channel);
  mGrid->Draw(nullptr);
  doc->GetFrameViewPtr()->Draw(nullptr);
}

// ---- caption and window behaviour

std::string CPaletteWindow::CaptionText() const {
  if (mAnimation == nullptr || mFrameIndex >= mAnimation->GetCount()) return "(No frame)";
  QvGIFFrame* frame = GIFFrame(mAnimation, mFrameIndex);
  auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
  QvIndexedImage* image = frame->GetImagePtr();
  if (record == nullptr || image == nullptr) QV_THROW(kQvErrInternal);
  const u32 depth = QvColorTable::DepthFromColors(image->GetColorTablePtr()->GetTableSize());
  return "Frame #" + std::to_string(mFrameIndex + 1) + " " + (record->mLocalCTFlag ? "(Local) " : "(Global) ") +
         std::to_string(depth) + " bit";
}

void CPaletteWindow::Draw(RgnHandle region) {
  // The frame may have been replaced since the grid was given its table.
  UpdatePaletteTablePtr(0);
  LWindow::Draw(region);
}

void CPaletteWindow::DrawSelf() {
  LWindow::DrawSelf();
  Rect frame;
  CalcLocalFrameRect(frame);
  ForeColor(blackColor);
  MoveTo(frame.left, kDividerV);
  LineTo(SInt16(frame.right - 1), kDividerV);

  TextTraitsRecord traits;
  if (!UTextTraits::LoadTextTraits(kCaptionTraitsID, traits)) throw err_NilPointer;
  const Rect caption{SInt16(kCaptionBaseline - traits.size), kCaptionLeft, kCaptionBottom, kCaptionRight};
  try {
    const std::string text = CaptionText();
    McDrawString(caption, text.c_str(), kMcThemeTextColorBlack, kMcThemeSmallSystemFont, IsActive(), false);
  } catch (const QvErrorCode&) {
    // A frame that cannot be read leaves the caption as it was; the window itself still draws.
  }
}

void CPaletteWindow::ClickInContent(const EventRecord& event) {
  UpdatePaletteTablePtr(0);
  LWindow::ClickInContent(event);
}

void CPaletteWindow::DoSetZoom(Boolean grow) {
  Rect now{};
  GetGlobalBounds(now);
  Rect target{};
  if (grow) {
    // The standard size at the window's top-left, moved only as far as the screen needs.
    CalcStandardBounds(target);
    if (now.bottom - now.top <= mSmallSize.height) mUserPlace = Point{now.top, now.left};
  } else {
    const Point place = mUserPlace.value_or(Point{now.top, now.left});
    mUserPlace.reset();
    target = {place.v, place.h, SInt16(place.v + mSmallSize.height), SInt16(place.h + mSmallSize.width)};
    // The screen may have become smaller since the window grew there.
    Rect structure{}, usable{};
    GetWindowBounds(GetMacWindow(), kWindowStructureRgn, &structure);
    GetAvailableWindowPositioningBounds(nullptr, &usable);
    const SInt16 topInset = SInt16(now.top - structure.top), sideInset = SInt16(now.left - structure.left);
    const SInt16 dv = SInt16(std::max(usable.top + topInset - target.top,
                                      std::min(0, usable.bottom - sideInset - target.bottom)));
    const SInt16 dh = SInt16(std::max(usable.left + sideInset - target.left,
                                      std::min(0, usable.right - sideInset - target.right)));
    OffsetRect(&target, dh, dv);
  }
  if (!EqualRect(&now, &target)) DoSetBounds(target);
}

Rect CPaletteWindow::KeptBounds() const {
  Rect bounds{};
  GetGlobalBounds(bounds);
  if (mUserPlace) OffsetRect(&bounds, SInt16(mUserPlace->h - bounds.left), SInt16(mUserPlace->v - bounds.top));
  return bounds;
}

void CPaletteWindow::ClickInDrag(const EventRecord& event) {
  Rect before{}, after{};
  GetGlobalBounds(before);
  KLFloatingWindow::ClickInDrag(event);
  GetGlobalBounds(after);
  // Where the user drags it is where it shrinks.
  if (!EqualRect(&before, &after)) mUserPlace.reset();
}

void CPaletteWindow::ClickInZoom(const EventRecord& event, WindowPartCode part) {
  LWindow::ClickInZoom(event, part);
  if (LPane* zoomState = FindPaneByID(pane_ZoomState)) zoomState->SetValue(1 - zoomState->GetValue());
}
