/*
 * Measures and lays out UTF-8 text in the current port's font, working on byte offsets throughout.
 * NextChar and PrevChar step over continuation bytes so that every offset they return starts a
 * character, and IsValidUtf8 checks a whole buffer. LineStarts splits text at CR and LF and, given
 * a positive width, wraps at the last space or at the character that overflows. LineEnd then trims
 * each line's break and hidden trailing spaces. DrawBox uses both to draw line by line inside a
 * clipped box, optionally truncating.
 */
#include "platform/toolbox/TextLayout.h"

#include <algorithm>

namespace txt {

namespace {

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 gives 0x80.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// For "é" stored as C3 A9, NextChar(text, 0) steps to 1, skips the continuation byte A9 and
// returns 2.
size_t NextChar(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && IsContinuation(UInt8(text[at]))) ++at;
  return at;
}

// An offset past the end is first clamped to the size. A run of stray continuation bytes at the
// start of the text backs up to 0.
size_t PrevChar(std::string_view text, size_t at) {
  at = std::min(at, text.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(UInt8(text[at]))) --at;
  return at;
}

bool IsWordByte(unsigned char c) {
  // Every byte of 0x80 or above counts, so each byte of any non-ASCII character is a word byte.
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const UInt8 lead = UInt8(text[at]);
    size_t length = 0;
    // The bounds on the second byte reject overlong forms (E0 needs A0 or more, F0 needs 90 or
    // more), surrogates (ED allows at most 9F) and code points past U+10FFFF (F4 allows at most
    // 8F).
    UInt8 low = 0x80, high = 0xBF;  // range of the byte after the lead
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The remaining length is checked before any following byte is read: E2 82 at the very end
    // leaves 2 bytes where 3 are needed, so the text is rejected.
    if (text.size() - at < length) return false;
    const UInt8 second = UInt8(text[at + 1]);
    if (second < low || second > high) return false;
    // The second byte's range already lies within 80 to BF, so only the third and fourth bytes
    // need a separate continuation check.
    for (size_t i = 2; i < length; ++i) {
      if (!IsContinuation(UInt8(text[at + i]))) return false;
    }
    at += length;
  }
  return true;
}

// An empty or reversed range measures 0. The byte count is capped at 32767 so that its SInt16 cast
// cannot wrap.
SInt16 Width(std::string_view text, size_t from, size_t to) {
  if (to <= from) return 0;
  const size_t count = std::min<size_t>(to - from, 32767);
  return TextWidth(text.data() + from, 0, SInt16(count));
}

std::vector<size_t> LineStarts(std::string_view text, SInt32 width) {
  std::vector<size_t> starts{0};
  size_t start = 0;
  size_t lastSpace = std::string_view::npos;  // the line may break after this byte
  for (size_t at = 0; at < text.size();) {
    // CR and LF each end a line on their own, and any pending space candidate is dropped.
    if (IsBreak(text[at])) {
      start = at + 1;
      starts.push_back(start);
      lastSpace = std::string_view::npos;
      at = start;
      continue;
    }
    const size_t next = NextChar(text, at);
    // A space never triggers a wrap. It only becomes the place where the next wrap may fall.
    if (text[at] == ' ') {
      lastSpace = at;
      at = next;
      continue;  // spaces at a line's end may hang past the edge
    }
    // The width is measured from the line start through the current character. Because at must be
    // past start, the first character always stays, so each line keeps at least one. For example,
    // if "ab cd" overflows at 'd', the new line starts at 3 and holds "cd".
    if (width > 0 && at > start && Width(text, start, next) > width) {
      start = lastSpace != std::string_view::npos ? lastSpace + 1 : at;
      starts.push_back(start);
      lastSpace = std::string_view::npos;
      // Scanning resumes from the new start, so characters after the space are measured again on
      // the new line.
      at = start;
      continue;
    }
    at = next;
  }
  return starts;
}

size_t LineEnd(std::string_view text, const std::vector<size_t>& starts, size_t line) {
  // Expects line to be below starts.size(). The last line's end is the text size and is never
  // trimmed.
  size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
  if (end > starts[line] && IsBreak(text[end - 1]) && line + 1 < starts.size()) return end - 1;
  while (end > starts[line] && text[end - 1] == ' ' && line + 1 < starts.size()) --end;
  return end;
}

namespace {

// The end of the longest run of whole characters from `from` that fits in `width` pixels.
size_t FittingEnd(std::string_view text, size_t from, size_t to, SInt32 width) {
  // If even the first character is too wide, the result is from and the range is empty.
  size_t end = from;
  while (end < to) {
    const size_t next = NextChar(text, end);
    // Each step measures the whole run again from from, not just the added character.
    if (Width(text, from, next) > width) break;
    end = next;
  }
  return end;
}

}  // namespace

void DrawBox(std::string_view text, const Rect& box, SInt16 just, BoxLayout layout) {
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 lineHeight = SInt16(info.ascent + info.descent + info.leading);
  const SInt32 boxWidth = box.right - box.left;
  // A width of 0 turns off wrapping, so only CR and LF break lines.
  const std::vector<size_t> starts = LineStarts(text, layout.wrap ? boxWidth : 0);
  // The clip becomes the box intersected with the caller's clip. The saved clip is put back once
  // drawing ends.
  RgnHandle saved = NewRgn(), clip = NewRgn();
  GetClip(saved);
  RectRgn(clip, &box);
  SectRgn(saved, clip, clip);
  SetClip(clip);
  SInt32 baseline = box.top + info.ascent;
  // A line is still drawn while its top is above the box bottom, even if its descent is cut off by
  // the clip.
  for (size_t line = 0; line < starts.size() && baseline - info.ascent < box.bottom; ++line) {
    // When truncating, lines after the first must fit whole, descent included.
    if (layout.truncate && line > 0 && baseline + info.descent > box.bottom) break;
    const size_t from = starts[line];
    size_t to = LineEnd(text, starts, line);
    if (layout.truncate) to = FittingEnd(text, from, to, boxWidth);
    const SInt16 w = Width(text, from, to);
    SInt32 left = box.left;
    // In a 100-pixel box, a 40-pixel line starts 30 pixels in. A line wider than the box starts
    // left of box.left and is clipped.
    if (just == kJustCentre) left = box.left + (boxWidth - w) / 2;
    if (just == kJustRight) left = box.right - w;
    MoveTo(SInt16(left), SInt16(baseline));
    // DrawText takes the text's base pointer with from as its offset, and the byte count is capped
    // like Width's.
    if (to > from) DrawText(text.data(), SInt16(from), SInt16(std::min<size_t>(to - from, 32767)));
    baseline += lineHeight;
  }
  SetClip(saved);
  DisposeRgn(clip);
  DisposeRgn(saved);
}

}  // namespace txt
