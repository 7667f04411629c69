#include "application/windows/CDocWindow.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "application/controls/CCropAttachment.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CWindowMenu.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LString.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

constexpr i64 kLargestWindowSide = 32767;

const char* const kMagnificationLabels[] = {"1:16", "1:8", "1:4", "1:2", "1:1", "2:1", "4:1", "8:1", "16:1"};

void CopyPString(Str255 to, ConstStr255Param from) {
  if (from == nullptr) {
    to[0] = 0;
    return;
  }
  // The source may be the destination: a window can be handed its own title.
  std::memmove(to, from, size_t(from[0]) + 1);
}

}  // namespace

CDocWindow::CDocWindow(LStream* stream) : LWindow(stream) {
  // The resource's title, so that the copy and the title bar agree from the start.
  LWindow::GetDescriptor(mTitle);
}

CDocWindow::~CDocWindow() {
  if (mListed && gWindowMenu != nullptr) gWindowMenu->RemoveWindow(this);
  // The canvas outlives the tools (the base part deletes the panes), so they leave it first.
  if (mTools) {
    if (CQvFrameView* canvas = GetCanvas()) mTools->Detach(*canvas);
  }
}

void CDocWindow::GetDescriptor(Str255 outDescriptor) const { CopyPString(outDescriptor, mTitle); }

void CDocWindow::SetDescriptor(ConstStr255Param descriptor) {
  CopyPString(mTitle, descriptor);
  LWindow::SetDescriptor(mTitle);
  // Renamed (Save As, a new name): the Window menu's item follows at once.
  if (mListed && gWindowMenu != nullptr) gWindowMenu->InsertWindow(this);
}

void CDocWindow::SetTitleExtra(ConstStr255Param extra) { CopyPString(mTitleExtra, extra); }

void CDocWindow::GetTitleExtra(Str255 outExtra) const { CopyPString(outExtra, mTitleExtra); }

void CDocWindow::AddToWinMenu() {
  if (gWindowMenu == nullptr) return;
  gWindowMenu->InsertWindow(this);
  mListed = true;
}

void CDocWindow::ActivateSelf() {
  LWindow::ActivateSelf();
  UpdatePort();
  BroadcastMessage(msg_KLDocWindowActivated, this);
}

void CDocWindow::ClickInZoom(const EventRecord& event, WindowPartCode part) {
  if (!TrackBox(mMacWindow, event.where, part)) return;
  FitStandardSizeToCanvas();
  SendAESetZoom();
}

CQvFrameView* CDocWindow::GetCanvas() {
  auto* scroller = dynamic_cast<LView*>(FindPaneByID(kCanvasViewID));
  return scroller != nullptr ? dynamic_cast<CQvFrameView*>(scroller->FindPaneByID(kCanvasID)) : nullptr;
}

LButton* CDocWindow::GetPlayButton() { return dynamic_cast<LButton*>(FindPaneByID(kPlayButtonID)); }

LControl* CDocWindow::GetStopButton() { return dynamic_cast<LControl*>(FindPaneByID(kStopButtonID)); }

LControl* CDocWindow::GetPreviousButton() { return dynamic_cast<LControl*>(FindPaneByID(kPreviousButtonID)); }

LControl* CDocWindow::GetNextButton() { return dynamic_cast<LControl*>(FindPaneByID(kNextButtonID)); }

LControl* CDocWindow::GetFrameSlider() { return dynamic_cast<LControl*>(FindPaneByID(kFrameSliderID)); }

LControl* CDocWindow::GetRatePopup() { return dynamic_cast<LControl*>(FindPaneByID(kRatePopupID)); }

LPane* CDocWindow::GetRateCaption() { return FindPaneByID(kRateCaptionID); }

LControl* CDocWindow::GetOnionButton(u8 mode) {
  LPane* scroller = FindPaneByID(kCanvasViewID);
  if (scroller == nullptr) return nullptr;
  const PaneIDT id = mode == KLCanvas::kOnionNext       ? kOnionNextID
                     : mode == KLCanvas::kOnionPrevious ? kOnionPreviousID
                                                        : kOnionNoneID;
  return dynamic_cast<LControl*>(scroller->FindPaneByID(id));
}

CQvFrameView& CDocWindow::Canvas() {
  CQvFrameView* canvas = GetCanvas();
  if (canvas == nullptr) throw err_NilPointer;
  return *canvas;
}

CGIFDoc& CDocWindow::Document() {
  auto* doc = dynamic_cast<CGIFDoc*>(mDocument);
  if (doc == nullptr) throw err_NilPointer;
  return *doc;
}

CDocWindow& CDocWindow::Of(CGIFDoc& doc) {
  auto* window = dynamic_cast<CDocWindow*>(doc.GetWindowPtr());
  if (window == nullptr) throw err_NilPointer;
  return *window;
}

KLCanvas* CDocWindow::GetCanvasOfView() { return GetCanvas(); }

void CDocWindow::RecalcTitleExtra() {
  CGIFDoc& doc = Document();
  const u32 count = doc.GetAnimPtr()->GetCount();
  const u32 current = doc.GetCurrentFrame();
  std::string extra = " " + std::to_string(count > 0 ? current + 1 : current) + " of " + std::to_string(count) + " (";
  const u8 step = Canvas().GetMagnification();
  if (step < std::size(kMagnificationLabels)) extra += kMagnificationLabels[step];
  extra += ")";
  LStr255 text(extra.c_str());  // cut at 255 characters
  SetTitleExtra(text.ConstTextPtr());
}

void CDocWindow::LogicalSizeChanged(CGIFDoc& doc) {
  CQvFrameView& canvas = Canvas();
  // A screen grown past what the canvas can address at its zoom lowers the zoom the title shows.
  const u8 step = canvas.GetMagnification();
  canvas.SetAnimation(doc.GetAnimPtr());
  if (canvas.GetMagnification() != step) RecalcTitleExtra();
}

void CDocWindow::FrameCountChanged(CGIFDoc& doc) {
  LControl* slider = GetFrameSlider();
  if (slider == nullptr) throw err_NilPointer;
  // The canvas shows the frame the document says is current, which frames taken out may have moved.
  Canvas().FollowFrame(doc.GetCurrentFrame());
  const u32 count = doc.GetAnimPtr()->GetCount();
  slider->SetMaxValue(count > 0 ? static_cast<SInt32>(count - 1) : 0);
  slider->Draw(nullptr);
  // The count in the title follows too (the slider's own ask redoes it only when its value moved).
  RecalcTitleExtra();
}

void CDocWindow::FramesChanged(CGIFDoc&, const KLFramesChange& change) {
  if (change.window) Draw(nullptr);
  if (change.canvas) Canvas().Draw(nullptr);
}

void CDocWindow::ModifiedChanged(CGIFDoc&) {
  // An edit: while the document plays or stands paused, the frame shown is composed again over
  // what the edited frames and background now leave, as when it is stopped.
  if (mTools) mTools->GetDisposalAttachment().Recompose();
  Canvas().RegenGWorld();
}

void CDocWindow::CurrentFrameSet(CGIFDoc&, const KLSetFrameRecord& asked, bool bySlider) {
  const u32 index = *asked.frameIndex;
  const bool moved = Canvas().SetCurrentFrame(long(index));
  if (!bySlider) {
    LControl* slider = GetFrameSlider();
    if (slider == nullptr) throw err_NilPointer;
    slider->SetValue(SInt32(index));
    if (moved) slider->Draw(nullptr);
  }
  RecalcTitleExtra();
}

void CDocWindow::OnionSkinningChanged(CGIFDoc& doc) {
  CQvFrameView& canvas = Canvas();
  const u8 mode = doc.GetOnionSkinningMode();
  const u8 current = canvas.GetOnionSkinningMode();
  if (current == mode) return;
  LControl* button = GetOnionButton(mode);
  if (button == nullptr) throw err_NilPointer;
  if (LControl* old = GetOnionButton(current)) old->SetValue(0);
  canvas.SetOnionSkinningMode(mode);
  if (button->GetValue() == 0) button->SetValue(1);
}

void CDocWindow::BackgroundColourSet(CGIFDoc& doc) {
  // A run of colour steps sets the colour with no new edit: the composite takes it all the same.
  if (mTools) mTools->GetDisposalAttachment().Recompose();
  Canvas().SetBackgroundColor(*doc.GetBackgroundColor());
}

void CDocWindow::ScaleChanged(CGIFDoc&) { RecalcTitleExtra(); }

void CDocWindow::NameChanged(CGIFDoc& doc) {
  Str255 name;
  doc.GetDescriptor(name);
  SetDescriptor(name);
}

void CDocWindow::DocumentClosing(CGIFDoc&) {
  // The marquee is removed (and forgotten) while its canvas still exists.
  KLCanvasTools::GetCropAttachment().InvalidateCropRect();
  if (CQvFrameView* canvas = GetCanvas()) {
    if (mTools) mTools->Detach(*canvas);
    canvas->SetAnimation(nullptr);
  }
}

void CDocWindow::FitStandardSizeToCanvas() {
  CQvFrameView* canvas = GetCanvas();
  if (canvas == nullptr) return;
  long imageWidth = 0, imageHeight = 0;
  canvas->ImageSizeForMag(canvas->GetMagnification(), imageWidth, imageHeight);
  const i64 width = imageWidth, height = imageHeight;
  // Whatever the layout puts around the canvas (scroll bars, the onion-skin strip, the bottom bar)
  // stays; the canvas gets the whole image. In 64 bits: a large logical screen at 16:1 is far
  // beyond a window's 16-bit size, which the cap and the screen then limit.
  SDimension16 windowSize, canvasSize;
  GetFrameSize(windowSize);
  canvas->GetFrameSize(canvasSize);
  const i64 aroundWidth = std::max<i64>(windowSize.width - canvasSize.width, 0);
  const i64 aroundHeight = std::max<i64>(windowSize.height - canvasSize.height, 0);
  Rect minMax;
  GetMinMaxSize(minMax);
  const i64 standardWidth = std::clamp<i64>(width + aroundWidth, minMax.left, kLargestWindowSide);
  const i64 standardHeight = std::clamp<i64>(height + aroundHeight, minMax.top, kLargestWindowSide);
  SetStandardSize(SDimension16{SInt16(standardWidth), SInt16(standardHeight)});
}
