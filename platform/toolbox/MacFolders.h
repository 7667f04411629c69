#pragma once
// Folder Manager: the one folder the program asks for, the Preferences folder, which is the
// program's own settings folder: $XDG_CONFIG_HOME/kinoloop, or <home>/.config/kinoloop. The home
// folder is $HOME, or the user database's when $HOME holds no absolute path.

#include <string>

#include "platform/toolbox/MacFiles.h"

inline constexpr OSType kPreferencesFolderType = FourCC("pref");
inline constexpr Boolean kCreateFolder = true;
inline constexpr Boolean kDontCreateFolder = false;

// Answers the folder's volume and directory id. The Preferences folder is created when missing and
// createFolder is set (fnfErr when missing and not set), with every missing folder on its way, each
// readable by the user only; a home folder is never created. Fails with fnfErr when the home folder
// cannot be found or something other than a folder is in the way, permErr when a folder cannot be
// made, nsvErr for another volume, fnfErr for any other folder type.
OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID);

// The current user's home folder as an absolute path: $HOME when it holds one, else the user
// database's entry; fnfErr when neither has one.
OSErr GetHomeFolderPath(std::string* path);

// The Preferences folder's absolute path, whether or not it exists: $XDG_CONFIG_HOME/kinoloop when
// that variable holds an absolute path, else <home>/.config/kinoloop. fnfErr without a home folder.
OSErr GetPreferencesFolderPath(std::string* path);

// For tests only: every later call takes path as the home folder and reads neither $HOME nor
// $XDG_CONFIG_HOME, so nothing a test does reaches the user's folders; null goes back to the
// environment and the user database.
void SetHomeFolderForTesting(const char* path);
