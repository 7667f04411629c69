#include "application/controls/CQvFrameList.h"

#include <algorithm>

#include "application/actions/CKLDragCopy.h"
#include "application/actions/CKLMoveFrames.h"
#include "application/actions/CQvKLAction.h"
#include "application/app/QvHandleError.h"
#include "application/controls/CGIFFrameInfo.h"
#include "application/controls/CKLDragTask.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvImageIcon.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/UDrawingState.h"
#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacTicks.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

constexpr SInt16 kThumbLeft = 27, kThumbTop = 4, kThumbSize = 32;
constexpr SInt16 kButtonWidth = 24;
constexpr ResIDT kButtonOn = 181, kButtonOnPushed = 180, kButtonOff = 183, kButtonOffPushed = 182;
// The drop line blinks at a half-period of this many ticks.
constexpr UInt32 kBlinkTicks = 20;

}  // namespace

CQvFrameList::CQvFrameList(LStream* stream) : LView(stream), LDragAndDrop(LView::GetMacPort(), this) {
  ResizeImageTo(kImageWidth, 0, false);
}

CQvFrameList::~CQvFrameList() {
  // The thumbnails go with the rows; the generator must not reach them after that.
  mGenerator.RemoveAllIcons();
}

u32 CQvFrameList::FrameCount() const {
  if (mDocument == nullptr) return 0;
  try {
    return mDocument->GetAnimPtr()->GetCount();
  } catch (const QvErrorCode&) {
    return 0;
  }
}

CGIFFrameInfo* CQvFrameList::GetRow(u32 i) const {
  const auto& rows = GetSubPanes();
  return i < rows.size() ? dynamic_cast<CGIFFrameInfo*>(rows[i]) : nullptr;
}

void CQvFrameList::SetCurrentDoc(CGIFDoc* doc) {
  mDocument = doc;
  if (mDocument != nullptr) mCurrentFrame = mDocument->GetCurrentFrame();
  UpdateFrameInfolist();
}

void CQvFrameList::UpdateFrameInfolist() {
  DeleteAllSubPanes();
  mGenerator.RemoveAllIcons();
  const u32 count = FrameCount();
  if (mDocument != nullptr) AddFramesToList(count);
  ResizeImageTo(kImageWidth, kRowStep * SInt32(count), false);
  Draw(nullptr);
}

void CQvFrameList::AddFramesToList(u32 count) {
  QvAnimation* animation = mDocument != nullptr ? mDocument->GetAnimPtr() : nullptr;
  for (u32 i = 0; i < count; ++i) {
    SPaneInfo rowInfo;
    rowInfo.paneID = PaneIDT(i);
    rowInfo.width = kRowWidth;
    rowInfo.height = kRowHeight;
    rowInfo.top = kRowStep * SInt32(i);
    rowInfo.superView = this;
    SViewInfo viewInfo;
    viewInfo.imageSize = {kRowWidth, kRowHeight};
    CGIFFrameInfo* row = nullptr;
    try {
      row = new CGIFFrameInfo(rowInfo, viewInfo, mDocument, i);
    } catch (const std::bad_alloc&) {
      QV_THROW(kQvErrMemory);
    }

    SPaneInfo iconInfo;
    iconInfo.paneID = GetImageIconID(i);
    iconInfo.width = kThumbSize;
    iconInfo.height = kThumbSize;
    iconInfo.bindings = {true, true, false, false};
    iconInfo.left = kThumbLeft;
    iconInfo.top = kThumbTop;
    iconInfo.superView = row;
    CQvImageIcon* icon = nullptr;
    try {
      icon = new CQvImageIcon(iconInfo, animation, i, &mGenerator);
    } catch (...) {
      delete row;
      QV_THROW(kQvErrMemory);
    }

    SPaneInfo buttonInfo;
    buttonInfo.paneID = GetImageCurrentPicID(i);
    buttonInfo.width = kButtonWidth;
    buttonInfo.height = kRowHeight;
    buttonInfo.bindings = {true, true, false, false};
    buttonInfo.userCon = SInt32(i);
    buttonInfo.superView = row;
    auto* button = new CPicRadioButton(buttonInfo, msg_KLRowCurrentFrame, FourCC("PICT"), kButtonOn, kButtonOnPushed,
                                       kButtonOff, kButtonOffPushed, LToggleButton::kNoGraphic);

    row->AddListener(this);
    AddListener(row);
    AddListener(icon);
    button->AddListener(row);
    button->SetValueQuietly(i == mCurrentFrame ? 1 : 0);
    row->Draw(nullptr);
  }
  if (mSuperView == nullptr) throw err_NilPointer;
  mSuperView->SubImageChanged(this);
}

CGIFFrameInfo* CQvFrameList::RowOf(u32 frameIndex) const {
  // The rows are the list's subpanes in the order of their frames.
  const std::vector<LPane*>& rows = GetSubPanes();
  if (frameIndex >= rows.size()) return nullptr;
  auto* row = dynamic_cast<CGIFFrameInfo*>(rows[frameIndex]);
  return row != nullptr && row->GetMyFrameIndex() == frameIndex ? row : nullptr;
}

void CQvFrameList::RegenIcon(UInt32 frameIndex) {
  // The list can trail the animation for a moment after an edit; such an index has no thumbnail.
  if (frameIndex >= FrameCount() || frameIndex >= mGenerator.GetCount()) return;
  mGenerator.RegenIcon(frameIndex);
}

void CQvFrameList::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLSetDocument:
      SetCurrentDoc(static_cast<CGIFDoc*>(ioParam));
      BroadcastMessage(msg_KLSetDocument, mDocument);
      break;
    case msg_KLSetFrame: {
      const auto* record = static_cast<const KLSetFrameRecord*>(ioParam);
      if (record == nullptr || record->frameIndex == nullptr) {
        // The rows refuse a record without a frame.
        BroadcastMessage(message, ioParam);
        break;
      }
      const u32 before = mCurrentFrame;
      mCurrentFrame = *record->frameIndex;
      // Only the row of the frame current before and the row of the one current now change their
      // mark; no other row shows it and the thumbnails take no part.
      // A list whose rows trail the animation tells every row, as it did before.
      CGIFFrameInfo* was = RowOf(before);
      CGIFFrameInfo* now = RowOf(mCurrentFrame);
      if ((was == nullptr && before < FrameCount()) || (now == nullptr && mCurrentFrame < FrameCount())) {
        BroadcastMessage(message, ioParam);
        break;
      }
      if (was != nullptr) was->ListenToMessage(message, ioParam);
      if (now != nullptr && now != was) now->ListenToMessage(message, ioParam);
      break;
    }
    case msg_KLRegenThumbnails: BroadcastMessage(message, ioParam); break;
    case msg_KLRowCurrentFrame: {
      if (mDocument == nullptr) throw err_NilPointer;
      KLSetFrameRecord record{kSenderTag, static_cast<u32*>(ioParam)};
      // Every row follows the button: the mark is on that row alone, whichever was current.
      if (record.frameIndex != nullptr) mCurrentFrame = *record.frameIndex;
      BroadcastMessage(msg_KLSetFrame, &record);
      mDocument->ListenToMessage(msg_KLSetFrame, &record);
      break;
    }
    default: break;
  }
}

u32 CQvFrameList::DropIndexAt(SInt32 imageV) const {
  const SInt64 index = std::max<SInt64>(0, (SInt64(imageV) + kRowStep / 2) / kRowStep);
  return u32(std::min<SInt64>(index, FrameCount()));
}

u32 CQvFrameList::GetDropInsertPoint(DragRef drag) {
  Point mouse;
  // Files dropped from another program arrive where they were let go, not where the pointer is now.
  if (drag != nullptr && GetDragMouse(drag, &mouse, nullptr) == noErr) {
    GlobalToPortPoint(mouse);
    SPoint32 location;
    GetImageLocation(location);
    return DropIndexAt(SInt32(mouse.v) - location.v);
  }
  FocusDraw();
  GetMouse(&mouse);
  // Local coordinates are the image's cut to 16 bits: rows past 32767 need the whole position.
  SPoint32 image;
  LocalToImagePoint(mouse, image);
  return DropIndexAt(image.v);
}

void CQvFrameList::Click(SMouseDownEvent& event) {
  LPane* hit = FindSubPaneHitBy(event.wherePort.h, event.wherePort.v);
  LView::Click(event);
  // The new selection shows before a drag begins.
  Draw(nullptr);
  if (mDocument == nullptr || !mDocument->GetAnimPtr()->AnyFramesSelected()) return;
  auto* row = dynamic_cast<CGIFFrameInfo*>(hit);
  if (row == nullptr && hit != nullptr) row = dynamic_cast<CGIFFrameInfo*>(hit->GetSuperView());
  if (row == nullptr) return;
  const u32 index = row->GetMyFrameIndex();
  QvAnimation* animation = mDocument->GetAnimPtr();
  if (index >= animation->GetCount() || !animation->FrameIsSelected(index)) return;
  // The row itself took the click (not its button or thumbnail), with no key that extends the
  // selection.
  const bool plainRowClick =
      LPane::GetLastPaneClicked() == row && (event.macEvent.modifiers & (cmdKey | shiftKey)) == 0;
  if (WaitMouseMoved(event.macEvent.where)) {
    CKLDragTask task(event.macEvent, 1, mDocument);
    task.DoDrag();
    return;
  }
  // A plain click on a selected row kept the selection in case it became a drag; released in place
  // it selects that frame alone, as a click on any list does.
  if (plainRowClick) {
    animation->SelectFrame(index);
    Draw(nullptr);
  }
}

void CQvFrameList::DrawSelf() { DrawGrayBackground(); }

void CQvFrameList::DrawGrayBackground() {
  SDimension32 image;
  GetImageSize(image);
  if (image.height >= mFrameSize.height) return;
  // The image is shorter than the frame, so nothing is scrolled and local coordinates are small.
  Rect frame;
  CalcLocalFrameRect(frame);
  const Rect emptied{SInt16(frame.top + 1 + image.height), frame.left, frame.bottom, frame.right};
  if (emptied.top >= emptied.bottom) return;
  StColorPenState saved;
  // Rows that went leave their sides in the columns the grey does not cover: they get the window's
  // body again, as a fresh draw of the window gives them.
  SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
  EraseRect(&emptied);
  StColorPenState::Normalize();
  Rect below = emptied;
  InsetRect(&below, 1, 0);
  FillRect(&below, &qd.gray);
}

// ---- drops

Boolean CQvFrameList::DragIsAcceptable(DragRef drag) {
  return mDocument != nullptr && IsEnabled() && CKLDragTask::DragIsAcceptable(drag);
}

void CQvFrameList::EnterDropArea(DragRef drag, Boolean dragHasLeftSender) {
  LDragAndDrop::EnterDropArea(drag, dragHasLeftSender);
  mDropIndex = GetDropInsertPoint(drag);
  mLineShown = 0;
  DrawDropInsertPoint();
}

void CQvFrameList::InsideDropArea(DragRef drag) {
  SpendTime();
  const u32 index = GetDropInsertPoint(drag);
  if (index != mDropIndex) {
    if (mLineShown != 0) DrawDropInsertPoint();
    mDropIndex = index;
    DrawDropInsertPoint();
  }
  LDragAndDrop::InsideDropArea(drag);
}

void CQvFrameList::SpendTime() {
  if (TickCount() - mLastBlink >= kBlinkTicks) DrawDropInsertPoint();
}

void CQvFrameList::LeaveDropArea(DragRef drag) {
  LDragAndDrop::LeaveDropArea(drag);
  if (mLineShown != 0) DrawDropInsertPoint();
}

void CQvFrameList::DrawDropInsertPoint() {
  FocusDraw();
  Point left, right;
  ImageToLocalPoint(SPoint32{0, GetDropInsertVert()}, left);
  ImageToLocalPoint(SPoint32{kRowWidth, GetDropInsertVert()}, right);
  Rect frame, shown;
  CalcLocalFrameRect(frame);
  const Rect line{left.v, left.h, SInt16(left.v + 1), right.h};
  if (SectRect(&line, &frame, &shown)) {
    StClipRgnState clip(shown);
    StColorPenState pen;
    StColorPenState::Normalize();
    PenMode(patXor);
    MoveTo(left.h, left.v);
    LineTo(right.h, right.v);
  }
  mLineShown = mLineShown != 0 ? 0 : 1;
  mLastBlink = TickCount();
}

void CQvFrameList::DoDragReceive(DragRef drag) {
  if (mDocument == nullptr) return;
  try {
    LView::OutOfFocus(nullptr);
    FocusDropArea();
    if (CKLDragTask::GetDragPrefFlavor(drag) == CKLDragTask::kFrameFlavor) {
      std::vector<u32> frames;
      // Frames of another document are copied in, as pictures and files are.
      if (CKLDragTask::GetDraggedFrames(drag, frames) == mDocument) {
        ReceiveOwnFrames(drag, frames);
        return;
      }
    }
    CKLDragTask::DoDragReceive(mDocument, mDropIndex, drag);
  } catch (ExceptionCode code) {
    QvHandleError(QvErrorCode(QvPPExceptionToErrorCode(static_cast<i32>(code)), __FILE__, __LINE__));
  } catch (const QvErrorCode& error) {
    QvHandleError(error);
  }
}

void CQvFrameList::ReceiveOwnFrames(DragRef drag, const std::vector<u32>& frames) {
  // The actions work on the selection: it becomes exactly the frames dragged, which for a drag out
  // of the list is the selection already and for one out of a canvas its current frame.
  QvAnimation* animation = mDocument->GetAnimPtr();
  animation->DeselectAll();
  for (u32 index : frames) animation->SelectAddFrame(index);
  CQvKLAction* action = nullptr;
  if (CKLDragTask::WantsCopy(drag)) {
    action = new (std::nothrow)
        CKLDragCopy(mDropIndex, CQvKLAction::kActionStringsID, CKLMoveFrames::kDragItem, 0, mDocument);
  } else {
    action = new (std::nothrow)
        CKLMoveFrames(mDropIndex, CQvKLAction::kActionStringsID, CKLMoveFrames::kDragItem, 0, mDocument);
  }
  QV_THROW_IF_NULL(action, kQvErrMemory);
  mDocument->PostAction(action);
}
