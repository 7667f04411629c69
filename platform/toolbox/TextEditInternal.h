#pragma once
// TextEdit's own state behind a record, shared by its sources. Not part of the interface.

#include <string_view>
#include <vector>

#include "platform/toolbox/MacTextEdit.h"
#include "platform/toolbox/ToolboxLook.h"

struct TEInternals {
  std::vector<size_t> lineStarts{0};
  SInt16 maxLength = kTEMaxLength;
  TEKeyFilterProcPtr filter = nullptr;
  SRefCon filterRefCon = 0;
  // The selection runs from the anchor (where it was started) to the active end (what moves).
  SInt32 anchor = 0;
  SInt32 activeEnd = 0;
  bool caretShown = false;
  UInt32 lastBlink = 0;
  UInt32 lastClickTick = 0;
  Point lastClickPt{};
  bool haveLastClick = false;
  // Bytes still to come of a character whose first byte was inserted, or refused.
  int pendingBytes = 0;
  int droppingBytes = 0;
  SInt32 scrollH = 0;
  SInt32 scrollV = 0;
};

namespace te {

// A TEHandle is the address of `master`, which points at `rec`.
struct TEBlock {
  TERec* master = &rec;
  TERec rec{};
  TEInternals internals;
};

TEBlock* BlockOf(TEHandle handle);  // null for anything that is not a live record
std::string_view Text(const TEBlock& b);

// Makes the record's port current with its font for the scope.
class FontScope {
 public:
  explicit FontScope(const TERec& rec);

 private:
  look::PortState mState;
};

bool SingleLine(const TEBlock& b);
void Layout(TEBlock& b);
size_t LineOf(const TEBlock& b, size_t offset);
// Top-left of the caret at an offset, in local coordinates (after scrolling).
Point PointOf(TEBlock& b, size_t offset);
size_t OffsetAt(TEBlock& b, Point pt);
void ScrollToCaret(TEBlock& b);
void Draw(TEBlock& b, const Rect* area);
void ShowCaretNow(TEBlock& b);
void Select(TEBlock& b, size_t anchor, size_t activeEnd, bool redraw);
// Replaces bytes from … to with `bytes` and puts the caret after them; false when the result would
// exceed the longest text a record holds or memory runs out (nothing changes).
bool Replace(TEBlock& b, size_t from, size_t to, std::string_view bytes, bool redraw);
bool IsPortAlive(GrafPtr port);

}  // namespace te
