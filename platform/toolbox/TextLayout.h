#pragma once
// Lines of UTF-8 text laid out in the current port's font: shared by TextEdit, static texts and
// the Dialog Manager. Not part of the interface.

#include <string_view>
#include <vector>

#include "platform/toolbox/Quickdraw.h"

namespace txt {

// Byte offsets of character boundaries: the next one after `at` (the size at the end) and the
// one before it (0 at the start). Continuation bytes never start a character.
size_t NextChar(std::string_view text, size_t at);
size_t PrevChar(std::string_view text, size_t at);
bool IsWordByte(unsigned char c);
// Well-formed UTF-8: no stray continuation bytes, cut sequences, overlong forms, surrogates or code
// points beyond U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Where each line starts. A line ends after a CR or LF; with a positive width a line also ends
// after the last space that fits, or, for a word wider than the line, after the last character that
// fits (at least one per line). The first line starts at 0; there is always one.
std::vector<size_t> LineStarts(std::string_view text, SInt32 width);
// The end of line `line` without its break (CR or LF) and, when wrapped, without trailing spaces
// that do not show.
size_t LineEnd(std::string_view text, const std::vector<size_t>& starts, size_t line);
SInt16 Width(std::string_view text, size_t from, size_t to);

enum : SInt16 { kJustLeft = 0, kJustCentre = 1, kJustRight = -1 };

struct BoxLayout {
  // Lines break at the box's width as well as at CR and LF.
  bool wrap = true;
  // What does not fit is left out rather than cut through: a line wider than the box ends at its
  // last whole character that fits, and lines after the first show only when they fit whole.
  bool truncate = false;
};

// Draws text one line under the other from the box's top, clipped to it.
void DrawBox(std::string_view text, const Rect& box, SInt16 just, BoxLayout layout = {});

}  // namespace txt
