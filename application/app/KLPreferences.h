#pragma once
// The preference store: the preference file, read once at start-up and kept in memory, that every
// part of the program reads and writes through these calls. The application opens it and writes it
// back when it shuts down (CKinoloopApp::OpenPrefs, ClosePrefs).

#include "qvcode2/base/QvTypes.h"

class QvPrefFile;

class KLPreferences {
 public:
  // Each raises 27 while no preference file is open. GetPref zeroes the whole buffer before copying
  // min(stored length, size) bytes, so a short or missing record never leaves stale bytes behind; it
  // answers whether the key was found.
  static bool GetPref(u32 key, void* buffer, u32 size);
  static void SetPref(u32 key, const void* data, u32 size);
  static bool GetPrefSize(u32 key, u32* size);

  // A 4-byte preference as a number within [minimum, maximum]; a value outside it (a damaged or
  // foreign file) answers fallback. Readers that hand a value on to a window or a quantiser read
  // through this.
  static i32 GetPrefLong(u32 key, i32 minimum, i32 maximum, i32 fallback);

  // The open file; null while none is.
  static QvPrefFile* GetFile() { return sFile; }
  // The file the calls above use from now on (not owned; null: none).
  static void SetFile(QvPrefFile* file) { sFile = file; }

 private:
  static QvPrefFile* sFile;
};
