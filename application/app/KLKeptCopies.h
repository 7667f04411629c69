#pragma once
// Copies of a file's earlier contents that an interrupted save left beside it (RecoverKeptCopies):
// the user is told where each one is, once, when a document in that folder is opened or saved.

#include "platform/toolbox/MacFiles.h"

// One alert for each copy found in the folder of `file`, naming it.
void KLReportKeptCopies(const FSSpec& file);
