#pragma once
// The import and palette choosers: Navigation Services' choose-file dialog with the program's name,
// its event procedure (the windows behind keep drawing) and a filter, and the chosen files read out
// of its answer.

#include <vector>

#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/files/QvFileLocation.h"

// The chosen files in the order chosen; one at most unless several are allowed. Empty when there is
// no chooser and when the user cancelled, both silently, and when the chooser or reading its answer
// failed, which is reported here once: the caller has nothing to go on and ends its command.
std::vector<FSSpec> KLChooseFiles(const char* message, bool several, NavObjectFilterProcPtr filter);

// One file as a location (creator and type unknown); false as above.
bool KLChooseFile(const char* message, NavObjectFilterProcPtr filter, QvFileLocation& location);
