#pragma once
// Something that knows where its file is: the base of the file object, the document and the
// application.

#include "qvcode2/files/QvFileLocation.h"

class QvFileLocator {
 public:
  QvFileLocator() = default;
  explicit QvFileLocator(const QvFileLocation& location) : mLocation(location) {}

  // Stores all four and marks the location specified.
  void Set(const FSSpec& spec, u32 creator, u32 type, i16 extra);
  void SetLocation(const QvFileLocation& location) { mLocation = location; }
  const QvFileLocation& GetLocation() const { return mLocation; }
  bool IsSpecified() const { return mLocation.mSpecified != 0; }
  void GetFSSpec(FSSpec& out) const { out = mLocation.mFSSpec; }
  void Get(FSSpec& spec, u32& creator, u32& type, i16& extra) const;

 protected:
  QvFileLocation mLocation;
};
