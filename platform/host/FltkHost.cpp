// The desktop as one real window. FLTK is used here and nowhere else.
#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
// X's headers, pulled in by FLTK's, name two of the host's event kinds as macros.
#undef FocusIn
#undef FocusOut

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

#include "platform/host/DisplayProbe.h"
#include "platform/host/Host.h"
#include "platform/host/HostInput.h"
#include "platform/host/HostPng.h"
#include "platform/host/PixelBuffer.h"
#include "platform/host/SharedFrame.h"

// FLTK's, declared in its X header, which cannot be included here (see above).
struct _XDisplay;
// Given a display, fl_open_display makes FLTK use that connection rather than open its own;
// MakeWindowedHost calls it before the FltkHost is built.
void fl_open_display(_XDisplay* display);
void fl_close_display();

namespace host {

namespace {

// Reads of the clipboard wait for the owning program at most this long.
constexpr double kClipboardTimeoutSeconds = 1.0;

class FltkHost;

// The real window: it hands drawing, events and resizes to the FltkHost that owns it.
class DesktopWindow : public Fl_Window {
 public:
  DesktopWindow(FltkHost& owner, int w, int h, const char* title) : Fl_Window(w, h, title), mOwner(owner) {}
  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  FltkHost& mOwner;
};

// Maps each FLTK modifier bit that is set onto the host's matching modifier flag.
uint32_t CurrentModifiers() {
  const int state = Fl::event_state();
  uint32_t m = 0;
  if (state & FL_SHIFT) m |= kModShift;
  if (state & FL_CTRL) m |= kModControl;
  if (state & FL_ALT) m |= kModAlt;
  if (state & FL_CAPS_LOCK) m |= kModCapsLock;
  if (state & FL_META) m |= kModMeta;
  return m;
}

// The desktop is an in-memory frame of 4-byte pixels, and presents copy it into the window,
// through mShared when that takes it and through fl_draw_image otherwise. Window events become
// host Events in mQueue; NextEvent runs FLTK's loop to fill the queue and then drains it.
// Clipboard reads ask the owner for a paste and wait for Pasted to receive it.
class FltkHost : public Host {
 public:
  explicit FltkHost(const char* title) : mStart(std::chrono::steady_clock::now()) {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    // The desktop starts at the default size, shrunk to the screen's work area and kept at least 1
    // × 1.
    const int w = std::max(1, std::min(kDefaultDesktopWidth, sw));
    const int h = std::max(1, std::min(kDefaultDesktopHeight, sh));
    // The frame exists before the window does, because the window's draw and resize reach it.
    AllocateFrame(w, h);
    mWindow = std::make_unique<DesktopWindow>(*this, w, h, title);
    mWindow->xclass(kWindowClass);
    mWindow->size_range(64, 64, sw, sh);
    // The window is its own resizable part, so each resize of it reaches Resized, which regrows
    // the frame.
    mWindow->resizable(mWindow.get());
    mWindow->callback(&FltkHost::WindowCallback, this);
    mWindow->end();
    mWindow->show();
    mInterruptFd = InterruptWaitFd();
    // When InterruptWaitFd answers a descriptor, its becoming readable wakes Fl::wait and calls
    // Interrupted.
    if (mInterruptFd >= 0) Fl::add_fd(mInterruptFd, FL_READ, &FltkHost::Interrupted, this);
    // Handles the events the show produced before the constructor returns.
    Fl::check();
  }

  ~FltkHost() override {
    if (mInterruptFd >= 0) Fl::remove_fd(mInterruptFd);
    // The window is hidden and the resulting events handled before it is destroyed; the window,
    // cursor image and shared frame all go before the connection closes below.
    mWindow->hide();
    Fl::check();
    mWindow.reset();
    mCursorImage.reset();
    mShared.Release();
    // The connection goes with the desktop, so nothing touches the display after it is gone.
    fl_close_display();
  }

  bool IsHeadless() const override { return false; }

  // The row stride is 4 bytes a pixel; the frame's extra word lies past the last row and is not
  // part of the screen.
  Framebuffer Screen() override { return {FrameBytes(), mWidth, mHeight, mWidth * 4}; }

  void Present() override {
    mPresenting = true;
    mWindow->redraw();
    Fl::flush();
  }

  void PresentRects(const std::vector<HostRect>& rects) override {
    mPresenting = true;
    // Even with nothing drawn, mPresenting is already set, so a later expose sends the frame.
    if (rects.empty() || !mWindow->shown()) return;
    if (mShared.Put(fl_xid(mWindow.get()), FrameBytes(), mWidth, mHeight, rects)) return;
    // Drawn at once, outside draw(): an expose still goes through draw() and sends everything.
    mWindow->make_current();
    for (const HostRect& given : rects) {
      // Rects are clipped to the frame: {-10, 5, 30, 40} on a 20 × 30 frame becomes {0, 5, 20,
      // 30}, and an empty result is skipped.
      const int left = std::max(given.left, 0), top = std::max(given.top, 0);
      const int right = std::min(given.right, mWidth), bottom = std::min(given.bottom, mHeight);
      if (left >= right || top >= bottom) continue;
      // The + 1 skips each pixel's first byte, so fl_draw_image reads R, G, B with a step of 4
      // bytes and a row length of mWidth × 4.
      const uint8_t* first = FrameBytes() + (size_t(top) * size_t(mWidth) + size_t(left)) * 4 + 1;
      fl_draw_image(first, left, top, right - left, bottom - top, 4, mWidth * 4);
    }
    Fl::flush();
  }

  bool ReadPresented(Image& image) override {
    // Pending drawing is flushed so the read sees the latest present.
    Fl::flush();
    mWindow->make_current();
    std::vector<uint8_t> rgb(size_t(mWidth) * size_t(mHeight) * 3);
    if (!fl_read_image(rgb.data(), 0, 0, mWidth, mHeight) || !image.Allocate(mWidth, mHeight)) return false;
    for (size_t i = 0, n = size_t(mWidth) * size_t(mHeight); i < n; ++i) {
      // fl_read_image gives 3 bytes a pixel; each is widened back to the frame's layout with a 0
      // first byte.
      image.pixels[i * 4] = 0;
      std::memcpy(&image.pixels[i * 4 + 1], &rgb[i * 3], 3);
    }
    return true;
  }

  bool NextEvent(Event& event, double waitSeconds) override {
    // Fl::wait sleeps in select() on the display's connection (and the interrupt pipe), so an
    // event that arrives ends the wait at once.
    mInterrupted = false;
    // Fl::check handles events already waiting without sleeping, so even a zero wait sees them.
    if (mQueue.empty()) Fl::check();
    if (mQueue.empty() && waitSeconds > 0) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
      // Fl::wait can return after an event that queued nothing, such as an expose, so the loop
      // waits again until the deadline.
      while (mQueue.empty() && !mInterrupted) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        Fl::wait(left);
      }
    }
    if (mQueue.empty()) return false;
    event = std::move(mQueue.front());
    mQueue.pop_front();
    NoteDelivered(event);
    return true;
  }

  uint64_t Nanoseconds() override {
    // Time since the host was made, which stamps every queued event.
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - mStart)
                        .count());
  }

  void SetCursor(const CursorImage* cursor) override {
    // The toolbox sets the cursor on every pass of the event loop: only a change reaches X.
    if (cursor == nullptr ? mCursorImage == nullptr
                          : mCursorImage != nullptr && std::memcmp(cursor, &mCursorShape, sizeof mCursorShape) == 0) {
      return;
    }
    // The copy is what the next call compares against.
    if (cursor) mCursorShape = *cursor;
    if (!cursor) {
      mCursorImage.reset();
      ApplyCursor();
      return;
    }
    // 16 × 16 RGBA: black or white where the mask is set, transparent elsewhere.
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Column 0 is the top bit: x = 3 tests 0x1000.
        const uint16_t bit = uint16_t(0x8000u >> x);
        uint8_t* p = &mCursorPixels[size_t(y * 16 + x) * 4];
        // A pixel shows where the mask or the data bit is set: black where data is set, white
        // where only the mask is.
        const bool opaque = (cursor->mask[y] & bit) || (cursor->data[y] & bit);
        const uint8_t v = (cursor->data[y] & bit) ? 0 : 255;
        p[0] = p[1] = p[2] = v;
        p[3] = opaque ? 255 : 0;
      }
    }
    // The image uses mCursorPixels without copying them, so the buffer lives as long as the host.
    mCursorImage = std::make_unique<Fl_RGB_Image>(mCursorPixels, 16, 16, 4);
    // Hot spots are clamped into the 16 × 16 image: -3 becomes 0 and 20 becomes 15.
    mHotH = std::clamp<int>(cursor->hotH, 0, 15);
    mHotV = std::clamp<int>(cursor->hotV, 0, 15);
    ApplyCursor();
  }

  void SetCursorVisible(bool visible) override {
    // Only a change reaches the window.
    if (visible == mCursorVisible) return;
    mCursorVisible = visible;
    ApplyCursor();
  }

  void Beep() override { fl_beep(FL_BEEP_DEFAULT); }

  void SetIcons(const std::vector<std::vector<uint8_t>>& pngs) override {
    // Each icon's pixels live as long as its image, until the window has taken its copies.
    std::vector<std::vector<uint8_t>> pixels(pngs.size());
    std::vector<std::unique_ptr<Fl_RGB_Image>> icons;
    std::vector<const Fl_RGB_Image*> usable;
    for (size_t i = 0; i < pngs.size(); ++i) {
      int32_t w = 0, h = 0;
      // PNGs that fail to decode are skipped; if none decode, the window is given zero icons.
      if (!DecodePngRgba(pngs[i], pixels[i], w, h)) continue;
      icons.push_back(std::make_unique<Fl_RGB_Image>(pixels[i].data(), w, h, 4));
      usable.push_back(icons.back().get());
    }
    // The window keeps copies of its own.
    mWindow->icons(usable.data(), int(usable.size()));
  }

  void SetClipboardText(const std::string& text) override {
    // The length is clamped to the int Fl::copy takes; destination 1 is the clipboard, not the
    // primary selection.
    Fl::copy(text.data(), int(std::min<size_t>(text.size(), size_t(INT32_MAX))), 1);
  }

  bool GetClipboardText(std::string& text) override {
    // Fails at once when no owner offers plain text, without waiting out the timeout.
    if (!Fl::clipboard_contains(Fl::clipboard_plain_text)) return false;
    if (!RequestPaste(Fl::clipboard_plain_text)) return false;
    // Pasted filled mPastedText during RequestPaste.
    text = mPastedText;
    return true;
  }

  void SetClipboardImage(const Image& image) override {
    if (image.width <= 0 || image.height <= 0) return;
    // Each pixel's first byte is dropped, leaving packed R, G, B.
    std::vector<uint8_t> rgb(size_t(image.width) * size_t(image.height) * 3);
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height); i < n; ++i) {
      std::memcpy(&rgb[i * 3], &image.pixels[i * 4 + 1], 3);
    }
    Fl::copy_image(rgb.data(), image.width, image.height, 1);
  }

  bool GetClipboardImage(Image& image) override {
    if (!Fl::clipboard_contains(Fl::clipboard_image)) return false;
    if (!RequestPaste(Fl::clipboard_image)) return false;
    // When the pasted image could not be copied, mPastedImage stays 0 × 0 and the answer is false.
    image = std::move(mPastedImage);
    return image.width > 0 && image.height > 0;
  }

  // --- called by the window ---

  // An expose: the whole frame again, through shared memory where the server offers it. Before
  // the desktop's first present, which sends it all, the frame holds nothing worth sending.
  void Draw() {
    if (!mPresenting) return;
    if (mShared.Put(fl_xid(mWindow.get()), FrameBytes(), mWidth, mHeight, {HostRect{0, 0, mWidth, mHeight}})) return;
    fl_draw_image(FrameBytes() + 1, 0, 0, mWidth, mHeight, 4, mWidth * 4);
  }

  int Handle(int fltkEvent) {
    switch (fltkEvent) {
      case FL_PUSH:
      case FL_RELEASE:
      case FL_MOVE:
      case FL_DRAG: {
        Event e;
        // FL_MOVE and FL_DRAG both become MouseMove; a drag is a move while the button is down.
        e.kind = fltkEvent == FL_PUSH      ? EventKind::MouseDown
                 : fltkEvent == FL_RELEASE ? EventKind::MouseUp
                                           : EventKind::MouseMove;
        e.x = Fl::event_x();
        e.y = Fl::event_y();
        e.modifiers = CurrentModifiers();
        Queue(std::move(e));
        return 1;
      }
      case FL_MOUSEWHEEL: {
        Event e;
        e.kind = EventKind::Wheel;
        e.x = Fl::event_x();
        e.y = Fl::event_y();
        e.modifiers = CurrentModifiers();
        e.wheelDx = Fl::event_dx();
        e.wheelDy = Fl::event_dy();
        Queue(std::move(e));
        return 1;
      }
      // FLTK sends FL_MOVE only to a widget that claimed FL_ENTER.
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_FOCUS:
      // Claiming FL_FOCUS lets the window take the focus, so keys arrive as FL_KEYDOWN and
      // FL_KEYUP.
      case FL_UNFOCUS: {
        Event e;
        e.kind = fltkEvent == FL_FOCUS ? EventKind::FocusIn : EventKind::FocusOut;
        Queue(std::move(e));
        return 1;
      }
      // Keys come as shortcuts when no widget holds the focus (no window manager gave it).
      case FL_SHORTCUT:
      case FL_KEYDOWN:
      case FL_KEYUP: {
        Event e;
        e.kind = fltkEvent == FL_KEYUP ? EventKind::KeyUp : EventKind::KeyDown;
        e.x = Fl::event_x();
        e.y = Fl::event_y();
        e.modifiers = CurrentModifiers();
        TranslateKey(e);
        if (fltkEvent != FL_KEYUP) {
          // A second KeyDown of the same key with no KeyUp between them is marked as a repeat; any
          // KeyUp clears the memory.
          e.autoRepeat = mLastKeyDown == Fl::event_key();
          mLastKeyDown = Fl::event_key();
        } else {
          mLastKeyDown = 0;
        }
        Queue(std::move(e));
        return 1;
      }
      // Claiming the drag events accepts the drop; FL_DND_RELEASE marks the FL_PASTE that follows,
      // which carries the dropped text, as a file drop.
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_LEAVE:
        return 1;
      case FL_DND_RELEASE:
        mDropPending = true;
        return 1;
      case FL_PASTE:
        return Pasted();
      default:
        // Unclaimed events go on to Fl_Window::handle.
        return 0;
    }
  }

  void Resized(int w, int h) {
    // A resize to the same size makes no event.
    if (w == mWidth && h == mHeight) return;
    AllocateFrame(w, h);
    Event e;
    e.kind = EventKind::Resize;
    // The new size travels in x and y.
    e.x = mWidth;
    e.y = mHeight;
    Queue(std::move(e));
    NotifyScreenChanged();
  }

 private:
  static void WindowCallback(Fl_Widget*, void* data) {
    // FLTK calls this for the close box and for Escape; Escape is a key like any other here.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    Event e;
    e.kind = EventKind::CloseRequest;
    static_cast<FltkHost*>(data)->Queue(std::move(e));
  }

  static void Interrupted(int, void* data) {
    // The flag ends NextEvent's wait loop.
    ClearInterrupts();
    static_cast<FltkHost*>(data)->mInterrupted = true;
  }

  void Queue(Event e) {
    // Events are stamped when queued, not when NextEvent delivers them.
    e.time = Nanoseconds();
    mQueue.push_back(std::move(e));
  }

  void AllocateFrame(int w, int h) {
    // One word a pixel, written once: white (0x00 then 0xFF for R, G, B), the extra word letting the
    // window read the last pixel as 4 bytes starting at its R byte. Left unwritten first, since
    // the fill writes it all.
    const size_t pixels = size_t(w) * size_t(h);
    // For 800 × 600: 480,001 words, or 1,920,004 bytes.
    PixelBuffer next((pixels + 1) * 4);
    // Throwing here leaves the old frame and size untouched.
    if (!next.Data()) throw std::bad_alloc();
    uint32_t white;
    constexpr uint8_t kWhite[4] = {0x00, 0xFF, 0xFF, 0xFF};
    std::memcpy(&white, kWhite, sizeof white);
    std::fill_n(reinterpret_cast<uint32_t*>(next.Data()), pixels + 1, white);
    uint8_t* bytes = next.Data();
    // The overlap of the old frame keeps its pixels; on the first call mWidth and mHeight are 0,
    // so nothing is copied.
    const int cw = std::min(w, mWidth), ch = std::min(h, mHeight);
    for (int y = 0; y < ch; ++y) {
      std::memcpy(bytes + size_t(y) * size_t(w) * 4, FrameBytes() + size_t(y) * size_t(mWidth) * 4, size_t(cw) * 4);
    }
    mFrame = std::move(next);
    mWidth = w;
    mHeight = h;
  }

  uint8_t* FrameBytes() const { return mFrame.Data(); }

  void ApplyCursor() {
    // Hiding wins over any cursor image.
    if (!mCursorVisible) {
      mWindow->cursor(FL_CURSOR_NONE);
    } else if (mCursorImage) {
      mWindow->cursor(mCursorImage.get(), mHotH, mHotV);
    } else {
      mWindow->cursor(FL_CURSOR_DEFAULT);
    }
  }

  void TranslateKey(Event& e) {
    const int key = Fl::event_key();
    const SpecialKey special = SpecialKeyFor(key);
    // Special keys set both codes and carry no text.
    if (special.charCode || special.keyCode) {
      e.charCode = special.charCode;
      e.keyCode = special.keyCode;
      return;
    }
    const bool commandLike = (e.modifiers & (kModControl | kModAlt | kModMeta)) != 0;
    // Space is excluded by key > 32. Example: Ctrl+Shift with 'a' gives 'A', char code 65 and text
    // "A".
    if (commandLike && key > 32 && key < 127) {
      // With Ctrl or Alt held the text is a control character; what matters is the key.
      char c = char(key);
      if ((e.modifiers & kModShift) && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      e.charCode = uint8_t(c);
      e.text = std::string(1, c);
    } else {
      // Otherwise the text is FLTK's, and its first byte is the char code only when it is ASCII.
      e.text.assign(Fl::event_text(), size_t(std::max(Fl::event_length(), 0)));
      e.charCode = (!e.text.empty() && uint8_t(e.text[0]) < 0x80) ? uint8_t(e.text[0]) : 0;
      // Space keeps its char code whatever text the modifiers produced.
      if (key == ' ') e.charCode = ' ';
    }
    // The key code comes from the key when it is ASCII, otherwise from the char code.
    e.keyCode = VirtualKeyForChar(key > 0 && key < 127 ? char(key) : char(e.charCode));
  }

  struct SpecialKey {
    uint8_t charCode;
    uint8_t keyCode;
  };

  // Any key not listed answers {0, 0}, which sends TranslateKey down the text path.
  static SpecialKey SpecialKeyFor(int key) {
    switch (key) {
      case FL_Enter: return {kCharReturn, 36};
      case FL_KP_Enter: return {kCharEnter, 76};
      case FL_Escape: return {kCharEscape, 53};
      case FL_BackSpace: return {kCharBackspace, 51};
      case FL_Tab: return {kCharTab, 48};
      case FL_Delete: return {kCharDelete, 117};
      case FL_Left: return {kCharLeft, 123};
      case FL_Right: return {kCharRight, 124};
      case FL_Down: return {kCharDown, 125};
      case FL_Up: return {kCharUp, 126};
      case FL_Home: return {kCharHome, 115};
      case FL_End: return {kCharEnd, 119};
      case FL_Page_Up: return {kCharPageUp, 116};
      case FL_Page_Down: return {kCharPageDown, 121};
      // Modifier keys alone: no character, so that a change of modifiers reaches the toolbox.
      case FL_Control_L:
      // FLTK's Control keys report the toolbox Command key, Alt the Option key and Meta the
      // Control key.
      case FL_Control_R: return {0, kKeyCodeCommand};
      case FL_Shift_L:
      case FL_Shift_R: return {0, kKeyCodeShift};
      case FL_Caps_Lock: return {0, kKeyCodeCapsLock};
      case FL_Alt_L:
      case FL_Alt_R: return {0, kKeyCodeOption};
      case FL_Meta_L:
      case FL_Meta_R: return {0, kKeyCodeControl};
      default: return {0, 0};
    }
  }

  // Asks the owner for `type` and runs FLTK's loop until Pasted marks the answer as arrived or
  // kClipboardTimeoutSeconds have passed.
  bool RequestPaste(const char* type) {
    mPasteType = type;
    mPasteArrived = false;
    mPastedText.clear();
    mPastedImage = Image();
    // Source 1 is the clipboard, not the primary selection.
    Fl::paste(*mWindow, 1, type);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kClipboardTimeoutSeconds);
    while (!mPasteArrived) {
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      Fl::wait(left);
    }
    // Cleared after the wait, so a paste that arrives late is refused by Pasted.
    mPasteType = nullptr;
    return mPasteArrived;
  }

  int Pasted() {
    // A drop's paste comes without RequestPaste, so it is checked first.
    if (mDropPending) {
      mDropPending = false;
      Event e;
      e.kind = EventKind::FileDrop;
      e.x = Fl::event_x();
      e.y = Fl::event_y();
      e.modifiers = CurrentModifiers();
      e.paths = PathsFromDropText(std::string(Fl::event_text() ? Fl::event_text() : "", size_t(std::max(Fl::event_length(), 0))));
      // A drop with no paths is still claimed, but queues nothing.
      if (!e.paths.empty()) Queue(std::move(e));
      return 1;
    }
    // A paste that nobody is waiting for is left unclaimed.
    if (!mPasteType) return 0;
    if (std::strcmp(Fl::event_clipboard_type(), Fl::clipboard_image) == 0) {
      // We accept the image, so it is ours to delete.
      std::unique_ptr<Fl_RGB_Image> pasted(static_cast<Fl_RGB_Image*>(Fl::event_clipboard()));
      if (pasted) CopyPastedImage(*pasted);
    } else {
      mPastedText.assign(Fl::event_text() ? Fl::event_text() : "", size_t(std::max(Fl::event_length(), 0)));
    }
    mPasteArrived = true;
    return 1;
  }

  void CopyPastedImage(const Fl_RGB_Image& pasted) {
    const int w = pasted.w(), h = pasted.h(), d = pasted.d();
    // No data, a depth outside 1 to 4 or a failed allocation leaves mPastedImage empty.
    if (pasted.count() < 1 || !pasted.data() || d < 1 || d > 4 || !mPastedImage.Allocate(w, h)) return;
    const auto* src = reinterpret_cast<const uint8_t*>(pasted.data()[0]);
    // A line length of 0 means packed rows of w × d bytes.
    const size_t line = pasted.ld() ? size_t(pasted.ld()) : size_t(w) * size_t(d);
    for (int y = 0; y < h; ++y) {
      const uint8_t* s = src + size_t(y) * line;
      uint8_t* o = mPastedImage.Row(y);
      for (int x = 0; x < w; ++x, s += d, o += 4) {
        uint8_t r, g, b, a = 255;
        // Depth 1 is grey, 2 grey and alpha, 3 RGB and 4 RGBA.
        if (d <= 2) {
          r = g = b = s[0];
          if (d == 2) a = s[1];
        } else {
          r = s[0], g = s[1], b = s[2];
          if (d == 4) a = s[3];
        }
        // Transparent parts become white, the colour of an empty canvas.
        o[0] = 0;
        // Blends over white with rounding: r 0 at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
        o[1] = uint8_t((r * a + 255 * (255 - a) + 127) / 255);
        o[2] = uint8_t((g * a + 255 * (255 - a) + 127) / 255);
        o[3] = uint8_t((b * a + 255 * (255 - a) + 127) / 255);
      }
    }
  }

  std::chrono::steady_clock::time_point mStart;
  PixelBuffer mFrame;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  std::unique_ptr<DesktopWindow> mWindow;
  SharedFrame mShared;
  bool mPresenting = false;  // the desktop has presented
  std::deque<Event> mQueue;
  // -1 when there is no interrupt descriptor.
  int mInterruptFd = -1;
  bool mInterrupted = false;
  // The FLTK key last pressed, or 0 after any key up.
  int mLastKeyDown = 0;
  bool mDropPending = false;
  // Set only while RequestPaste waits.
  const char* mPasteType = nullptr;
  bool mPasteArrived = false;
  std::string mPastedText;
  Image mPastedImage;
  uint8_t mCursorPixels[16 * 16 * 4] = {};
  std::unique_ptr<Fl_RGB_Image> mCursorImage;
  // The last shape set, compared byte for byte.
  CursorImage mCursorShape{};
  int mHotH = 0;
  int mHotV = 0;
  bool mCursorVisible = true;
};

void DesktopWindow::draw() { mOwner.Draw(); }

int DesktopWindow::handle(int event) {
  const int used = mOwner.Handle(event);
  return used ? used : Fl_Window::handle(event);
}

void DesktopWindow::resize(int x, int y, int w, int h) {
  // Fl_Window resizes first so the window has its new size before the frame follows it.
  Fl_Window::resize(x, y, w, h);
  mOwner.Resized(w, h);
}

}  // namespace

std::unique_ptr<Host> MakeWindowedHost(const char* title) {
  // With no display, the answer is null and FLTK is never given a connection.
  _XDisplay* display = OpenDisplay();
  if (!display) return nullptr;
  fl_open_display(display);
  return std::make_unique<FltkHost>(title);
}

}  // namespace host
