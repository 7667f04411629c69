#pragma once
// Folder Manager: the one folder the program asks for, the Preferences folder, which is
// <home>/.config. The home folder comes from the user database, never from the environment.

#include <string>

#include "platform/toolbox/MacFiles.h"

inline constexpr OSType kPreferencesFolderType = FourCC("pref");
inline constexpr Boolean kCreateFolder = true;
inline constexpr Boolean kDontCreateFolder = false;

// Answers the folder's volume and directory id. The Preferences folder is created when missing and
// createFolder is set (fnfErr when missing and not set). Fails with fnfErr when the home folder cannot
// be found, permErr when the folder cannot be made, nsvErr for another volume, fnfErr for any other
// folder type.
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID);

// The current user's home folder as an absolute path; fnfErr when the user database has none.
OSErr GetHomeFolderPath(std::string* path);

// For tests only: every later call takes path as the home folder; null goes back to the user
// database.
void SetHomeFolderForTesting(const char* path);
