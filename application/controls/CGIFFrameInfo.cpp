/*
 * Draws one row of the frame list and handles its clicks and messages. Every use starts with
 * Animation(), which yields null when there is no document, when fetching the animation raises a
 * QvErrorCode, or when the row's index is at or past the frame count; drawing and clicks then do
 * nothing. DrawSelf picks the frame's GIF record and hands it to DrawFrameInfo, which paints a
 * bevelled box, the band around the thumbnail and three text lines built by the static text
 * helpers. A click changes the animation's selection and redraws the whole superview, since other
 * rows' marks change with it.
 */
#include "application/controls/CGIFFrameInfo.h"

#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/KLFrameDrawing.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/image/QvImage.h"

namespace {

// Row geometry (local): the button is x 0 … 24, the thumbnail x 27 … 59, y 4 … 36.
constexpr SInt16 kButtonRight = 24;
constexpr SInt16 kThumbLeft = 27, kThumbTop = 4, kThumbRight = 59, kThumbBottom = 36;
// The text column starts at x 65, six pixels past the thumbnail's right edge; DrawFrameInfo fills
// the gap from the thumbnail's mark to here with the face colour.
constexpr SInt16 kTextLeft = 65;

// Leaves the port's background colour set to colour; each drawing routine that calls it holds a
// StColorPenState for its whole span.
void Fill(const Rect& r, const RGBColor& colour) {
  RGBBackColor(&colour);
  EraseRect(&r);
}

}  // namespace

CGIFFrameInfo::CGIFFrameInfo(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, CGIFDoc* doc, u32 frameIndex)
    : LView(paneInfo, viewInfo), mDocument(doc), mFrameIndex(frameIndex) {}

// Indices count from 0 and titles from 1: index 0 gives "Frame #1 ". The widening to u64 keeps
// index 0xFFFFFFFF from wrapping to "Frame #0 ". The trailing space parts the title from the flags
// drawn after it on the same line.
std::string CGIFFrameInfo::TitleText(u32 frameIndex) { return "Frame #" + std::to_string(u64(frameIndex) + 1) + " "; }

// An interlaced frame with a local colour table and transparency gives "(I,L) Transparent"; one
// with none of these gives "(NI,G) Opaque".
std::string CGIFFrameInfo::FlagsText(const QvGIFFrameInfo& info) {
  return std::string("(") + (info.mInterlaceFlag ? "I" : "NI") + "," + (info.mLocalCTFlag ? "L" : "G") + ") " +
         (info.mTransparencyFlag ? "Transparent" : "Opaque");
}

// The delay is shown in hundredths of a second: delay 10 with disposal 2 gives "10/100 - Restore
// background", and delay 10 with disposal 7 gives "10/100 - ".
std::string CGIFFrameInfo::TimingText(const QvGIFFrameInfo& info) {
  static const char* const kDisposals[] = {"Unspecified", "Don't dispose", "Restore background", "Restore previous"};
  const unsigned disposal = unsigned(info.mDisposal);
  // A value read unchecked from a file has no name.
  return std::to_string(info.mDelay) + "/100 - " + (disposal < 4 ? kDisposals[disposal] : "");
}

// A 32 × 16 frame placed at left 5, top 0 gives "32 x 16 (5,0)".
std::string CGIFFrameInfo::PlaceText(const QvGIFFrameInfo& info) {
  return std::to_string(info.mWidth) + " x " + std::to_string(info.mHeight) + " (" + std::to_string(info.mLeft) + "," +
         std::to_string(info.mTop) + ")";
}

QvAnimation* CGIFFrameInfo::Animation() const {
  if (mDocument == nullptr) return nullptr;
  QvAnimation* animation = nullptr;
  try {
    animation = mDocument->GetAnimPtr();
  } catch (const QvErrorCode&) {
    return nullptr;
  }
  // A row whose index is no longer inside the animation behaves as if it had none.
  return mFrameIndex < animation->GetCount() ? animation : nullptr;
}

void CGIFFrameInfo::ListenToMessage(MessageT message, void* ioParam) {
  switch (message) {
    case msg_KLSetDocument: mDocument = static_cast<CGIFDoc*>(ioParam); break;
    // The parameter is the address of this row's own index, so a listener must read it during the
    // broadcast.
    case msg_KLRowCurrentFrame: BroadcastMessage(msg_KLRowCurrentFrame, &mFrameIndex); break;
    case msg_KLSetFrame: {
      QV_THROW_IF_NULL(ioParam, kQvErrInternal);
      const auto* record = static_cast<const KLSetFrameRecord*>(ioParam);
      // Both the record and the index it points to must be present; either one missing raises
      // kQvErrInternal.
      QV_THROW_IF_NULL(record->frameIndex, kQvErrInternal);
      // Looked up inside the row only: the ids of other rows and of the window's panes overlap.
      if (auto* button =
              dynamic_cast<CPicRadioButton*>(FindPaneByID(CQvFrameList::GetImageCurrentPicID(mFrameIndex)))) {
        // Only the rows of the frame current before and now change their mark.
        const SInt32 mark = *record->frameIndex == mFrameIndex ? 1 : 0;
        // The quiet setter changes the mark without sending the button's value message, and
        // Draw(nullptr) shows it at once rather than at the next update.
        if (button->GetValue() != mark) {
          button->SetValueQuietly(mark);
          button->Draw(nullptr);
        }
      }
      break;
    }
    default: break;
  }
}

// Redraws the whole list at once; a row that is not inside a view raises err_NilPointer.
void CGIFFrameInfo::DrawList() {
  if (mSuperView == nullptr) throw err_NilPointer;
  mSuperView->Draw(nullptr);
}

void CGIFFrameInfo::ClickSelf(const SMouseDownEvent& event) {
  QvAnimation* animation = Animation();
  if (animation == nullptr) return;
  if (mSuperView == nullptr) throw err_NilPointer;
  const u32 i = mFrameIndex;
  const EventModifiers modifiers = event.macEvent.modifiers;
  // Command is tested first, so Command with Shift toggles the one frame.
  if (modifiers & cmdKey) {
    if (animation->FrameIsSelected(i)) {
      animation->SelectRemoveFrame(i);
    } else {
      animation->SelectAddFrame(i);
    }
    DrawList();
  } else if (modifiers & shiftKey) {
    u32 first = 0, last = 0;
    QvImage* unused = nullptr;
    // Only the indices are needed; the frame images also reported go unused. With nothing
    // selected, the Shift click selects just this frame.
    if (!animation->GetFirstSelectedFrame(first, &unused) || !animation->GetLastSelectedFrame(last, &unused)) {
      animation->SelectFrame(i);
    } else if (i == first) {
      animation->SelectRangeOfFrames(first, last);
    } else if (i < first) {
      animation->SelectRangeOfFrames(i, last);
    } else if (i > last) {
      animation->SelectRangeOfFrames(first, i);
    } else {
      animation->DeselectAll();
      animation->SelectRangeOfFrames(first, i);
    }
    DrawList();
  } else if (!animation->FrameIsSelected(i)) {
    // A click on a selected frame keeps the selection, so that several frames can be dragged; the
    // list makes that frame the only one when the click ends without a drag.
    animation->SelectFrame(i);
    DrawList();
  }
}

void CGIFFrameInfo::DrawSelf() {
  // The saved state puts back the hilite background that a selected row sets, so it does not spill
  // onto the next pane drawn.
  StColorPenState saved;
  QvAnimation* animation = Animation();
  if (animation == nullptr) return;
  try {
    QvImage* frame = animation->GetFrame(mFrameIndex);
    QV_THROW_IF_NULL(frame, kQvErrInternal);
    const bool selected = animation->FrameIsSelected(mFrameIndex);
    if (selected) QvSetBackToHilite();
    auto* record = dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
    QV_THROW_IF_NULL(record, kQvErrInternal);
    DrawFrameInfo(record, selected ? 1 : 0);
  } catch (const QvErrorCode&) {
    // The row stays as far as it got.
  }
}

void CGIFFrameInfo::DrawFrameInfo(QvGIFFrameInfo* info, u8 selected) {
  QV_THROW_IF_NULL(info, kQvErrInternal);
  StColorPenState saved;
  StTextState savedText;
  StColorPenState::Normalize();
  RGBColor hilite;
  QvGetMacHiliteColor(hilite);
  // When the hilite colour is black, the traits for text on black (133, 135) replace 130 and 132
  // on a selected row.
  const bool onBlack = selected && hilite.red == 0 && hilite.green == 0 && hilite.blue == 0;
  const ResIDT fieldTraits = onBlack ? kFieldOnBlackTraitsID : kFieldTraitsID;
  const ResIDT titleTraits = onBlack ? kTitleOnBlackTraitsID : kTitleTraitsID;
  const RGBColor& face = selected ? hilite : kKLLightGrey;

  Rect frame;
  CalcLocalFrameRect(frame);
  // The box begins at the button column's right edge, 24 pixels in from the frame's left, and runs
  // to the frame's right and bottom.
  const SInt16 left = SInt16(frame.left + kButtonRight), top = frame.top, right = frame.right, bottom = frame.bottom;
  const Rect box{top, left, bottom, right};
  RGBForeColor(&kKLBlack);
  FrameRect(&box);
  // A grey line along the bottom and up the right side, then a white one along the top, give the
  // box its bevel.
  RGBForeColor(&kKLGrey);
  KLLine(left, bottom - 2, right - 2, bottom - 2);
  LineTo(SInt16(right - 2), SInt16(top + 2));
  RGBForeColor(&kKLWhite);
  KLLine(right - 2, top + 1, left, top + 1);

  const SInt16 thumbLeft = SInt16(frame.left + kThumbLeft), thumbRight = SInt16(frame.left + kThumbRight);
  // These two light grey strips are the left margin before the thumbnail's mark and a one-pixel
  // column inside the right bevel; they stay grey on selected rows too.
  Fill(Rect{SInt16(top + 2), left, SInt16(bottom - 2), SInt16(thumbLeft - 2)}, kKLLightGrey);
  Fill(Rect{SInt16(top + 2), SInt16(right - 3), SInt16(bottom - 2), SInt16(right - 2)}, kKLLightGrey);
  if (!selected) {
    // Takes away the selection mark the thumbnail draws around itself.
    const Rect mark{SInt16(top + kThumbTop - 2), SInt16(thumbLeft - 2), SInt16(top + kThumbBottom + 2),
                    SInt16(thumbRight + 2)};
    RGBForeColor(&kKLLightGrey);
    FrameRect(&mark);
  }
  Fill(Rect{SInt16(top + 2), SInt16(thumbRight + 2), SInt16(bottom - 2), SInt16(frame.left + kTextLeft)}, face);

  // The clip stops 2 pixels above the bottom and 3 before the right edge, so the text bands cannot
  // paint over the bevel lines.
  const Rect clip{top, SInt16(frame.left + 1), SInt16(bottom - 2), SInt16(right - 3)};
  // Within the clip already set: a row scrolled partly out of the list must not reach past it.
  StClipRgnState savedClip;
  savedClip.ClipToIntersection(clip);
  const SInt16 textLeft = SInt16(frame.left + kTextLeft);
  struct TextLine {
    SInt16 baseline, bandTop, bandBottom;
  };
  const TextLine lines[] = {{12, 2, 14}, {23, 14, 25}, {34, 25, 36}};
  for (int n = 0; n < 3; ++n) {
    // Each line's band is cleared first, so a shorter text leaves nothing of a longer one.
    Fill(Rect{SInt16(top + lines[n].bandTop), textLeft, SInt16(top + lines[n].bandBottom), SInt16(right - 2)}, face);
    MoveTo(textLeft, SInt16(top + lines[n].baseline));
    // On the first line the flags text goes on after the title on the same baseline, with no
    // MoveTo between them.
    if (n == 0) {
      UTextTraits::SetPortTextTraits(titleTraits);
      KLDrawText(TitleText(mFrameIndex));
    }
    UTextTraits::SetPortTextTraits(fieldTraits);
    KLDrawText(n == 0 ? FlagsText(*info) : n == 1 ? TimingText(*info) : PlaceText(*info));
  }
  // Clears whatever lies below the third band, for rows taller than the three lines.
  Fill(Rect{SInt16(top + 36), textLeft, SInt16(bottom - 2), SInt16(right - 2)}, face);
}
