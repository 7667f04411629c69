#pragma once
// The about box: dialog 1111 with three pictures, the notice lines and a strip in which the credit
// pictures follow one another once a second until the box is dismissed.

#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/MacEvents.h"

// Runs the about box until it is dismissed. When the dialog cannot be made, alert 2600 says so
// and the program goes on.
void DoAbout();

// Return, Enter, Escape and Command-period close the box; null events move the credit strip.
Boolean AboutFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

void InitCreditScrollState(DialogRef dialog);
// Shows the next credit picture once more than the interval has passed since the last change.
void AdvanceCreditScrollState(DialogRef dialog);
// Pictures 1111 to 1113 in items 2 to 4; a missing picture leaves its frame blank.
void DrawAboutGraphics(DialogRef dialog);
void DrawAboutNotices(DialogRef dialog);
