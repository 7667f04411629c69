/*
 * Copies the four location fields into and out of the held location; Set also marks it specified,
 * while Get returns them whether or not it is.
 */
#include "qvcode2/files/QvFileLocator.h"

void QvFileLocator::Set(const FSSpec& spec, u32 creator, u32 type, i16 extra) {
  mLocation.mFSSpec = spec;
  mLocation.mCreator = creator;
  mLocation.mType = type;
  mLocation.mExtra = extra;
  mLocation.mSpecified = 1;
}

void QvFileLocator::Get(FSSpec& spec, u32& creator, u32& type, i16& extra) const {
  spec = mLocation.mFSSpec;
  creator = mLocation.mCreator;
  type = mLocation.mType;
  extra = mLocation.mExtra;
}
