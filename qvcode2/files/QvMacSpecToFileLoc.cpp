#include "qvcode2/files/QvMacSpecToFileLoc.h"

// Builds a specified location straight from an FSSpec through Set.
QvMacSpecToFileLoc::QvMacSpecToFileLoc(const FSSpec& spec, u32 creator, u32 type, i16 extra) {
  Set(spec, creator, type, extra);
}
