#pragma once
// Locations of files in a test folder, for the tests of file objects and of what reads through them.

#include <gtest/gtest.h>

#include <string>

#include "platform/toolbox/FileTestFolder.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"

// The location of name in the folder dirID, whether the file exists yet or not.
inline QvFileLocation LocationInFolder(SInt32 dirID, const std::string& name, OSType creator, OSType type) {
  FSSpec spec{};
  PName pname(name);
  const OSErr err = FSMakeFSSpec(kRootVolume, dirID, pname, &spec);
  EXPECT_TRUE(err == noErr || err == fnfErr) << err;
  return QvMacSpecToFileLoc(spec, creator, type, -1).GetLocation();
}
