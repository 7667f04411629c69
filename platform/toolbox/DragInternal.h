#pragma once
// What the event queue tells the Drag Manager. Not part of the interface.

#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

namespace drag {

// Files dropped on the desktop at a global point; delivered by DeliverFileDrops.
void QueueFileDrop(const std::vector<std::string>& paths, Point where, UInt16 modifiers);
// Delivers the queued drops (to the window under each, else as 'odoc'), unless a modal window or a
// drag is up; the application's event calls run it.
void DeliverFileDrops();

}  // namespace drag
