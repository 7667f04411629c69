#pragma once
// The framework's file dialogs over Navigation Services.

#include "platform/toolbox/MacNavigation.h"

namespace UNavServicesDialogs {

// The put-file dialog proposing defaultName: false when cancelled; otherwise the chosen file's
// FSSpec record (the file need not exist) and whether the user agreed to replace an existing one.
// It starts in startFolder (a folder's own FSSpec) when given, else where choosers start.
Boolean AskSaveFile(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec, Boolean& outReplacing,
                    NavDialogOptionFlags flags = kNavNoTypePopup, const FSSpec* startFolder = nullptr);

// The same in the form documents ask for a file to save as (LDocument::SaveFileChooser).
Boolean AskSaveFileForDocument(ConstStr255Param defaultName, OSType fileType, FSSpec& outFileSpec,
                               Boolean& outReplacing, const FSSpec* startFolder);

// A chooser's default location: the folder given, or none (null) to start where choosers start.
class StStartFolder {
 public:
  explicit StStartFolder(const FSSpec* folder);
  ~StStartFolder();
  StStartFolder(const StStartFolder&) = delete;
  StStartFolder& operator=(const StStartFolder&) = delete;
  const AEDesc* Get() const { return mHave ? &mDesc : nullptr; }

 private:
  AEDesc mDesc{};
  bool mHave = false;
};

}  // namespace UNavServicesDialogs
