#pragma once
// A location made from an FSSpec: how every chosen, dropped or exported file becomes
// a location.

#include "qvcode2/files/QvFileLocator.h"

class QvMacSpecToFileLoc : public QvFileLocator {
 public:
  QvMacSpecToFileLoc(const FSSpec& spec, u32 creator, u32 type, i16 extra);
};
