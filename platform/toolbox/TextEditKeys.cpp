// TextEdit's user input: keys, clicks and the clipboard commands.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/toolbox/MacScrap.h"
#include "platform/toolbox/MacSound.h"
#include "platform/toolbox/TextEditInternal.h"
#include "platform/toolbox/TextLayout.h"

using namespace te;

namespace {

// A UTF-8 continuation byte has the bit form 10xxxxxx.
bool IsContinuation(UInt8 c) { return (c & 0xC0) == 0x80; }

// The number of bytes of the character a first byte starts; 0 for a byte that starts none.
int SequenceLength(UInt8 c) {
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and up lie beyond Unicode, so they
  // fall through to 0 along with continuation bytes.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

size_t SelectionLength(const TEBlock& b) { return size_t(b.rec.selEnd - b.rec.selStart); }

// Room left for new bytes in place of the selection.
size_t Room(const TEBlock& b) {
  // With maxLength 10, a length of 8 and a 3-byte selection, 5 bytes are kept and there is room
  // for 5 more.
  const size_t kept = size_t(b.rec.teLength) - SelectionLength(b);
  return kept >= size_t(b.internals.maxLength) ? 0 : size_t(b.internals.maxLength) - kept;
}

void DeleteSelection(TEBlock& b) {
  if (b.rec.selStart != b.rec.selEnd) Replace(b, size_t(b.rec.selStart), size_t(b.rec.selEnd), {}, true);
}

size_t LineStartOf(const TEBlock& b, size_t offset) { return b.internals.lineStarts[LineOf(b, offset)]; }

size_t LineEndOf(const TEBlock& b, size_t offset) {
  return txt::LineEnd(Text(b), b.internals.lineStarts, LineOf(b, offset));
}

// The offset one line up or down from `offset`, at the same horizontal place.
size_t VerticalMove(TEBlock& b, size_t offset, int lines) {
  // A move above the first line gives offset 0, and a move below the last line gives the text's
  // end. Otherwise PointOf and OffsetAt keep the same horizontal place on the target line.
  const SInt32 line = SInt32(LineOf(b, offset)) + lines;
  if (line < 0) return 0;
  if (line >= SInt32(b.internals.lineStarts.size())) return size_t(b.rec.teLength);
  Point p = PointOf(b, offset);
  p.v = SInt16(p.v + lines * b.rec.lineHeight);
  return OffsetAt(b, p);
}

void Move(TEBlock& b, UInt8 key, bool extend) {
  const std::string_view text = Text(b);
  const size_t active = size_t(b.internals.activeEnd);
  const bool hasSelection = b.rec.selStart != b.rec.selEnd;
  size_t target = active;
  switch (key) {
    // By the code: 28 goes back one character and 29 forward one. Without extending, each of them
    // collapses an existing selection to its start or end instead of moving.
    case 28: target = !extend && hasSelection ? size_t(b.rec.selStart) : txt::PrevChar(text, active); break;
    case 29: target = !extend && hasSelection ? size_t(b.rec.selEnd) : txt::NextChar(text, active); break;
    // 30 and 31 move a line up or down, or to the very start or end in a single-line record. 1
    // goes to the line start and 4 to the line end.
    case 30: target = SingleLine(b) ? 0 : VerticalMove(b, active, -1); break;
    case 31: target = SingleLine(b) ? text.size() : VerticalMove(b, active, 1); break;
    case 1: target = LineStartOf(b, active); break;
    case 4: target = LineEndOf(b, active); break;
    default: return;
  }
  // Extending keeps the stored anchor and moves only the active end.
  if (extend) {
    Select(b, size_t(b.internals.anchor), target, true);
  } else {
    Select(b, target, target, true);
  }
}

// A byte that starts no character is ignored. When the whole character will not fit, it is
// refused: its remaining continuation bytes are marked to be dropped. With E2 and only 2 bytes of
// room, droppingBytes becomes 2 and nothing is inserted.
void Type(TEBlock& b, UInt8 byte) {
  TEInternals& in = b.internals;
  const int length = SequenceLength(byte);
  if (length == 0) return;
  if (size_t(length) > Room(b)) {
    // The whole character is refused, its later bytes with it.
    in.droppingBytes = length - 1;
    SysBeep(1);
    return;
  }
  in.pendingBytes = length - 1;
  const char c = char(byte);
  // The lead byte replaces the selection. The record is redrawn only for a one-byte character;
  // otherwise it waits until the last continuation byte has arrived.
  Replace(b, size_t(b.rec.selStart), size_t(b.rec.selEnd), std::string_view(&c, 1), in.pendingBytes == 0);
}

// The word (or the single other character) around an offset.
std::pair<size_t, size_t> WordAt(std::string_view text, size_t offset) {
  // Word bytes are tested one byte at a time. In "ab cd", offset 2 sits on the space after the
  // word, so it takes 0..2. In "a  b", offset 2 follows a space and gives just that space, 2..3.
  if (text.empty()) return {0, 0};
  size_t at = std::min(offset, text.size());
  if (at == text.size() || !txt::IsWordByte(UInt8(text[at]))) {
    // A click just after a word's end takes that word.
    if (at > 0 && txt::IsWordByte(UInt8(text[txt::PrevChar(text, at)]))) {
      at = txt::PrevChar(text, at);
    } else {
      return {at, txt::NextChar(text, at)};
    }
  }
  size_t from = at, to = at;
  while (from > 0 && txt::IsWordByte(UInt8(text[from - 1]))) --from;
  while (to < text.size() && txt::IsWordByte(UInt8(text[to]))) ++to;
  return {from, to};
}

}  // namespace

void TEKeyWithModifiers(SInt16 key, EventModifiers modifiers, TEHandle handle) {
  TEBlock* b = BlockOf(handle);
  if (!b) return;
  TEInternals& in = b->internals;
  const UInt8 byte = UInt8(key & 0xFF);
  // Continuation bytes never reach the filter. The filter sees only a character's first byte, and
  // these bytes are either dropped, appended at selEnd (right after the lead byte already in
  // place), or ignored.
  if (IsContinuation(byte)) {
    if (in.droppingBytes > 0) {
      --in.droppingBytes;
    } else if (in.pendingBytes > 0) {
      --in.pendingBytes;
      const char c = char(byte);
      const size_t at = size_t(b->rec.selEnd);
      Replace(*b, at, at, std::string_view(&c, 1), in.pendingBytes == 0);
    }
    return;  // a stray continuation byte starts nothing
  }
  // Walks back over the continuation bytes already inserted, then one more byte for the lead, and
  // removes them all.
  if (in.pendingBytes > 0) {
    // A character cut short: its partial bytes go.
    const std::string_view text = Text(*b);
    const size_t end = size_t(b->rec.selEnd);
    size_t start = end;
    while (start > 0 && IsContinuation(UInt8(text[start - 1]))) --start;
    if (start > 0) --start;
    Replace(*b, start, end, {}, true);
  }
  in.pendingBytes = in.droppingBytes = 0;
  if (in.filter) {
    switch (in.filter(handle, byte, modifiers, in.filterRefCon)) {
      case kTEKeyAccept: break;
      case kTEKeyRefuse: SysBeep(1); return;
      case kTEKeyIgnore: return;
    }
  }
  const bool extend = (modifiers & shiftKey) != 0;
  switch (byte) {
    // 8 deletes the selection, or else the whole character before the caret. 127 deletes the
    // selection, or else the whole character after it.
    case 8:
      if (b->rec.selStart != b->rec.selEnd) {
        DeleteSelection(*b);
      } else if (b->rec.selStart > 0) {
        const size_t at = size_t(b->rec.selStart);
        Replace(*b, txt::PrevChar(Text(*b), at), at, {}, true);
      }
      return;
    case 127:
      if (b->rec.selStart != b->rec.selEnd) {
        DeleteSelection(*b);
      } else if (b->rec.selEnd < b->rec.teLength) {
        const size_t at = size_t(b->rec.selEnd);
        Replace(*b, at, txt::NextChar(Text(*b), at), {}, true);
      }
      return;
    case 28:
    case 29:
    case 30:
    case 31:
    case 1:
    case 4: Move(*b, byte, extend); return;
    // 13 is inserted only in multi-line records; single-line records ignore it.
    case 13:
      if (!SingleLine(*b)) Type(*b, 13);
      return;
    default:
      // Other control characters (Tab, Enter, Escape, page keys, function keys) type nothing.
      if (byte < 0x20) return;
      Type(*b, byte);
      return;
  }
}

void TEKey(SInt16 key, TEHandle te) { TEKeyWithModifiers(key, 0, te); }

// Pending multi-byte input is abandoned first. A double click needs no extend, the second click
// within GetDblTime ticks of the first, and a position within 3 pixels of it.
void TEClick(Point pt, Boolean extend, TEHandle handle) {
  TEBlock* b = BlockOf(handle);
  if (!b) return;
  TEInternals& in = b->internals;
  in.pendingBytes = in.droppingBytes = 0;
  const size_t offset = OffsetAt(*b, pt);
  const UInt32 now = TickCount();
  const bool doubleClick = !extend && in.haveLastClick && now - in.lastClickTick <= GetDblTime() &&
                           std::abs(pt.h - in.lastClickPt.h) <= 3 && std::abs(pt.v - in.lastClickPt.v) <= 3;
  // A third click starts over rather than counting as another double-click.
  in.haveLastClick = !doubleClick;
  in.lastClickTick = now;
  in.lastClickPt = pt;
  const std::string_view text = Text(*b);
  std::pair<size_t, size_t> word{offset, offset};
  size_t anchor = offset;
  // A double click selects the word under the point. An extend click keeps the old anchor, and a
  // plain click puts the caret at the point.
  if (doubleClick) {
    word = WordAt(text, offset);
    Select(*b, word.first, word.second, true);
  } else if (extend) {
    anchor = size_t(in.anchor);
    Select(*b, anchor, offset, true);
  } else {
    Select(*b, offset, offset, true);
  }
  // Follows the mouse; a double-click extends by whole words.
  const auto follow = [&](Point p) {
    const size_t at = OffsetAt(*b, p);
    if (doubleClick) {
      const auto w = WordAt(Text(*b), at);
      // Dragging before the double-clicked word anchors at its end, so the selection spans from
      // the word under the mouse through the original word. Dragging after it grows to whole
      // words.
      if (at < word.first) {
        Select(*b, word.second, w.first, true);
      } else {
        Select(*b, word.first, std::max(word.second, w.second), true);
      }
    } else {
      Select(*b, anchor, at, true);
    }
  };
  GrafPtr saved;
  GetPort(&saved);
  // The record's port is made current while tracking, so GetMouse reports the same local
  // coordinates that OffsetAt expects.
  SetPort(b->rec.inPort);
  Point last = pt;
  while (StillDown()) {
    Point p;
    GetMouse(&p);
    if (p.h != last.h || p.v != last.v) follow(p);
    last = p;
  }
  // One last read after the button is released catches a final move that the loop missed.
  Point p;
  GetMouse(&p);
  if (p.h != last.h || p.v != last.v) follow(p);
  SetPort(saved);
}

// With an empty selection the scrap is left untouched. Otherwise it is cleared and given only the
// selected bytes, as text.
void TECopy(TEHandle handle) {
  TEBlock* b = BlockOf(handle);
  if (!b || b->rec.selStart == b->rec.selEnd) return;
  const std::string_view text = Text(*b).substr(size_t(b->rec.selStart), SelectionLength(*b));
  ClearCurrentScrap();
  ScrapRef scrap = nullptr;
  if (GetCurrentScrap(&scrap) == noErr) {
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(text.size()), text.data());
  }
}

// Copies, then deletes. An empty selection does neither.
void TECut(TEHandle handle) {
  TEBlock* b = BlockOf(handle);
  if (!b || b->rec.selStart == b->rec.selEnd) return;
  TECopy(handle);
  DeleteSelection(*b);
}

void TEDelete(TEHandle handle) {
  if (TEBlock* b = BlockOf(handle)) DeleteSelection(*b);
}

void TEPaste(TEHandle handle) {
  TEBlock* b = BlockOf(handle);
  if (!b) return;
  ScrapRef scrap = nullptr;
  Size size = 0;
  if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr) return;
  // The read is capped at kTEMaxLength, and a negative size counts as 0.
  std::string text(size_t(std::clamp<Size>(size, 0, kTEMaxLength)), '\0');
  Size got = Size(text.size());
  if (GetScrapFlavorData(scrap, kScrapFlavorTypeText, &got, text.data()) != noErr) return;
  text.resize(size_t(got));
  // In a single-line record, CR and LF become spaces so the text stays on one line.
  if (SingleLine(*b)) std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  const size_t room = Room(*b);
  // With room 4 and the bytes a b c C3 A9 d, text[4] is a continuation byte, so the cut moves back
  // to 3 and "abc" comes in, with a beep.
  if (text.size() > room) {
    // Cut on a character boundary, so no half character comes in.
    size_t cut = room;
    while (cut > 0 && IsContinuation(UInt8(text[cut]))) --cut;
    text.resize(cut);
    SysBeep(1);
  }
  b->internals.pendingBytes = b->internals.droppingBytes = 0;
  Replace(*b, size_t(b->rec.selStart), size_t(b->rec.selEnd), text, true);
}
