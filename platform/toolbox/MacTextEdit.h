#pragma once
// TextEdit: small editable texts for dialog fields and the framework's edit fields.
//
// A record draws into the port that was current at TENew, in that port's font, size and face, inside
// its view rectangle. Text is UTF-8 in the record's text handle; selections and the caret always
// stand on character boundaries, and keys arrive one byte at a time (as the Event Manager delivers
// them), so the bytes of one character are inserted together or refused together.
//
// A view rectangle less than two lines high makes a single-line field: it never wraps and scrolls
// sideways to keep the caret in view. Taller fields wrap at the destination rectangle's width and
// break lines at CR (Return inserts one); they scroll down to keep the caret in view.
//
// Cut, copy and paste go through the Scrap Manager's 'TEXT' flavour.

#include "platform/toolbox/MacWindows.h"

struct TEInternals;

struct TERec {
  Rect destRect;
  Rect viewRect;
  SInt16 lineHeight;
  SInt16 fontAscent;
  SInt16 selStart;
  SInt16 selEnd;
  SInt16 active;
  SInt16 just;
  SInt16 teLength;
  Handle hText;
  SInt16 txFont;
  Style txFace;
  SInt16 txMode;
  SInt16 txSize;
  GrafPtr inPort;
  SInt16 nLines;
  TEInternals* internals;  // the layer's own state
};
using TEPtr = TERec*;
using TEHandle = TEPtr*;
using CharsHandle = Handle;

enum : SInt16 { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };

// The most bytes a record holds unless TESetMaxLength says otherwise.
inline constexpr SInt16 kTEMaxLength = 32767;

// Decides about each key before TextEdit handles it (a character's first byte only; the rest of
// its bytes follow that decision).
enum TEKeyVerdict : SInt16 { kTEKeyAccept = 0, kTEKeyRefuse = 1 /* beeps */, kTEKeyIgnore = 2 /* silently */ };
using TEKeyFilterProcPtr = TEKeyVerdict (*)(TEHandle te, SInt16 charCode, EventModifiers modifiers, SRefCon refCon);

// Null when memory runs out.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle te);

void TESetText(const void* text, SInt32 length, TEHandle te);
// The record's own text handle (teLength bytes); do not dispose of it.
CharsHandle TEGetText(TEHandle te);
void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te);
void TEActivate(TEHandle te);
void TEDeactivate(TEHandle te);
// Blinks the caret (every GetCaretTime ticks) of an active record.
void TEIdle(TEHandle te);
// Ticks until TEIdle next changes what shows: the caret's next blink in an active record with no
// selection, 0 when it is late; kSleepUntilEvent for any other record (or none).
UInt32 TEIdleTicks(TEHandle te);
// A click at a local point: places the caret, or with `extend` (Shift) extends the selection; a
// second click within the double-click time selects a word. Follows the mouse while the button is
// held, extending the selection.
void TEClick(Point pt, Boolean extend, TEHandle te);
// Types a key: characters replace the selection; Backspace and Delete remove; arrows, Home and End
// move the caret (with Shift in the modifiers they extend the selection).
void TEKey(SInt16 key, TEHandle te);
void TEKeyWithModifiers(SInt16 key, EventModifiers modifiers, TEHandle te);
void TECut(TEHandle te);
void TECopy(TEHandle te);
void TEPaste(TEHandle te);
void TEDelete(TEHandle te);
void TEInsert(const void* text, SInt32 length, TEHandle te);
void TESelectAll(TEHandle te);
void TESetAlignment(SInt16 just, TEHandle te);
// Lays the text out again after the rectangles changed; TEUpdate draws what meets the rectangle.
void TECalText(TEHandle te);
void TEUpdate(const Rect* rUpdate, TEHandle te);
// Draws text wrapped into a box in the current port.
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just);

// Longest text in bytes (at most kTEMaxLength); longer texts already there are kept, but no key or
// paste makes them longer.
void TESetMaxLength(TEHandle te, SInt16 maxLength);
SInt16 TEGetMaxLength(TEHandle te);
void TESetKeyFilter(TEHandle te, TEKeyFilterProcPtr filter, SRefCon refCon);
// Whether the record is a single-line field (see above).
Boolean TEIsSingleLine(TEHandle te);
// Whether the caret shows now (for tests).
Boolean TECaretShown(TEHandle te);

// The length of the scrap's 'TEXT' flavour (0 when none).
SInt32 TEGetScrapLength();
