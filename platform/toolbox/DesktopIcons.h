#pragma once
// The program's icon on the desktop window (taskbars and window switchers show it).

#include <vector>

#include "platform/toolbox/MacTypes.h"

// At several sizes, each the bytes of a PNG file; the desktop shows the size it needs.
void SetDesktopIcons(const std::vector<std::vector<UInt8>>& pngs);
