#pragma once
// Internet Config, as far as the program uses it: opening a web or mail address with the desktop's
// own URL opener (xdg-open). The address is handed to the opener as one argument of its own, never
// through a shell, so nothing in it can change what runs.

#include <string>
#include <vector>

#include "platform/toolbox/MacErrors.h"

struct ICInstanceRecord;
using ICInstance = ICInstanceRecord*;

// Starting and stopping always succeed (paramErr for a null output or instance).
OSStatus ICStart(ICInstance* instance, OSType signature);
OSStatus ICStop(ICInstance instance);

// Opens the address data[*selStart, *selEnd). paramErr for a null instance, data or selection
// pointer, a selection outside the data, an address that is not http:, https: or mailto: or that
// holds control characters; fnfErr when the desktop has no URL opener; the Linux error mapped when
// the opener cannot be started. The opener runs on its own; the call does not wait for it. The
// hint is not used.
OSStatus ICLaunchURL(ICInstance instance, ConstStr255Param hint, const void* data, SInt32 length, SInt32* selStart,
                     SInt32* selEnd);

// Whether there is a URL opener to hand addresses to.
Boolean ICURLOpenerPresent();

// For tests. A path replaces the opener ("" means none); null goes back to the desktop's own.
// Without one, a headless desktop launches nothing and keeps the addresses instead.
void ICSetURLOpenerForTesting(const char* path);
// Waits until every opener started so far has ended.
void ICWaitForOpenersForTesting();
// The addresses a headless desktop was asked to open, oldest first.
const std::vector<std::string>& ICLaunchedURLsForTesting();
