/*
 * Passes the desktop icon images straight through to the current host.
 */
#include "platform/toolbox/DesktopIcons.h"

#include "platform/host/Host.h"

void SetDesktopIcons(const std::vector<std::vector<UInt8>>& pngs) { host::CurrentHost().SetIcons(pngs); }
