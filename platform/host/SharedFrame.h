#pragma once
// The desktop's pixels handed to the X server through shared memory (the MIT-SHM extension), where
// the server offers it: a present then costs a copy into memory the server reads directly, not a
// trip of every pixel through the connection. The shared segment holds a band of rows, which a
// large present fills more than once. Where the server does not offer it (a display on another
// machine), Put answers false once and for all and the window draws the pixels itself.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Host.h"

namespace host {

class SharedFrame {
 public:
  SharedFrame();
  ~SharedFrame();
  SharedFrame(const SharedFrame&) = delete;
  SharedFrame& operator=(const SharedFrame&) = delete;

  // Puts the rectangles of the frame (rows of width × 4 bytes, pad, R, G, B) into the X window.
  // The server reads them after the call; the next call first makes sure it has done so (mostly
  // from the word it sent meanwhile, else by asking). False, with nothing put, when shared memory
  // cannot be used.
  bool Put(unsigned long window, const uint8_t* frame, int32_t width, int32_t height,
           const std::vector<HostRect>& rects);
  // Lets go of the shared memory; call while the display is still open.
  void Release();

 private:
  struct State;
  std::unique_ptr<State> mState;
  bool mUnavailable = false;
};

}  // namespace host
