#include <X11/Xlib.h>

namespace host {

bool DisplayAvailable() {
  // Asking X directly: FLTK's own opening of the display ends the process when it fails.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace host
