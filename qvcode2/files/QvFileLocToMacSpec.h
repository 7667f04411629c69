#pragma once
// The FSSpec of a location, for the readers that open files through the toolbox
// (movies, JPEG, Photoshop) and the file filters.

#include "qvcode2/files/QvFileLocator.h"

class QvFileLocToMacSpec : public QvFileLocator {
 public:
  explicit QvFileLocToMacSpec(const QvFileLocation& location) : QvFileLocator(location) {}
};
