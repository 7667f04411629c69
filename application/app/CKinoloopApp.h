#pragma once
// The one application object. Its state is class-wide: the preference file, the floating windows,
// the movie layer's state and effects list.
//
// Preferences: the file is read once at start-up (OpenPrefs) and kept in memory; every part of the
// program reads and writes it through GetPref/SetPref/GetPrefSize, and it reaches the disk when the
// application shuts down (ClosePrefs).

#include "platform/framework/LApplication.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class QvPrefFile;

class CKinoloopApp : public LDocApplication, public LBroadcaster {
 public:
  // Preference accessors. Each raises 27 while the preference file is not open. GetPref zeroes the
  // whole buffer before copying min(stored length, size) bytes, so a short or missing record never
  // leaves stale bytes behind; it answers whether the key was found.
  static bool GetPref(u32 key, void* buffer, u32 size);
  static void SetPref(u32 key, const void* data, u32 size);
  static bool GetPrefSize(u32 key, u32* size);

  // A 4-byte preference as a number within [minimum, maximum]; a value outside it (a damaged or
  // foreign file) answers fallback. Readers that hand a value on to a window or a quantiser read
  // through this.
  static i32 GetPrefLong(u32 key, i32 minimum, i32 maximum, i32 fallback);

  // Writes every default record, then the default saved palettes.
  static void DefaultPrefs();

  // Opens and reads the preference file; an empty file receives the defaults, and a record whose
  // stored value lies outside its key's range is put back to its default.
  static void OpenPrefs();
  // Writes the preference file and closes it; a failure to write is raised after the file object is
  // gone, so the caller can report it. Nothing happens when it is not open.
  static void ClosePrefs();
  static bool PrefsOpen() { return sPrefs != nullptr; }

  // Sets what new documents start with from the preferences: the background colour, the global
  // record (global table, colour resolution, looping) and the class-wide default frame record
  // (disposal, user input, delay). Values outside their range leave the built-in default.
  static void SetNewDocumentDefaults();

  // A saved window rectangle as the window may take it: an empty or inverted one is refused (false),
  // one that lies off the screen is moved onto it (kept whole when it fits, else its top-left corner
  // stays visible).
  static bool FitSavedRect(Rect& rect, const Rect& screen);

 private:
  static QvPrefFile* sPrefs;
};
