#pragma once
// The framework's file dialogs over Navigation Services.

#include "platform/toolbox/MacNavigation.h"

namespace UNavServicesDialogs {

// The put-file dialog proposing defaultName: false when cancelled; otherwise the chosen file's
// FSSpec record (the file need not exist) and whether the user agreed to replace an existing one.
Boolean AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec, Boolean& outReplacing,
                    NavDialogOptionFlags flags = kNavNoTypePopup);

// The same in the form documents ask for a file to save as (LDocument::SaveFileChooser).
Boolean AskSaveFileForDocument(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec,
                               Boolean& outReplacing);

}  // namespace UNavServicesDialogs
