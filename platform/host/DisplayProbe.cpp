#include <X11/Xlib.h>

namespace host {

// The program's one connection to X, which FLTK is then given: with a connection opened only to
// look and closed again, a server that resets when its last client leaves (Xvfb as tests and CI
// run it) could be resetting just as FLTK's own open came. Asking X directly also keeps a missing
// display from ending the process, as FLTK's open would. Null when there is no display.
_XDisplay* OpenDisplay() { return XOpenDisplay(nullptr); }

}  // namespace host
