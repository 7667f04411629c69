// TextEdit records: text, layout, selection, drawing and the caret.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/toolbox/MacScrap.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/TextEditInternal.h"
#include "platform/toolbox/TextLayout.h"
#include "platform/toolbox/ToolboxLook.h"

namespace te {

namespace {

// Holds every block that TENew has returned and TEDispose has not yet freed. It is a
// function-local static, so it exists before its first use. BlockOf consults it, so every public
// call returns early for a null, disposed or foreign handle instead of touching a freed block.
std::unordered_set<TEBlock*>& Live() {
  static std::unordered_set<TEBlock*> live;
  return live;
}

}  // namespace

// TENew hands out the address of `master`, the block's first member, so the handle's address is
// also the block's address. The set lookup decides whether that address is still a live block.
TEBlock* BlockOf(TEHandle handle) {
  if (!handle) return nullptr;
  auto* block = reinterpret_cast<TEBlock*>(handle);
  return Live().count(block) ? block : nullptr;
}

// Empty when there is no text handle or the length is zero or negative. The view points into the
// handle's bytes, so callers take it again after anything that resizes the handle, such as
// Replace.
std::string_view Text(const TEBlock& b) {
  if (!b.rec.hText || b.rec.teLength <= 0) return {};
  return std::string_view(*b.rec.hText, size_t(b.rec.teLength));
}

// The port state is built from the record's port before the four text settings run, so font, face,
// size and srcOr mode land on that port. Layout, measuring and drawing depend on this to use the
// record's font rather than whatever the caller last set.
FontScope::FontScope(const TERec& rec) : mState(rec.inPort) {
  TextFont(rec.txFont);
  TextFace(rec.txFace);
  TextSize(rec.txSize);
  TextMode(srcOr);
}

// A view shorter than two lines makes the record single-line. With lineHeight 16, a view 30 tall
// gives 30 < 32, so it is single-line; a view 32 tall is multi-line. A line height below 1 counts
// as 1.
bool SingleLine(const TEBlock& b) {
  return b.rec.viewRect.bottom - b.rec.viewRect.top < 2 * std::max<SInt16>(b.rec.lineHeight, 1);
}

// A single-line record keeps one line starting at 0, so its text never wraps and scrolls sideways
// instead. Otherwise txt::LineStarts wraps to the destRect width in the current font. nLines is
// capped at 32767 so it fits an SInt16.
void Layout(TEBlock& b) {
  FontScope font(b.rec);
  const std::string_view text = Text(b);
  if (SingleLine(b)) {
    b.internals.lineStarts = {0};
  } else {
    b.internals.lineStarts = txt::LineStarts(text, b.rec.destRect.right - b.rec.destRect.left);
  }
  b.rec.nLines = SInt16(std::min<size_t>(b.internals.lineStarts.size(), 32767));
}

size_t LineOf(const TEBlock& b, size_t offset) {
  const auto& starts = b.internals.lineStarts;
  const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return size_t(it - starts.begin()) - 1;
}

namespace {

// The left edge of a line's text, before scrolling.
SInt32 LineLeft(const TEBlock& b, size_t line, std::string_view text) {
  const SInt32 width = b.rec.destRect.right - b.rec.destRect.left;
  if (b.rec.just != teCenter && b.rec.just != teFlushRight) return b.rec.destRect.left;
  const SInt32 w = txt::Width(text, b.internals.lineStarts[line], txt::LineEnd(text, b.internals.lineStarts, line));
  if (w >= width) return b.rec.destRect.left;
  return b.rec.destRect.left + (b.rec.just == teCenter ? (width - w) / 2 : width - w);
}

// The horizontal place of an offset before scrolling: the line's left edge plus the width of the
// text from the line's start up to the offset.
SInt32 OffsetX(const TEBlock& b, size_t offset, std::string_view text) {
  const size_t line = LineOf(b, offset);
  return LineLeft(b, line, text) + txt::Width(text, b.internals.lineStarts[line], offset);
}

}  // namespace

// The vertical place is the line index times lineHeight below destRect.top. Both coordinates then
// have the scroll amounts taken off, giving local coordinates.
Point PointOf(TEBlock& b, size_t offset) {
  FontScope font(b.rec);
  const std::string_view text = Text(b);
  const size_t line = LineOf(b, offset);
  Point p;
  p.h = SInt16(OffsetX(b, offset, text) - b.internals.scrollH);
  p.v = SInt16(b.rec.destRect.top + SInt32(line) * b.rec.lineHeight - b.internals.scrollV);
  return p;
}

// This is the inverse of PointOf. The line comes from y, clamped to the first and last line, and
// the walk stops at the first character whose midpoint lies right of x. With character widths 8
// and 10, x=3 fails the midpoint test at 4 and stays at the line start. x=12 passes 4 but fails
// 13, so it lands after the first character.
size_t OffsetAt(TEBlock& b, Point pt) {
  FontScope font(b.rec);
  const std::string_view text = Text(b);
  const auto& starts = b.internals.lineStarts;
  const SInt32 y = pt.v - b.rec.destRect.top + b.internals.scrollV;
  const size_t line = y < 0 ? 0 : std::min<size_t>(size_t(y / std::max<SInt16>(b.rec.lineHeight, 1)), starts.size() - 1);
  const size_t from = starts[line], to = txt::LineEnd(text, starts, line);
  const SInt32 x = pt.h + b.internals.scrollH - LineLeft(b, line, text);
  size_t at = from;
  SInt32 left = 0;
  while (at < to) {
    const size_t next = txt::NextChar(text, at);
    const SInt32 right = txt::Width(text, from, next);
    if (x < (left + right + 1) / 2) break;
    left = right;
    at = next;
  }
  return at;
}

// Keeps the caret in view. Single-line records scroll only sideways and multi-line records only
// vertically, and the other scroll amount is reset to 0.
void ScrollToCaret(TEBlock& b) {
  FontScope font(b.rec);
  const std::string_view text = Text(b);
  const size_t caret = size_t(b.internals.activeEnd);
  TEInternals& in = b.internals;
  if (SingleLine(b)) {
    const SInt32 viewWidth = b.rec.viewRect.right - b.rec.viewRect.left;
    const SInt32 x = OffsetX(b, caret, text) - b.rec.destRect.left;
    const SInt32 textWidth = txt::Width(text, 0, text.size());
    // There is a 2-pixel margin at the right. With a view 100 wide, scrollH 0 and the caret at x
    // 150, 150 > 98 gives scrollH 52, and the caret is drawn at 98. The clamp stops scrolling once
    // the text's end sits 2 pixels inside the right edge.
    if (x - in.scrollH > viewWidth - 2) in.scrollH = x - viewWidth + 2;
    if (x - in.scrollH < 0) in.scrollH = x;
    in.scrollH = std::clamp<SInt32>(in.scrollH, 0, std::max<SInt32>(0, textWidth - viewWidth + 2));
    in.scrollV = 0;
    return;
  }
  in.scrollH = 0;
  const SInt32 viewHeight = b.rec.viewRect.bottom - b.rec.viewRect.top;
  // Line tops are measured from viewRect.top, counting any gap between the dest and view tops. The
  // caret's line is then made fully visible, and scrolling is kept between 0 and the total text
  // height minus the view height.
  const SInt32 top = SInt32(LineOf(b, caret)) * b.rec.lineHeight + (b.rec.destRect.top - b.rec.viewRect.top);
  if (top - in.scrollV < 0) in.scrollV = top;
  if (top + b.rec.lineHeight - in.scrollV > viewHeight) in.scrollV = top + b.rec.lineHeight - viewHeight;
  const SInt32 all = SInt32(in.lineStarts.size()) * b.rec.lineHeight + (b.rec.destRect.top - b.rec.viewRect.top);
  in.scrollV = std::clamp<SInt32>(in.scrollV, 0, std::max<SInt32>(0, all - viewHeight));
}

// Nothing is drawn when the record has no port. Drawing is clipped to viewRect, the optional area
// and the caller's existing clip together, and that clip is restored at the end.
void Draw(TEBlock& b, const Rect* area) {
  if (!IsPortAlive(b.rec.inPort)) return;
  FontScope font(b.rec);
  const std::string_view text = Text(b);
  Rect clipRect = b.rec.viewRect;
  if (area) SectRect(&clipRect, area, &clipRect);
  if (EmptyRect(&clipRect)) return;
  RgnHandle saved = NewRgn(), clip = NewRgn();
  GetClip(saved);
  RectRgn(clip, &clipRect);
  SectRgn(saved, clip, clip);
  SetClip(clip);
  // The background fill covers the whole viewRect, but the clip set above limits what actually
  // changes.
  look::FillColor(b.rec.viewRect, look::kFieldBack);
  const auto& starts = b.internals.lineStarts;
  const size_t selStart = size_t(b.rec.selStart), selEnd = size_t(b.rec.selEnd);
  FontInfo info;
  GetFontInfo(&info);
  for (size_t line = 0; line < starts.size(); ++line) {
    // Lines above the view are skipped, and the loop ends at the first line that starts below the
    // view.
    const SInt32 top = b.rec.destRect.top + SInt32(line) * b.rec.lineHeight - b.internals.scrollV;
    if (top >= b.rec.viewRect.bottom) break;
    if (top + b.rec.lineHeight <= b.rec.viewRect.top) continue;
    const size_t from = starts[line], to = txt::LineEnd(text, starts, line);
    const SInt32 left = LineLeft(b, line, text) - b.internals.scrollH;
    if (selStart < selEnd) {
      // lineStop is the next line's start, so it includes a break byte that LineEnd leaves out.
      const size_t lineStop = line + 1 < starts.size() ? starts[line + 1] : text.size();
      const size_t a = std::max(selStart, from), z = std::min(selEnd, lineStop);
      // a == z with the selection reaching past both ends happens only for a line with no bytes.
      // Such a line inside the selection still gets its highlight.
      if (a < z || (a == z && selStart < from && selEnd > lineStop)) {
        SInt32 x1 = left + txt::Width(text, from, a);
        SInt32 x2 = left + txt::Width(text, from, std::min(z, to));
        if (z > to && line + 1 < starts.size()) x2 = b.rec.viewRect.right;  // the selection runs on past the break
        const Rect r = {SInt16(top), SInt16(x1), SInt16(top + b.rec.lineHeight), SInt16(std::max(x1, x2))};
        look::FillColor(r, b.rec.active ? look::kTextSelection : look::kTextSelectionInactive);
      }
    }
    // The text is drawn after the highlight, in srcOr, so the highlight shows through. The
    // baseline sits fontAscent below the line top.
    RGBForeColor(&look::kControlText);
    MoveTo(SInt16(left), SInt16(top + b.rec.fontAscent));
    if (to > from) DrawText(text.data(), SInt16(from), SInt16(std::min<size_t>(to - from, 32767)));
  }
  // The caret is a 1-pixel-wide bar as tall as a line. It is drawn only while the record is
  // active, the blink phase is on and the selection is empty.
  if (b.rec.active && b.internals.caretShown && selStart == selEnd) {
    const Point p = PointOf(b, selStart);
    const Rect caret = {p.v, p.h, SInt16(p.v + b.rec.lineHeight), SInt16(p.h + 1)};
    look::FillColor(caret, look::kControlText);
  }
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

// Makes the caret visible at once after a change, but only when the record is active. Resetting
// lastBlink makes TEIdle wait a full caret time before hiding it.
void ShowCaretNow(TEBlock& b) {
  b.internals.caretShown = b.rec.active != 0;
  b.internals.lastBlink = TickCount();
}

// Both ends are clamped to the text length. The anchor and active end keep their order while
// selStart and selEnd are sorted. Anchor 10 with active end 3 gives selStart 3 and selEnd 10, and
// shifted moves then move the 3 end.
void Select(TEBlock& b, size_t anchor, size_t activeEnd, bool redraw) {
  const size_t length = size_t(std::max<SInt16>(b.rec.teLength, 0));
  anchor = std::min(anchor, length);
  activeEnd = std::min(activeEnd, length);
  b.internals.anchor = SInt32(anchor);
  b.internals.activeEnd = SInt32(activeEnd);
  b.rec.selStart = SInt16(std::min(anchor, activeEnd));
  b.rec.selEnd = SInt16(std::max(anchor, activeEnd));
  ShowCaretNow(b);
  ScrollToCaret(b);
  if (redraw) Draw(b, nullptr);
}

// With length 5, from 7 and to 2, the clamps give from 5 and to 5, an insert at the end. The
// handle grows before the tail moves so the tail has room, and shrinks only after the tail has
// moved. memmove is needed because source and target overlap. Only kTEMaxLength is checked here;
// callers apply maxLength through Room.
bool Replace(TEBlock& b, size_t from, size_t to, std::string_view bytes, bool redraw) {
  const size_t length = size_t(std::max<SInt16>(b.rec.teLength, 0));
  from = std::min(from, length);
  to = std::clamp(to, from, length);
  const size_t newLength = length - (to - from) + bytes.size();
  if (newLength > size_t(kTEMaxLength)) return false;
  const size_t oldSize = length;
  if (newLength > oldSize) {
    SetHandleSize(b.rec.hText, Size(newLength));
    if (MemError() != noErr) return false;
  }
  char* p = *b.rec.hText;
  std::memmove(p + from + bytes.size(), p + to, length - to);
  if (!bytes.empty()) std::memcpy(p + from, bytes.data(), bytes.size());
  if (newLength < oldSize) SetHandleSize(b.rec.hText, Size(newLength));
  b.rec.teLength = SInt16(newLength);
  Layout(b);
  const size_t caret = from + bytes.size();
  Select(b, caret, caret, redraw);
  return true;
}

// Here, only a null port counts as gone.
bool IsPortAlive(GrafPtr port) { return port != nullptr; }

}  // namespace te

using namespace te;

// Returns null when a rect is missing, the block cannot be allocated, or NewHandle fails; in that
// last case the block is freed first. The font comes from the current port, or applFont, plain and
// 12 when there is none. The line height comes from that font's metrics, measured under FontScope.
TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
  if (!destRect || !viewRect) return nullptr;
  auto* b = new (std::nothrow) TEBlock;
  if (!b) return nullptr;
  b->rec.hText = NewHandle(0);
  if (!b->rec.hText) {
    delete b;
    return nullptr;
  }
  GrafPtr port;
  GetPort(&port);
  TERec& r = b->rec;
  r.destRect = *destRect;
  r.viewRect = *viewRect;
  r.inPort = port;
  r.txFont = port ? port->txFont : SInt16(applFont);
  r.txFace = port ? port->txFace : Style(normal);
  r.txSize = port ? port->txSize : SInt16(12);
  r.txMode = srcOr;
  r.internals = &b->internals;
  {
    FontScope font(r);
    FontInfo info;
    GetFontInfo(&info);
    r.lineHeight = SInt16(info.ascent + info.descent + info.leading);
    r.fontAscent = info.ascent;
  }
  // The block is registered before Layout runs, and the caller gets the address of `master` as the
  // handle.
  Live().insert(b);
  Layout(*b);
  return &b->master;
}

// The block leaves the registry before it is freed, so later calls with this handle do nothing.
void TEDispose(TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  Live().erase(b);
  DisposeHandle(b->rec.hText);
  delete b;
}

// A negative length, or a positive length with no text, changes nothing. Longer text is cut to
// kTEMaxLength. Pending multi-byte state is cleared so stray continuation bytes are not appended
// to the new text. The whole text is replaced, and the caret ends after it.
void TESetText(const void* text, SInt32 length, TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b || length < 0 || (length > 0 && !text)) return;
  length = std::min<SInt32>(length, kTEMaxLength);
  b->internals.pendingBytes = b->internals.droppingBytes = 0;
  Replace(*b, 0, size_t(std::max<SInt16>(b->rec.teLength, 0)),
          std::string_view(static_cast<const char*>(text), size_t(length)), true);
}

// Returns the record's own text handle, not a copy of the text.
CharsHandle TEGetText(TEHandle te) {
  TEBlock* b = BlockOf(te);
  return b ? b->rec.hText : nullptr;
}

void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  const std::string_view text = Text(*b);
  // Snap onto character boundaries, so a selection never splits a character.
  const auto snap = [&](SInt32 at) {
    // With the bytes 61 C3 A9, offset 2 lands on the continuation byte A9 and moves back to 1.
    size_t p = size_t(std::clamp<SInt32>(at, 0, SInt32(text.size())));
    while (p > 0 && p < text.size() && (UInt8(text[p]) & 0xC0) == 0x80) --p;
    return p;
  };
  // The argument order does not matter. The lower end becomes the anchor and the upper end the
  // active end.
  const size_t a = snap(std::min(selStart, selEnd)), z = snap(std::max(selStart, selEnd));
  Select(*b, a, z, true);
}

// kTEMaxLength is at least any text length, and Select clamps it to the end.
void TESelectAll(TEHandle te) { TESetSelect(0, kTEMaxLength, te); }

void TEActivate(TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  b->rec.active = 1;
  ShowCaretNow(*b);
  Draw(*b, nullptr);
}

// Hides the caret and redraws, so the selection appears in the inactive colour.
void TEDeactivate(TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  b->rec.active = 0;
  b->internals.caretShown = false;
  Draw(*b, nullptr);
}

void TEIdle(TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b || !b->rec.active) return;
  const UInt32 now = TickCount();
  // Unsigned subtraction still gives the right interval if TickCount wraps around. The phase flips
  // every caret time even while there is a selection, but a redraw happens only when the caret
  // could show.
  if (now - b->internals.lastBlink < GetCaretTime()) return;
  b->internals.lastBlink = now;
  b->internals.caretShown = !b->internals.caretShown;
  if (b->rec.selStart == b->rec.selEnd) Draw(*b, nullptr);
}

// Gives the ticks until the next blink, so an event loop can sleep that long. With a caret time of
// 30, 12 ticks since the last blink give 18, and 40 give 0. kSleepUntilEvent is returned when no
// caret blinks.
UInt32 TEIdleTicks(TEHandle te) {
  const TEBlock* b = BlockOf(te);
  if (!b || !b->rec.active || b->rec.selStart != b->rec.selEnd) return kSleepUntilEvent;
  const UInt32 since = TickCount() - b->internals.lastBlink;
  return since >= GetCaretTime() ? 0 : GetCaretTime() - since;
}

// Line breaks do not depend on justification, and LineLeft applies it while drawing, so a redraw
// is enough.
void TESetAlignment(SInt16 just, TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  b->rec.just = just;
  Draw(*b, nullptr);
}

// Rebuilds line starts and scroll position after the record's rects or font have been changed
// directly.
void TECalText(TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  Layout(*b);
  ScrollToCaret(*b);
}

void TEUpdate(const Rect* rUpdate, TEHandle te) {
  if (TEBlock* b = BlockOf(te)) Draw(*b, rUpdate);
}

// Draws without a record. Justification values other than teCenter and teFlushRight draw
// left-aligned.
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just) {
  if (!box || length <= 0 || !text) return;
  txt::DrawBox(std::string_view(static_cast<const char*>(text), size_t(length)), *box,
               just == teCenter ? SInt16(txt::kJustCentre) : just == teFlushRight ? SInt16(txt::kJustRight) : SInt16(txt::kJustLeft));
}

// The limit is clamped to 0 through kTEMaxLength. Typing and pasting enforce it through Room,
// while TESetText and TEInsert do not consult it.
void TESetMaxLength(TEHandle te, SInt16 maxLength) {
  if (TEBlock* b = BlockOf(te)) b->internals.maxLength = std::clamp<SInt16>(maxLength, 0, kTEMaxLength);
}

SInt16 TEGetMaxLength(TEHandle te) {
  TEBlock* b = BlockOf(te);
  return b ? b->internals.maxLength : 0;
}

void TESetKeyFilter(TEHandle te, TEKeyFilterProcPtr filter, SRefCon refCon) {
  TEBlock* b = BlockOf(te);
  if (!b) return;
  b->internals.filter = filter;
  b->internals.filterRefCon = refCon;
}

Boolean TEIsSingleLine(TEHandle te) {
  TEBlock* b = BlockOf(te);
  return b && SingleLine(*b);
}

Boolean TECaretShown(TEHandle te) {
  TEBlock* b = BlockOf(te);
  return b && b->rec.active && b->internals.caretShown && b->rec.selStart == b->rec.selEnd;
}

// Inserts before the selection without drawing, then reselects the same text shifted by the
// inserted length and draws once. Selection 4..7 with 3 bytes inserted becomes 7..10. If Replace
// refuses, nothing changes.
void TEInsert(const void* text, SInt32 length, TEHandle te) {
  TEBlock* b = BlockOf(te);
  if (!b || length <= 0 || !text) return;
  const size_t at = size_t(b->rec.selStart);
  const size_t selLength = size_t(b->rec.selEnd - b->rec.selStart);
  if (Replace(*b, at, at, std::string_view(static_cast<const char*>(text), size_t(length)), false)) {
    // The selection keeps its text, now after what was inserted.
    const size_t start = at + size_t(length);
    Select(*b, start, start + selLength, true);
  }
}

// Returns 0 when the scrap or its text flavour cannot be read, and caps larger sizes to fit an
// SInt32.
SInt32 TEGetScrapLength() {
  ScrapRef scrap = nullptr;
  Size size = 0;
  if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr) return 0;
  return SInt32(std::min<Size>(size, 0x7FFFFFFF));
}
