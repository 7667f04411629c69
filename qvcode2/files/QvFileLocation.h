#pragma once
// Where a file is: an FSSpec with the creator and type to give the file when it is
// created. A value type; copying copies every field.

#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvTypes.h"

class QvFileLocation {
 public:
  QvFileLocation();
  QvFileLocation(const QvFileLocation& other) = default;
  QvFileLocation& operator=(const QvFileLocation& other) = default;
  ~QvFileLocation() = default;

  // The file name, NUL-terminated; out holds at least 64 bytes.
  void GetFileName(char* out) const;
  // Keeps at most the first 31 bytes of name; null is an empty name.
  void ChangeFileName(const char* name);
  void ChangeCreator(u32 creator) { mCreator = creator; }

  // Catalogue queries; failures other than "not found" raise the general mapping of the OS error.
  bool Exists() const;
  bool IsDirectory() const;
  // The folder holding this location, as a location in its own parent.
  QvFileLocation ParentDirectory() const;
  // A file named name (cut to 31 bytes) inside this location, which must be a folder (else 21).
  QvFileLocation FileInside(const char* name) const;

 private:
  friend class QvFileLocator;

  u8 mSpecified;
  FSSpec mFSSpec;
  u32 mCreator;
  u32 mType;
  i16 mExtra;
};
