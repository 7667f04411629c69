#pragma once
// The per-file format record, held by animations, image files and readers.

#include "qvcode2/image/QvImgFmtFrameInfo.h"

class QvImgFmtGlobalInfo {
 public:
  QvImgFmtGlobalInfo() = default;
  QvImgFmtGlobalInfo(const QvImgFmtGlobalInfo&) = default;
  QvImgFmtGlobalInfo& operator=(const QvImgFmtGlobalInfo&) = default;

  // Writes the NUL-terminated name into a buffer of at least kQvFormatNameSize bytes.
  virtual void GetFormatName(char* name) const = 0;
  virtual ~QvImgFmtGlobalInfo() = default;
  // A new record of the same class with every field copied; the caller owns it.
  virtual QvImgFmtGlobalInfo* Duplicate() const = 0;
};
