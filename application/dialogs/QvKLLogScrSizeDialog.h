#pragma once
// The logical screen size dialog (view resource 5): a new width and height and the alignment that
// decides where the frames go. It refuses a size that would cut a frame off for the chosen alignment
// and one the GIF format cannot hold.

#include "application/document/QvKLFrameAlign.h"
#include "platform/framework/FrameworkTypes.h"
#include "qvcode2/base/QvTypes.h"

class CGIFDoc;

inline constexpr ResIDT kQvLogScrSizeDialogID = 5;

// align presets the grid, width and height the fields (each raised to the proposal). On OK width,
// height and align take the dialog's values and the answer is true; Cancel writes nothing.
// "Smallest" sets a field to the larger of the minimum and the proposal; OK refuses a size below
// that same larger value. Raises 27 when the dialog or one of its panes is missing.
bool QvKLLogScrSizeDialog(CGIFDoc* doc, u32& width, u32& height, QvKLFrameAlign& align, u32 proposedWidth,
                          u32 proposedHeight);

inline long QvLSSAlignPaneFromMsg(long message) { return message - 1987; }
inline long QvLSSAlignPaneFromVal(QvKLFrameAlign value) { return long(value) + 13; }
inline QvKLFrameAlign QvLSSAlignValFromPane(long pane) { return QvKLFrameAlign(u8(pane - 13)); }

// The smallest logical size that keeps every frame inside when the screen changes with that
// alignment; 1 x 1 at least, and for an alignment above 8.
void QvKLLSSMinSize(CGIFDoc* doc, QvKLFrameAlign align, u32& minWidth, u32& minHeight);
