#include "platform/host/SharedFrame.h"

#include <FL/x.H>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace host {

namespace {

bool gAttachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  gAttachFailed = true;
  return 0;
}

}  // namespace

struct SharedFrame::State {
  XImage* image = nullptr;
  XShmSegmentInfo info{};
  bool attached = false;
  GC gc = nullptr;
  Window gcWindow = 0;

  ~State() {
    if (attached) {
      XShmDetach(fl_display, &info);
      XSync(fl_display, False);
    }
    if (gc) XFreeGC(fl_display, gc);
    if (image) {
      image->data = nullptr;  // the segment is not the image's to free
      XDestroyImage(image);
    }
    if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
  }
};

SharedFrame::SharedFrame() = default;
SharedFrame::~SharedFrame() = default;

void SharedFrame::Release() { mState.reset(); }

bool SharedFrame::Put(unsigned long window, const uint8_t* frame, int32_t width, int32_t height,
                      const std::vector<HostRect>& rects) {
  if (mUnavailable || !fl_display || !fl_visual || window == 0) return false;
  if (!mState || mState->image->width != width || mState->image->height != height) {
    mState.reset();
    if (!XShmQueryExtension(fl_display)) {
      mUnavailable = true;
      return false;
    }
    auto state = std::make_unique<State>();
    const Visual* visual = fl_visual->visual;
    state->image = XShmCreateImage(fl_display, fl_visual->visual, unsigned(fl_visual->depth), ZPixmap, nullptr,
                                   &state->info, unsigned(width), unsigned(height));
    // Only the common layout is written here: 32 bits a pixel, 8 bits a colour, least significant
    // byte first (blue, green, red, unused in memory). Other servers get the pixels drawn plainly.
    if (!state->image || state->image->bits_per_pixel != 32 || state->image->byte_order != LSBFirst ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
      mUnavailable = true;
      return false;
    }
    state->info.shmid = shmget(IPC_PRIVATE, size_t(state->image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (state->info.shmid < 0) {
      mUnavailable = true;
      return false;
    }
    state->info.shmaddr = static_cast<char*>(shmat(state->info.shmid, nullptr, 0));
    state->image->data = state->info.shmaddr;
    state->info.readOnly = False;
    bool attached = false;
    if (state->info.shmaddr != reinterpret_cast<char*>(-1)) {
      // A server on another machine refuses the segment with an error, not a failed call.
      gAttachFailed = false;
      XErrorHandler previous = XSetErrorHandler(NoteAttachError);
      attached = XShmAttach(fl_display, &state->info) && (XSync(fl_display, False), !gAttachFailed);
      XSetErrorHandler(previous);
    }
    // The segment goes away once both sides have let go of it, whatever happens to the program.
    shmctl(state->info.shmid, IPC_RMID, nullptr);
    state->attached = attached;
    if (!attached) {
      mUnavailable = true;
      return false;
    }
    mState = std::move(state);
  }
  State& s = *mState;
  if (!s.gc || s.gcWindow != window) {
    if (s.gc) XFreeGC(fl_display, s.gc);
    s.gc = XCreateGC(fl_display, window, 0, nullptr);
    s.gcWindow = window;
  }
  for (const HostRect& given : rects) {
    const int32_t left = std::max(given.left, 0), top = std::max(given.top, 0);
    const int32_t right = std::min(given.right, width), bottom = std::min(given.bottom, height);
    if (left >= right || top >= bottom) continue;
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* from = frame + (size_t(y) * size_t(width) + size_t(left)) * 4;
      auto* to = reinterpret_cast<uint8_t*>(s.image->data) + size_t(y) * size_t(s.image->bytes_per_line) + size_t(left) * 4;
      for (int32_t x = left; x < right; ++x, from += 4, to += 4) {
        to[0] = from[3];
        to[1] = from[2];
        to[2] = from[1];
        to[3] = 0;
      }
    }
    XShmPutImage(fl_display, window, s.gc, s.image, left, top, left, top, unsigned(right - left),
                 unsigned(bottom - top), False);
  }
  // The server reads the segment while it draws: it must be done before the next present writes.
  XSync(fl_display, False);
  return true;
}

}  // namespace host
