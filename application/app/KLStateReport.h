#pragma once
// What an automated run of the program waits on, for whoever drives it from outside with real
// input (the end-to-end tests run the program as it is built, on a virtual display). Where the
// environment names a file in KINOLOOP_STATE_FILE, the program writes one line of its state there
// whenever that line changes (whole, through a rename), at every pass of the desktop's present,
// which every event loop makes, a menu's and an alert's included:
//   docs=<open documents> modified=<changed ones> menus=<menus opened so far>
//   screen=<width>x<height> windows=<visible windows> out=<windows out of reach>
//   [frames=<n> selected=<n> playing=<0|1> delay=<first frame's>]  (the first document with frames)
//   [rows=<n> listx=<h> listy=<v> listscrolled=<v>]  (the frames list: its rows, middle, scroll)
//   [height=<n> canvasx=<h> canvasy=<v> canvasscrolled=<v>]  (the first document's canvas)
//   [ptop=<v> pleft=<h> pbottom=<v> zoom=<0|1> trix=<h> triy=<v> covered=<n> unreached=<n>]
//     (the palette window's frame, grown or not, its grow triangle's middle, the windows in front
//     over it, and the visible windows whose title bar takes no click)
//   front=<the front non-floating window's title>
// Without the variable nothing is written and nothing is hooked.

#include <memory>

class StStateReport {
 public:
  StStateReport();
  ~StStateReport();
  StStateReport(const StStateReport&) = delete;
  StStateReport& operator=(const StStateReport&) = delete;

 private:
  class Writer;
  std::unique_ptr<Writer> mWriter;
};
