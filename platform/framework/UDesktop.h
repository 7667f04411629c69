#pragma once
// The application's windows as a desktop: the toolbox keeps modal windows above floating windows
// above regular ones; this adds what the framework needs on top of that.
//
// Modal work (a modal dialog, an alert, a chooser, a long operation) is bracketed by Deactivate and
// Activate. The calls nest: the windows deactivate on the first Deactivate and reactivate on the
// matching Activate; an Activate with nothing deactivated is ignored. While deactivated only modal
// windows activate.
//
// With the application in the background the floating windows are hidden (Suspend) and shown
// again on Resume, unless something hid or closed them in between.

#include "platform/framework/FrameworkTypes.h"
#include "platform/toolbox/MacWindows.h"

class LWindow;

class UDesktop {
 public:
  static void Deactivate();
  static void Activate();
  // Deactivate calls not yet matched by Activate.
  static SInt32 GetDeactivateCount();
  static Boolean IsDeactivated() { return GetDeactivateCount() > 0; }

  static void Suspend();
  static void Resume();

  // Brings the window to the front of its layer and activates it.
  static void SelectDeskWindow(LWindow* window);
  static void ShowDeskWindow(LWindow* window);
  static void HideDeskWindow(LWindow* window);
  // The front visible regular (document) window, the front visible floating window; null when none.
  static LWindow* FetchTopRegular();
  static LWindow* FetchTopFloater();
  // Whether the front visible window is a modal one.
  static Boolean FrontWindowIsModal();

  // Test support and start-up: forgets the count and the windows hidden at suspend.
  static void Reset();
};
