// How each kind of control looks, and the geometry of scroll bars and sliders.

#include <algorithm>

#include "platform/toolbox/ControlsInternal.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"

namespace ctl {

namespace {

// The body colour of the window whose control is being drawn.
RGBColor sBody = look::kBody;
// Draw sets sBody from the owner port's background colour before any drawing helper runs, so a
// fill with Body() blends the control into its window.
const RGBColor& Body() { return sBody; }


constexpr SInt16 kBoxSide = 12;        // check boxes and radio buttons
constexpr SInt16 kTitleGap = 5;        // between a box and its title
constexpr SInt16 kSliderThumb = 11;    // a slider's thumb along its track
constexpr SInt16 kPopupArrowWidth = 18;

// Len measures along the bar's axis and Thickness across it: for a vertical control, height and
// width.
SInt16 Len(const Rect& r, bool vertical) { return SInt16(vertical ? r.bottom - r.top : r.right - r.left); }
SInt16 Thickness(const Rect& r, bool vertical) { return SInt16(vertical ? r.right - r.left : r.bottom - r.top); }

// A span of the bar along its axis, from `from` to `to` pixels past its start.
Rect Span(const ControlRecord& c, SInt32 from, SInt32 to) {
  // Only the axis edges move; the cross-axis edges stay the control's own. Example: a horizontal
  // bar with left 10 and Span(c, 16, 40) gives left 26, right 50, and unchanged top and bottom.
  Rect r = c.bounds;
  if (Vertical(c)) {
    r.top = SInt16(c.bounds.top + from);
    r.bottom = SInt16(c.bounds.top + to);
  } else {
    r.left = SInt16(c.bounds.left + from);
    r.right = SInt16(c.bounds.left + to);
  }
  return r;
}

// Arrows are as long as the bar is thick, capped at half its length so both fit. Example: a
// vertical bar 16 wide and 20 tall gets min(16, 10) = 10.
SInt32 ArrowLength(const ControlRecord& c) {
  const bool v = Vertical(c);
  return std::min<SInt32>(Thickness(c.bounds, v), Len(c.bounds, v) / 2);
}

struct Thumb {
  SInt32 start = 0;  // along the axis, from the control's start
  SInt32 length = 0;
  bool shown = false;
};

// A scroll bar with an empty range has no thumb. A slider keeps an 11-pixel thumb and places it by
// value over length minus 11. With no range the slider thumb stays at 0. Example: a 111-pixel
// slider, range 0 to 100, value 50 gives travel 100 and start 50.
Thumb ThumbOf(const ControlRecord& c) {
  Thumb t;
  const bool v = Vertical(c);
  const SInt64 range = SInt64(c.maximum) - c.minimum;
  if (range <= 0 && c.kind == Kind::kScrollBar) return t;
  if (c.kind == Kind::kSlider) {
    const SInt32 travel = std::max<SInt32>(0, Len(c.bounds, v) - kSliderThumb);
    t.length = std::min<SInt32>(kSliderThumb, Len(c.bounds, v));
    t.start = range > 0 ? SInt32(SInt64(c.value - c.minimum) * travel / range) : 0;
    t.shown = t.length > 0;
    return t;
  }
  const SInt32 arrow = ArrowLength(c);
  // The scroll thumb lives in the track between the arrows. Its length is at least the bar's
  // thickness, else viewSize's share of range plus viewSize. Example: 16 wide, 200 tall, arrows 16
  // each, track 168, range 100, viewSize 100: length 168 * 100 / 200 = 84; value 50 starts at 16 +
  // 50 * 84 / 100 = 58.
  const SInt32 track = Len(c.bounds, v) - 2 * arrow;
  SInt32 length = Thickness(c.bounds, v);
  if (c.viewSize > 0) {
    length = std::max<SInt32>(length, SInt32(SInt64(track) * c.viewSize / (range + c.viewSize)));
  }
  // A track too short for the thumb leaves it hidden, which also hides the page parts in PartRect.
  if (track < length) return t;
  t.length = length;
  t.start = arrow + SInt32(SInt64(c.value - c.minimum) * (track - length) / range);
  t.shown = true;
  return t;
}

void Centred(const std::string& text, const Rect& r) {
  txt::DrawBox(text, r, txt::kJustCentre);
}

// Centres the font's ascent plus descent in r. Example: top 0, bottom 20, ascent 9, descent 3: 0 +
// (20 - 12) / 2 + 9 = 13.
SInt16 Baseline(const Rect& r) {
  FontInfo info;
  GetFontInfo(&info);
  return SInt16(r.top + (r.bottom - r.top - (info.ascent + info.descent)) / 2 + info.ascent);
}

// Intersects the current clip with `within`, so a long title cannot spill past it. The previous
// clip is restored afterwards. DrawText takes at most 255 bytes.
void DrawTitleAt(const std::string& title, SInt16 left, const Rect& within) {
  if (title.empty()) return;
  RgnHandle saved = NewRgn(), clip = NewRgn();
  GetClip(saved);
  RectRgn(clip, &within);
  SectRgn(saved, clip, clip);
  SetClip(clip);
  MoveTo(left, Baseline(within));
  DrawText(title.data(), 0, SInt16(std::min<size_t>(title.size(), 255)));
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

// A triangle pointing up, down, left or right, filled, inside r.
enum class Dir { kUp, kDown, kLeft, kRight };
// Paints four one-pixel rows or columns of widths 1, 3, 5 and 7 around r's centre. For kUp, row i
// sits at cy - 2 + i, so the narrow tip is on top. kDown, kLeft and kRight mirror or turn this.
void Triangle(const Rect& r, Dir dir, const RGBColor& colour) {
  RGBForeColor(&colour);
  const SInt16 cx = SInt16((r.left + r.right) / 2), cy = SInt16((r.top + r.bottom) / 2);
  for (SInt16 i = 0; i < 4; ++i) {
    Rect row;
    switch (dir) {
      case Dir::kUp: row = {SInt16(cy - 2 + i), SInt16(cx - i), SInt16(cy - 1 + i), SInt16(cx + i + 1)}; break;
      case Dir::kDown: row = {SInt16(cy + 1 - i), SInt16(cx - i), SInt16(cy + 2 - i), SInt16(cx + i + 1)}; break;
      case Dir::kLeft: row = {SInt16(cy - i), SInt16(cx - 2 + i), SInt16(cy + i + 1), SInt16(cx - 1 + i)}; break;
      case Dir::kRight: row = {SInt16(cy - i), SInt16(cx + 1 - i), SInt16(cy + i + 1), SInt16(cx + 2 - i)}; break;
    }
    PaintRect(&row);
  }
}

void DrawPushButton(const ControlRecord& c) {
  const bool dimmed = Dimmed(c), pressed = c.hilite == kControlButtonPart;
  const Rect& r = c.bounds;
  // The default ring lies 4 pixels outside the bounds, which is why Draw widens its clip by 4 for
  // a default button.
  if (c.isDefault) {
    Rect ring = r;
    InsetRect(&ring, -4, -4);
    look::FillColor(ring, Body());
    RGBForeColor(dimmed ? &look::kControlFrameDimmed : &look::kDefaultRing);
    PenSize(3, 3);
    FrameRoundRect(&ring, 16, 16);
    PenNormal();
  }
  look::FillColor(r, Body());
  RGBForeColor(pressed ? &look::kControlPressed : &look::kControlFace);
  PaintRoundRect(&r, 10, 10);
  RGBForeColor(dimmed ? &look::kControlFrameDimmed : &look::kControlFrame);
  FrameRoundRect(&r, 10, 10);
  RGBForeColor(dimmed ? &look::kControlTextDimmed : pressed ? &look::kControlPressedText : &look::kControlText);
  Rect text = r;
  // Lowers the text box's top to the ascent line of the vertically centred baseline, so the
  // centred title sits where Baseline puts it.
  text.top = SInt16(Baseline(r) - GetFontAscent());
  Centred(c.title, text);
}

// Check boxes and radio buttons share this. A 12-pixel box is centred vertically at the left edge.
// While hilited and not dimmed, the box gets the track fill and a 2-pixel frame. The title starts
// 5 pixels right of the box and is clipped to the bounds.
void DrawBoxButton(const ControlRecord& c) {
  const bool dimmed = Dimmed(c), pressed = c.hilite != 0 && !dimmed;
  const Rect& r = c.bounds;
  look::FillColor(r, Body());
  const SInt16 top = SInt16(r.top + (r.bottom - r.top - kBoxSide) / 2);
  const Rect box = {top, r.left, SInt16(top + kBoxSide), SInt16(r.left + kBoxSide)};
  const RGBColor& frame = dimmed ? look::kControlFrameDimmed : look::kControlFrame;
  const RGBColor& mark = dimmed ? look::kControlTextDimmed : look::kControlText;
  const bool radio = c.kind == Kind::kRadioButton;
  RGBForeColor(pressed ? &look::kScrollTrack : &look::kFieldBack);
  if (radio) PaintOval(&box); else PaintRect(&box);
  RGBForeColor(&frame);
  if (pressed) PenSize(2, 2);
  if (radio) FrameOval(&box); else FrameRect(&box);
  PenNormal();
  RGBForeColor(&mark);
  // The radio mark is a dot inset 3 pixels. A check box shows a dash for the mixed value and a
  // tick for any other nonzero value.
  if (radio && c.value != 0) {
    Rect dot = box;
    InsetRect(&dot, 3, 3);
    PaintOval(&dot);
  } else if (!radio && c.value == kControlCheckBoxMixedValue) {
    const Rect dash = {SInt16(box.top + 5), SInt16(box.left + 3), SInt16(box.top + 7), SInt16(box.right - 3)};
    PaintRect(&dash);
  } else if (!radio && c.value != 0) {
    // A tick: down from the left, then up to the right.
    PenSize(2, 2);
    MoveTo(SInt16(box.left + 2), SInt16(box.top + 5));
    LineTo(SInt16(box.left + 4), SInt16(box.top + 8));
    LineTo(SInt16(box.left + 9), SInt16(box.top + 2));
    PenNormal();
  }
  RGBForeColor(dimmed ? &look::kControlTextDimmed : &look::kControlText);
  DrawTitleAt(c.title, SInt16(box.right + kTitleGap), r);
}

void DrawArrow(const ControlRecord& c, ControlPartCode part, bool active) {
  const bool v = Vertical(c);
  const SInt32 arrow = ArrowLength(c);
  // The up part takes the first arrow-length span of the bar and the down part the last. Each
  // triangle points along the bar's orientation.
  const Rect r = part == kControlUpButtonPart ? Span(c, 0, arrow) : Span(c, Len(c.bounds, v) - arrow, Len(c.bounds, v));
  const bool pressed = c.hilite == part;
  look::FillColor(r, pressed ? look::kControlPressed : look::kControlFace);
  look::FrameColor(r, look::kControlFrame);
  // Inactivity only dims the triangle; the button face and frame keep their normal colours.
  const RGBColor& colour = !active ? look::kControlFrameDimmed : pressed ? look::kControlPressedText : look::kControlText;
  const Dir dir = part == kControlUpButtonPart ? (v ? Dir::kUp : Dir::kLeft) : (v ? Dir::kDown : Dir::kRight);
  Triangle(r, dir, colour);
}

void DrawScrollBar(const ControlRecord& c) {
  const bool v = Vertical(c);
  // A bar needs a non-empty range and not to be dimmed to count as active. An inactive bar shows a
  // face-coloured track with no thumb.
  const bool active = !Dimmed(c) && c.maximum > c.minimum;
  const SInt32 arrow = ArrowLength(c), length = Len(c.bounds, v);
  const Rect track = Span(c, arrow, length - arrow);
  look::FillColor(track, active ? look::kScrollTrack : look::kControlFace);
  const Thumb t = ThumbOf(c);
  if (active && t.shown && (c.hilite == kControlPageUpPart || c.hilite == kControlPageDownPart)) {
    // A pressed page part shades the track between its arrow and the thumb. The thumb is painted
    // last so it stays on top.
    const Rect page = c.hilite == kControlPageUpPart ? Span(c, arrow, t.start) : Span(c, t.start + t.length, length - arrow);
    look::FillColor(page, look::kScrollTrackPressed);
  }
  look::FrameColor(c.bounds, look::kControlFrame);
  DrawArrow(c, kControlUpButtonPart, active);
  DrawArrow(c, kControlDownButtonPart, active);
  if (active && t.shown) {
    const Rect thumb = Span(c, t.start, t.start + t.length);
    look::FillColor(thumb, c.hilite == kControlIndicatorPart ? look::kControlPressed : look::kControlFace);
    look::FrameColor(thumb, look::kControlFrame);
  }
}

void DrawSlider(const ControlRecord& c) {
  const bool v = Vertical(c), dimmed = Dimmed(c);
  look::FillColor(c.bounds, Body());
  const SInt16 mid = SInt16(v ? (c.bounds.left + c.bounds.right) / 2 : (c.bounds.top + c.bounds.bottom) / 2);
  const Thumb t = ThumbOf(c);
  // The groove is 4 pixels thick, centred across the control, and inset half a thumb at each end,
  // so the thumb's centre runs along it.
  Rect groove = Span(c, kSliderThumb / 2, Len(c.bounds, v) - kSliderThumb / 2);
  if (v) {
    groove.left = SInt16(mid - 2);
    groove.right = SInt16(mid + 2);
  } else {
    groove.top = SInt16(mid - 2);
    groove.bottom = SInt16(mid + 2);
  }
  look::FillColor(groove, dimmed ? look::kControlFace : look::kScrollTrack);
  look::FrameColor(groove, dimmed ? look::kControlFrameDimmed : look::kControlFrame);
  // A control of zero length gives a zero-length thumb, which ThumbOf reports as not shown.
  if (!t.shown) return;
  const Rect thumb = Span(c, t.start, t.start + t.length);
  RGBForeColor(c.hilite == kControlIndicatorPart ? &look::kControlPressed : &look::kControlFace);
  PaintRoundRect(&thumb, 4, 4);
  RGBForeColor(dimmed ? &look::kControlFrameDimmed : &look::kControlFrame);
  FrameRoundRect(&thumb, 4, 4);
}

void DrawProgressBar(const ControlRecord& c) {
  const bool dimmed = Dimmed(c);
  const Rect& r = c.bounds;
  look::FillColor(r, look::kProgressTrack);
  look::FrameColor(r, dimmed ? look::kControlFrameDimmed : look::kControlFrame);
  Rect inner = r;
  InsetRect(&inner, 1, 1);
  if (EmptyRect(&inner)) return;
  // Each row starts one pixel further left than the row above, which slants the stripes. phase mod
  // 16 shifts them right. Bands are 8 pixels wide, clamped to the inner rect, and empty pieces are
  // skipped.
  if (c.indeterminate) {
    // Diagonal stripes, 16 pixels apart, moving right as the phase advances.
    look::FillColor(inner, look::kProgressStripe);
    RGBForeColor(dimmed ? &look::kControlFrameDimmed : &look::kProgressFill);
    const SInt32 shift = SInt32(c.phase % 16) * 1;
    for (SInt32 y = inner.top; y < inner.bottom; ++y) {
      for (SInt32 x = inner.left - 32 + shift - (y - inner.top); x < inner.right; x += 16) {
        const Rect band = {SInt16(y), SInt16(std::max<SInt32>(x, inner.left)), SInt16(y + 1),
                           SInt16(std::min<SInt32>(x + 8, inner.right))};
        if (band.right > band.left) PaintRect(&band);
      }
    }
    return;
  }
  const SInt64 range = SInt64(c.maximum) - c.minimum;
  const SInt32 width = inner.right - inner.left;
  // Example: inner width 100, range 0 to 200, value 50 fills 50 * 100 / 200 = 25 pixels. With an
  // empty range nothing is filled.
  const SInt32 filled = range > 0 ? SInt32(SInt64(c.value - c.minimum) * width / range) : 0;
  const Rect done = {inner.top, inner.left, inner.bottom, SInt16(inner.left + filled)};
  look::FillColor(done, dimmed ? look::kControlFrameDimmed : look::kProgressFill);
}

void DrawPlacard(const ControlRecord& c) {
  look::FillColor(c.bounds, look::kControlFace);
  look::FrameColor(c.bounds, Dimmed(c) ? look::kControlFrameDimmed : look::kControlFrame);
  RGBForeColor(Dimmed(c) ? &look::kControlTextDimmed : &look::kControlText);
  Rect text = c.bounds;
  text.top = SInt16(Baseline(c.bounds) - GetFontAscent());
  Centred(c.title, text);
}

void DrawStaticText(const ControlRecord& c) {
  look::FillColor(c.bounds, Body());
  RGBForeColor(Dimmed(c) ? &look::kControlTextDimmed : &look::kControlText);
  txt::DrawBox(c.title, c.bounds, txt::kJustLeft);
}

void DrawPopup(const ControlRecord& c) {
  const bool dimmed = Dimmed(c), pressed = c.hilite == kControlMenuPart;
  look::FillColor(c.bounds, Body());
  Rect box = c.bounds;
  // The first titleWidth pixels hold the title and the rest is the rounded box. The left edge is
  // clamped so it never passes the right edge.
  box.left = SInt16(std::min<SInt32>(box.right, box.left + c.titleWidth));
  RGBForeColor(dimmed ? &look::kControlTextDimmed : &look::kControlText);
  if (c.titleWidth > 0) DrawTitleAt(c.title, c.bounds.left, {c.bounds.top, c.bounds.left, c.bounds.bottom, box.left});
  RGBForeColor(pressed ? &look::kControlPressed : &look::kControlFace);
  PaintRoundRect(&box, 8, 8);
  RGBForeColor(dimmed ? &look::kControlFrameDimmed : &look::kControlFrame);
  FrameRoundRect(&box, 8, 8);
  const Rect arrow = {box.top, SInt16(box.right - kPopupArrowWidth), box.bottom, box.right};
  const RGBColor& ink = dimmed ? look::kControlTextDimmed : pressed ? look::kControlPressedText : look::kControlText;
  Triangle(arrow, Dir::kDown, ink);
  Str255 item;
  GetMenuItemText(c.menu, SInt16(c.value), item);
  RGBForeColor(&ink);
  // Shows shownText when set, else the text of the menu item numbered by the control's value. The
  // text is clipped short of the 18-pixel arrow.
  DrawTitleAt(c.shownText.empty() ? PStringToString(item) : c.shownText, SInt16(box.left + 8),
              {box.top, box.left, box.bottom, arrow.left});
}

}  // namespace

// Reads the current port's font, so it reflects whatever UseControlFont or the caller set last.
SInt16 GetFontAscent() {
  FontInfo info;
  GetFontInfo(&info);
  return info.ascent;
}

void UseControlFont() {
  TextFont(look::kControlFont);
  TextSize(look::kControlFontSize);
  TextFace(normal);
  // srcOr draws text without erasing the pixels behind the glyphs.
  TextMode(srcOr);
}

// Gives the pixels the thumb can move, the same divisor ThumbOf uses. For a slider this is length
// minus 11. For a scroll bar it is track minus thumb, or 0 when the thumb is hidden.
SInt32 ThumbTravel(const ControlRecord& c) {
  const bool v = Vertical(c);
  if (c.kind == Kind::kSlider) return std::max<SInt32>(0, Len(c.bounds, v) - kSliderThumb);
  const Thumb t = ThumbOf(c);
  if (!t.shown) return 0;
  return Len(c.bounds, v) - 2 * ArrowLength(c) - t.length;
}

SInt32 ValueForThumbOffset(const ControlRecord& c, SInt32 offset) {
  const SInt32 travel = ThumbTravel(c);
  const SInt64 range = SInt64(c.maximum) - c.minimum;
  if (travel <= 0 || range <= 0) return c.value;
  offset = std::clamp(offset, 0, travel);
  // Inverts ThumbOf's mapping and rounds to the nearest value. Example: travel 100, range 200,
  // offset 33 gives (6600 + 50) / 100 = 66 past the minimum. Offsets are clamped to 0..travel
  // first.
  return SInt32(c.minimum + (SInt64(offset) * range + travel / 2) / travel);
}

Rect PartRect(const ControlRecord& c, ControlPartCode part) {
  const bool v = Vertical(c);
  const SInt32 length = Len(c.bounds, v);
  const Thumb t = ThumbOf(c);
  // A slider only has its thumb as a part. Other kinds that are not scroll bars answer their whole
  // bounds for any nonzero part.
  if (c.kind == Kind::kSlider) return part == kControlIndicatorPart && t.shown ? Span(c, t.start, t.start + t.length) : Rect{};
  if (c.kind != Kind::kScrollBar) return part != 0 ? c.bounds : Rect{};
  const SInt32 arrow = ArrowLength(c);
  switch (part) {
    case kControlUpButtonPart: return Span(c, 0, arrow);
    case kControlDownButtonPart: return Span(c, length - arrow, length);
    case kControlPageUpPart: return t.shown ? Span(c, arrow, t.start) : Rect{};
    case kControlPageDownPart: return t.shown ? Span(c, t.start + t.length, length - arrow) : Rect{};
    case kControlIndicatorPart: return t.shown ? Span(c, t.start, t.start + t.length) : Rect{};
    default: return Rect{};
  }
}

ControlPartCode PartAt(const ControlRecord& c, Point pt) {
  if (!PtInRect(pt, &c.bounds)) return kControlNoPart;
  switch (c.kind) {
    case Kind::kPushButton: return kControlButtonPart;
    case Kind::kCheckBox: return kControlCheckBoxPart;
    case Kind::kRadioButton: return kControlRadioButtonPart;
    case Kind::kPopup: return kControlMenuPart;
    case Kind::kSlider: return kControlIndicatorPart;
    case Kind::kProgressBar:
    case Kind::kStaticText: return kControlNoPart;
    case Kind::kPlacard: return kControlNoPart;
    case Kind::kScrollBar:
      // A scroll bar with an empty range has no parts. Otherwise the first part rect containing
      // the point wins. Points in the track while the thumb is hidden fall through to no part.
      if (c.maximum <= c.minimum) return kControlNoPart;
      for (ControlPartCode part : {kControlUpButtonPart, kControlDownButtonPart, kControlIndicatorPart,
                                   kControlPageUpPart, kControlPageDownPart}) {
        const Rect r = PartRect(c, part);
        if (PtInRect(pt, &r)) return part;
      }
      return kControlNoPart;
  }
  return kControlNoPart;
}

// Ignores the window and reads the current port's background colour. Draw calls it only after
// constructing PortState for the owner.
RGBColor BodyColor(WindowPtr) {
  RGBColor back;
  GetBackColor(&back);
  return back;
}

void Draw(ControlRecord& c) {
  // Invisible controls and controls whose owner is not a valid window are skipped silently.
  if (!c.visible || !IsValidWindowPtr(c.owner)) return;
  look::PortState state(c.owner);
  sBody = BodyColor(c.owner);
  PenNormal();
  UseControlFont();
  RgnHandle saved = NewRgn(), clip = NewRgn();
  GetClip(saved);
  Rect area = c.bounds;
  // The clip is the bounds, widened by 4 for a default button's ring, intersected with the
  // existing clip. The old clip is restored after the kind's drawer runs.
  if (c.isDefault) InsetRect(&area, -4, -4);
  RectRgn(clip, &area);
  SectRgn(saved, clip, clip);
  SetClip(clip);
  switch (c.kind) {
    case Kind::kPushButton: DrawPushButton(c); break;
    case Kind::kCheckBox:
    case Kind::kRadioButton: DrawBoxButton(c); break;
    case Kind::kScrollBar: DrawScrollBar(c); break;
    case Kind::kSlider: DrawSlider(c); break;
    case Kind::kProgressBar: DrawProgressBar(c); break;
    case Kind::kPlacard: DrawPlacard(c); break;
    case Kind::kStaticText: DrawStaticText(c); break;
    case Kind::kPopup: DrawPopup(c); break;
  }
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

}  // namespace ctl
