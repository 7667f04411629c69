#include "platform/host/SharedFrame.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/host/ServerPixels.h"

namespace host {

namespace {

bool gAttachFailed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  gAttachFailed = true;
  return 0;
}

// The segment holds a band of whole rows of about this many bytes, not the whole frame: a present
// goes through it a band at a time, so the memory the server shares is written to again and again
// rather than first touched, page by page, on each part of the desktop the first time it shows.
constexpr size_t kBandBytes = size_t(256) << 10;

}  // namespace

struct SharedFrame::State {
  XImage* image = nullptr;
  XShmSegmentInfo info{};
  bool attached = false;
  GC gc = nullptr;
  Window gcWindow = 0;
  // The last present's pieces were sent and the server has not yet said it is done with them.
  bool awaiting = false;
  unsigned long awaitedRequest = 0;  // the serial number of that last piece's request
  int completionType = -1;

  // The server's word that it has drawn a present's last piece, and so all of it; taken out of the
  // events before the window's toolkit sees them.
  static int NoteCompletion(void* event, void* data) {
    auto* state = static_cast<State*>(data);
    const auto* e = static_cast<const XEvent*>(event);
    if (e->type != state->completionType) return 0;
    // Word for an earlier present (read while the next one waited by asking) says nothing of this one.
    const auto* done = reinterpret_cast<const XShmCompletionEvent*>(e);
    if (done->shmseg == state->info.shmseg && done->serial >= state->awaitedRequest) state->awaiting = false;
    return 1;
  }

  ~State() {
    Fl::remove_system_handler(NoteCompletion);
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
  if (mUnavailable || !fl_display || !fl_visual || window == 0 || width <= 0 || height <= 0) return false;
  const int32_t bandRows = int32_t(std::clamp<size_t>(kBandBytes / (size_t(width) * 4), 1, size_t(height)));
  if (!mState || mState->image->width != width || mState->image->height != bandRows) {
    mState.reset();
    if (!XShmQueryExtension(fl_display)) {
      mUnavailable = true;
      return false;
    }
    auto state = std::make_unique<State>();
    const Visual* visual = fl_visual->visual;
    state->image = XShmCreateImage(fl_display, fl_visual->visual, unsigned(fl_visual->depth), ZPixmap, nullptr,
                                   &state->info, unsigned(width), unsigned(bandRows));
    // Only the common layout is written here: 32 bits a pixel, 8 bits a colour, least significant
    // byte first (blue, green, red, unused in memory). Other servers get the pixels drawn plainly.
    if (!state->image || state->image->bits_per_pixel != 32 || state->image->byte_order != LSBFirst ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
      mUnavailable = true;
      return false;
    }
    state->info.shmid = shmget(IPC_PRIVATE, size_t(state->image->bytes_per_line) * size_t(bandRows), IPC_CREAT | 0600);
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
    state->completionType = XShmGetEventBase(fl_display) + ShmCompletion;
    Fl::add_system_handler(&State::NoteCompletion, state.get());
    mState = std::move(state);
  }
  State& s = *mState;
  // Usually the server said it was done long before the next present; otherwise it is asked.
  if (s.awaiting) {
    XSync(fl_display, False);
    s.awaiting = false;
  }
  if (!s.gc || s.gcWindow != window) {
    if (s.gc) XFreeGC(fl_display, s.gc);
    s.gc = XCreateGC(fl_display, window, 0, nullptr);
    s.gcWindow = window;
  }
  // Pieces of the rectangles go into the band one under the other; once it is full, the server
  // must be done reading it before it is written again.
  int32_t used = 0;
  // The last piece is put asking for word when it is done (the server draws in order).
  struct Piece {
    int32_t left = 0, row = 0, top = 0, width = 0, rows = 0;
  };
  std::optional<Piece> last;
  const auto put = [&s](const Piece& p, bool tell) {
    XShmPutImage(fl_display, s.gcWindow, s.gc, s.image, p.left, p.row, p.left, p.top, unsigned(p.width),
                 unsigned(p.rows), tell ? True : False);
  };
  for (const HostRect& given : rects) {
    const int32_t left = std::max(given.left, 0), top = std::max(given.top, 0);
    const int32_t right = std::min(given.right, width), bottom = std::min(given.bottom, height);
    if (left >= right || top >= bottom) continue;
    for (int32_t first = top; first < bottom;) {
      if (used == bandRows) {
        put(*last, false);
        last.reset();
        XSync(fl_display, False);
        used = 0;
      }
      const int32_t rows = std::min(bottom - first, bandRows - used);
      for (int32_t y = 0; y < rows; ++y) {
        ToServerPixels(frame + (size_t(first + y) * size_t(width) + size_t(left)) * 4,
                       reinterpret_cast<uint8_t*>(s.image->data) + size_t(used + y) * size_t(s.image->bytes_per_line) +
                           size_t(left) * 4,
                       right - left);
      }
      if (last) put(*last, false);
      last = Piece{left, used, first, right - left, rows};
      used += rows;
      first += rows;
    }
  }
  // The server reads the segment while it draws: it must be done before the next present writes,
  // which waits for its word only if it has not come by then.
  if (last) {
    s.awaitedRequest = NextRequest(fl_display);
    put(*last, true);
    s.awaiting = true;
  }
  XFlush(fl_display);
  return true;
}

}  // namespace host
