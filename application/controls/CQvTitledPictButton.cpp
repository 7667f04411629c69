/*
 * Keeps a title as a Pascal string beside the picture button and draws it over the button's
 * picture. LButton draws the picture first, then the title follows in text traits 130, centred
 * across the frame with its baseline 12 pixels below the top. Setting the title redraws at once.
 */
#include "application/controls/CQvTitledPictButton.h"

#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"

namespace {

constexpr ResIDT kTitleTraits = 130;
// The title's baseline below the frame's top.
constexpr SInt16 kBaseline = 12;

}  // namespace

CQvTitledPictButton::CQvTitledPictButton(const SPaneInfo& paneInfo, MessageT valueMessage, ResIDT normalID,
                                         ResIDT pushedID, ConstStr255Param title)
    : LButton(paneInfo, valueMessage, normalID, pushedID) {
  // A null title leaves mTitle all zeros, which is an empty string. The copy takes the length byte
  // plus that many characters, at most 256 bytes, which a Str255 holds.
  if (title) std::memcpy(mTitle, title, std::size_t(title[0]) + 1);
}

CQvTitledPictButton::CQvTitledPictButton(LStream* stream) : LButton(stream) {
  const SViewFields f(*stream, class_ID);
  f.Text("title", mTitle);
}

void CQvTitledPictButton::GetDescriptor(Str255 outDescriptor) const {
  std::memcpy(outDescriptor, mTitle, std::size_t(mTitle[0]) + 1);
}

void CQvTitledPictButton::SetDescriptor(ConstStr255Param descriptor) {
  if (descriptor) {
    std::memcpy(mTitle, descriptor, std::size_t(descriptor[0]) + 1);
  } else {
    mTitle[0] = 0;
  }
  Draw(nullptr);
}

void CQvTitledPictButton::DrawGraphic(ResIDT graphicID) {
  LButton::DrawGraphic(graphicID);
  Rect frame;
  if (!CalcLocalFrameRect(frame)) return;
  StTextState savedText;
  StColorPenState savedColours;
  UTextTraits::SetPortTextTraits(kTitleTraits);
  TextMode(srcOr);
  const SInt16 width = StringWidth(mTitle);
  const SInt16 shift = graphicID == mPushedID ? 1 : 0;
  // For example, a 100-wide frame and a 40-wide title put the pen at left + 30, or at left + 31
  // and one row lower while pushed.
  MoveTo(SInt16(frame.left + (frame.right - frame.left - width) / 2 + shift), SInt16(frame.top + kBaseline + shift));
  DrawString(mTitle);
}
