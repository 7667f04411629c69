/*
 * Shows the frames of one document at a time: a band with the logical screen size and looping
 * beside their buttons, the frame list below it, and a frame count caption. The document is picked
 * by msg_KLSetDocument. The document's notifications act only when they come from that document,
 * and they often re-enter ListenToMessage. Every message this window hears is passed on to its own
 * listeners. The band is redrawn on its own through InvalGlobalInfo, and each header text erases
 * the width it drew last time before it draws again.
 */
#include "application/windows/CFramesWindow.h"

#include <algorithm>

#include "application/actions/CQvKLAction.h"
#include "application/app/KLCommands.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/KLFrameDrawing.h"
#include "application/document/CGIFDoc.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

namespace {

// Zooming fits the band and every row: each row adds 40 pixels.
constexpr SInt32 kZoomRowHeight = 40;
// Added after the rows; for example, a size button at top 30 and 3 frames give 30 + 3 × 40 + 56 =
// 206.
constexpr SInt32 kZoomExtraHeight = 56;

// StColorState puts the port's colours back when the function returns, so the caller's back colour
// survives.
void EraseInColour(const Rect& r, const RGBColor& colour) {
  StColorState saved;
  RGBBackColor(&colour);
  EraseRect(&r);
}

}  // namespace

// For example, null gives " No document is open.", 0 gives " No Frames", 1 gives " 1 Frame" and 5
// gives " 5 Frames".
std::string CFramesWindow::FrameCountText(const CGIFDoc* doc, u32 count) {
  if (doc == nullptr) return " No document is open.";
  std::string text = " ";
  text += count == 0 ? "No" : std::to_string(count);
  text += " Frame";
  if (count != 1) text += "s";
  return text;
}

std::string CFramesWindow::LogSizeText(u32 width, u32 height) {
  return " " + std::to_string(width) + " W x " + std::to_string(height) + " H";
}

// A looping flag with a count of 0 means forever; for example, a count of 3 gives " 3 Times".
std::string CFramesWindow::LoopingText(const QvGIFGlobalInfo& info) {
  if (info.mLoopingFlag == 0) return " Don't Loop";
  if (info.mLoopCount != 0) return " " + std::to_string(info.mLoopCount) + " Times";
  return " Forever";
}

// Panes that are missing, or that are not broadcasters, are skipped without an error.
void CFramesWindow::FinishCreateSelf() {
  for (PaneIDT id : {kHiddenPaneID, kSizeButtonID, kLoopButtonID, kDeleteButtonID, kDividerID}) {
    if (auto* control = dynamic_cast<LBroadcaster*>(FindPaneByID(id))) control->AddListener(this);
  }
}

LPane* CFramesWindow::RequiredPane(PaneIDT id) {
  LPane* pane = FindPaneByID(id);
  if (pane == nullptr) throw err_NilPointer;
  return pane;
}

LPane* CFramesWindow::FindFrameListPane() {
  LPane* scroller = FindPaneByID(kScrollerID);
  return scroller != nullptr ? scroller->FindPaneByID(kFrameListID) : nullptr;
}

CQvFrameList* CFramesWindow::GetFrameList() { return dynamic_cast<CQvFrameList*>(FindFrameListPane()); }

LPane* CFramesWindow::FrameList() {
  LPane* list = FindFrameListPane();
  if (list == nullptr) throw err_NilPointer;
  return list;
}

// Handled or not, every message is broadcast afterwards, so listeners also see the document switch
// and the forwarded frame requests.
void CFramesWindow::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLSetDocument:
      mDocument = static_cast<CGIFDoc*>(ioParam);
      InvalGlobalInfo();
      ShowFrameCount();
      break;
    case msg_KLLogicalSizeButton:
    case msg_KLLoopingButton:
      // The header buttons go to whichever commander is the target, not necessarily mDocument.
      if (mDocument != nullptr && LCommander::GetTarget() != nullptr) {
        LCommander::GetTarget()->ObeyCommand(message == msg_KLLoopingButton ? cmd_KLLooping : cmd_KLLogicalScreenSize,
                                             nullptr);
      }
      break;
    case msg_KLDeleteFramesButton:
      // With nothing selected, the button does nothing here, though the message is still
      // broadcast.
      if (mDocument != nullptr && mDocument->GetAnimPtr()->AnyFramesSelected()) {
        mDocument->ObeyCommand(cmd_Clear, nullptr);
      }
      break;
    default: break;
  }
  BroadcastMessage(message, ioParam);
}

// ---- the document's notifications

void CFramesWindow::LogicalSizeChanged(CGIFDoc& doc) {
  if (mDocument == &doc) InvalGlobalInfo();
}

void CFramesWindow::FrameCountChanged(CGIFDoc& doc) {
  // A new count runs the whole document-switch path: the band is redrawn, the caption is reset and
  // listeners are told again.
  if (mDocument == &doc) ListenToMessage(msg_KLSetDocument, &doc);
}

void CFramesWindow::FramesChanged(CGIFDoc& doc, const KLFramesChange& change) {
  if (mDocument != &doc) return;
  QvAnimation* animation = doc.GetAnimPtr();
  if (change.list) Refresh();
  // Regenerating every row covers any listed thumbnails, so the steps below are skipped, including
  // the final Draw.
  if (change.allRows) {
    ListenToMessage(msg_KLRegenThumbnails, animation);
    return;
  }
  if (change.thumbnails == KLThumbnails::kAll) {
    ListenToMessage(msg_KLRegenThumbnails, animation);
  } else if (change.thumbnails == KLThumbnails::kListed) {
    CQvFrameList* list = GetFrameList();
    QV_THROW_IF_NULL(list, kQvErrInternal);
    for (u32 index : change.frames) list->RegenIcon(index);
  }
  if (change.list) Draw(nullptr);
}

void CFramesWindow::CurrentFrameChanged(CGIFDoc& doc, const KLSetFrameRecord& record) {
  if (mDocument != &doc) return;
  // ListenToMessage takes a mutable pointer, so listeners get a copy and the caller's record is
  // untouched.
  KLSetFrameRecord copy = record;
  ListenToMessage(msg_KLSetFrame, &copy);
}

void CFramesWindow::SelectionChanged(CGIFDoc& doc) {
  if (mDocument == &doc) Draw(nullptr);
}

void CFramesWindow::ShowFrameCount() {
  LPane* caption = FindPaneByID(kCountCaptionID);
  if (caption == nullptr) return;
  Rect frame;
  // The old caption is erased only when it lies in the port and drawing can be focused.
  if (caption->CalcPortFrameRect(frame) && FocusDraw()) EraseRect(&frame);
  const std::string text = FrameCountText(mDocument, mDocument ? mDocument->GetAnimPtr()->GetCount() : 0);
  Str255 descriptor;
  // A Pascal string holds at most 255 characters, so longer text is cut.
  descriptor[0] = UInt8(std::min<std::size_t>(text.size(), 255));
  std::copy_n(text.data(), descriptor[0], descriptor + 1);
  caption->SetDescriptor(descriptor);
}

void CFramesWindow::InvalGlobalInfo() {
  Rect listFrame, frame;
  FrameList()->CalcPortFrameRect(listFrame);
  CalcPortFrameRect(frame);
  // The band runs above the list, clear of the scroll bar's column.
  const Rect band{0, 0, listFrame.top, SInt16(frame.right - frame.left - 16)};
  StRegion region(band);
  Draw(region);
}

void CFramesWindow::DrawSelf() {
  Rect r;
  if (LPane* caption = FindPaneByID(kCountCaptionID); caption && caption->CalcPortFrameRect(r)) EraseRect(&r);

  // The hidden pane is never shown; its area is filled light grey on each draw.
  LPane* hidden = RequiredPane(kHiddenPaneID);
  hidden->Hide();
  hidden->CalcPortFrameRect(r);
  EraseInColour(r, kKLLightGrey);

  LWindow::DrawSelf();
  // Called only for its check: without the list it throws before the band is drawn.
  FrameList();

  Rect band;
  RequiredPane(kDividerID)->CalcPortFrameRect(band);
  // The band runs from the window's top to one pixel below the divider's top.
  band.bottom = SInt16(band.top + 1);
  band.top = 0;
  {
    StColorPenState saved;
    StColorPenState::Normalize();
    RGBBackColor(&kKLLightGrey);
    RGBForeColor(&kKLBlack);
    StRegion erase(band);
    for (PaneIDT id : {kHiddenPaneID, kSizeButtonID, kLoopButtonID}) {
      RequiredPane(id)->CalcPortFrameRect(r);
      StRegion pane(r);
      // The hidden pane and the two buttons are cut out of the erase so they are not wiped.
      DiffRgn(erase, pane, erase);
    }
    EraseRgn(erase);
    FrameRect(&band);
    KLDrawInsetEdge(band, kKLGrey);
  }
  if (mDocument != nullptr) DrawFormatInfo(mDocument->GetAnimPtr());
}

void CFramesWindow::DrawFormatInfo(QvAnimation* animation) {
  QV_THROW_IF_NULL(animation, kQvErrInternal);
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation->GetFormatInfoPtr());
  // Animations without GIF global info get no size or looping text.
  if (global == nullptr) return;
  DrawLogSize(animation->GetGlobalWidth(), animation->GetGlobalHeight());
  DrawLooping(global, 0);
}

void CFramesWindow::DrawLogSize(u32 width, u32 height) {
  DrawHeaderText(kSizeButtonID, LogSizeText(width, height), mLogSizeWidth, 0);
}

void CFramesWindow::DrawLooping(QvGIFGlobalInfo* info, u8) {
  QV_THROW_IF_NULL(info, kQvErrInternal);
  // Looping text has descenders below its baseline.
  DrawHeaderText(kLoopButtonID, LoopingText(*info), mLoopingWidth, 3);
}

// The text starts at the anchor's right edge, centred on it; for example, top 10, bottom 30 and
// size 12 give a baseline of 10 + 4 + 12 = 26.
void CFramesWindow::DrawHeaderText(PaneIDT anchorID, const std::string& text, UInt16& ioWidth, SInt16 below) {
  Rect anchor;
  RequiredPane(anchorID)->CalcPortFrameRect(anchor);
  TextTraitsRecord traits;
  if (!UTextTraits::LoadTextTraits(kHeaderTraitsID, traits)) throw err_NilPointer;
  // Without focus, nothing is drawn and ioWidth keeps the previous width.
  if (!FocusDraw()) return;
  const SInt16 size = traits.size;
  const SInt16 x = anchor.right;
  const SInt16 y = SInt16(anchor.top + (anchor.bottom - anchor.top - size) / 2 + size);
  StColorPenState saved;
  StTextState savedText;
  // This erases the width drawn last time, so a shorter new text leaves nothing behind.
  EraseInColour(Rect{SInt16(y - size), x, SInt16(y + below), SInt16(x + ioWidth)}, kKLLightGrey);
  UTextTraits::SetPortTextTraits(traits);
  ioWidth = UInt16(KLTextWidth(text));
  RGBBackColor(&kKLLightGrey);
  MoveTo(x, y);
  KLDrawText(text);
}

void CFramesWindow::ClickInZoom(const EventRecord& event, WindowPartCode part) {
  if (!TrackBox(mMacWindow, event.where, part)) return;
  SDimension16 standard;
  GetStandardSize(standard);
  Rect minMax;
  GetMinMaxSize(minMax);
  // Without a document the standard height falls to the minimum height; the width always stays.
  SInt64 height = minMax.top;
  if (mDocument != nullptr) {
    Rect button;
    RequiredPane(kSizeButtonID)->CalcPortFrameRect(button);
    height = SInt64(button.top) + kZoomRowHeight * SInt64(mDocument->GetAnimPtr()->GetCount()) + kZoomExtraHeight;
  }
  // A long document asks for more than a window can be; the screen limits it anyway.
  standard.height = SInt16(std::min<SInt64>(height, 32767));
  SetStandardSize(standard);
  SendAESetZoom();
}
