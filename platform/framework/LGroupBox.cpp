/*
 * Draws a group box: a frame whose top edge is lowered to the middle of the title's text line,
 * with a gap erased in that edge and the title drawn into the gap in the box's text traits. The
 * title is kept as a std::string and converted to and from Pascal strings only at the constructors
 * and descriptor calls.
 */
#include "platform/framework/LGroupBox.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UTextTraits.h"
#include "platform/toolbox/MacTextUtils.h"

namespace {

// The frame's pen colour; the title uses whatever foreground colour the port had on entry to
// DrawSelf.
const RGBColor kFrameColour = {0x8C8C, 0x8C8C, 0x8C8C};
// The title starts this far in from the frame's left edge, with this much room around it.
constexpr SInt16 kTitleIndent = 8;
constexpr SInt16 kTitleMargin = 3;

}  // namespace

LGroupBox::LGroupBox(const SPaneInfo& paneInfo, ConstStr255Param title, ResIDT textTraitsID)
    : LView(paneInfo, SViewInfo{}), mTextTraitsID(textTraitsID) {
  mTitle = PStringToString(title);
}

// Reads the title and text traits id by field name after LView has read the pane and view fields
// from the same stream.
LGroupBox::LGroupBox(LStream* stream) : LView(stream) {
  const SViewFields f(*stream, class_ID);
  Str255 title;
  f.Text("title", title);
  mTitle = PStringToString(title);
  mTextTraitsID = ResIDT(f.Int("textTraits"));
}

void LGroupBox::GetDescriptor(Str255 outDescriptor) const { StringToPString(mTitle, outDescriptor); }

void LGroupBox::SetDescriptor(ConstStr255Param descriptor) {
  mTitle = PStringToString(descriptor);
  // Only marks the frame for the next update; nothing is drawn here.
  Refresh();
}

void LGroupBox::DrawSelf() {
  Rect frame;
  // A frame that does not fit in 16-bit coordinates is not drawn at all.
  if (!CalcLocalFrameRect(frame)) return;
  // These two savers put back the pen, colours and text settings when DrawSelf returns, including
  // by the early return after FrameRect.
  StColorPenState colours;
  StTextState text;
  UTextTraits::SetPortTextTraits(mTextTraitsID);
  FontInfo info;
  GetFontInfo(&info);
  // The frame's top edge runs through the middle of the title.
  Rect box = frame;
  // Example: ascent 12 and descent 3 lower the top edge by (12 + 3) / 2 = 7 pixels; with no title
  // the frame keeps its full height.
  if (!mTitle.empty()) box.top = SInt16(box.top + (info.ascent + info.descent) / 2);
  RGBColor textColour;
  // Saved before the pen is switched to the frame colour, so the title can be drawn in the port's
  // colour afterwards.
  GetForeColor(&textColour);
  PenNormal();
  RGBForeColor(&kFrameColour);
  FrameRect(&box);
  if (mTitle.empty()) return;
  // TextWidth and DrawText take a 16-bit length, so longer titles are cut to 32767 bytes.
  const SInt16 width = TextWidth(mTitle.data(), 0, SInt16(std::min<std::size_t>(mTitle.size(), 32767)));
  // Example: frame.left 10 and a title 40 wide give a gap from 15 to 61, the title itself spanning
  // 18 to 58.
  const Rect gap = {frame.top, SInt16(frame.left + kTitleIndent - kTitleMargin), SInt16(frame.top + info.ascent + info.descent),
                    SInt16(frame.left + kTitleIndent + width + kTitleMargin)};
  // Erases the piece of the frame's top edge that crosses behind the title.
  EraseRect(&gap);
  RGBForeColor(&textColour);
  // The baseline sits one ascent below frame.top, so the text's top lines up with the frame's top.
  MoveTo(SInt16(frame.left + kTitleIndent), SInt16(frame.top + info.ascent));
  DrawText(mTitle.data(), 0, SInt16(std::min<std::size_t>(mTitle.size(), 32767)));
}
