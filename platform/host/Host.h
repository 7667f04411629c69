#pragma once
// The only door to the machine's display. The toolbox draws into the host's framebuffer (the
// desktop), presents it, and takes input from it. Two backends offer this one interface: a real
// window, and a headless desktop in memory with scripted input and a virtual clock for tests.
//
// Pixels that cross this interface are 4 bytes each, in memory order pad, R, G, B — the layout of
// the toolbox's 32-bit pixel maps, so the desktop can be drawn into without conversion.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// The desktop window's X class: its name "kinoloop" and class "Kinoloop" are what taskbars, window
// switchers and the desktop's launcher entry know the program by.
inline constexpr const char* kWindowClass = "kinoloop";

inline constexpr int32_t kDefaultDesktopWidth = 1280;
inline constexpr int32_t kDefaultDesktopHeight = 800;

// A rectangle of the framebuffer, right and bottom exclusive.
struct HostRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const HostRect&) const = default;
};

struct Framebuffer {
  uint8_t* base = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
};

// An image owned by value, rows packed (row bytes = width × 4).
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  // False when the size cannot be held (negative, or more bytes than the address space allows).
  bool Allocate(int32_t w, int32_t h);
  uint8_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width) * 4; }
  const uint8_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width) * 4; }
};

enum class EventKind {
  MouseDown,
  MouseUp,
  MouseMove,
  KeyDown,
  KeyUp,
  FocusIn,       // the desktop gained the keyboard focus
  FocusOut,      // ... and lost it
  CloseRequest,  // the user asked to close the desktop window
  FileDrop,      // files dropped from a file manager
  Resize,        // the desktop changed size (x, y: new width, height); Screen() answers the new framebuffer
  Wheel,         // the mouse wheel turned at (x, y) by wheelDx, wheelDy notches (positive: right, down)
};

// Modifier keys as the host sees them; the toolbox maps them (Ctrl is the command key).
enum Modifier : uint32_t {
  kModShift = 1u << 0,
  kModControl = 1u << 1,
  kModAlt = 1u << 2,
  kModCapsLock = 1u << 3,
  kModMeta = 1u << 4,
};

// Character codes of the keys that produce no text, as the toolbox's key events carry them.
enum KeyChar : uint8_t {
  kCharHome = 1,
  kCharEnter = 3,
  kCharEnd = 4,
  kCharBackspace = 8,
  kCharTab = 9,
  kCharPageUp = 11,
  kCharPageDown = 12,
  kCharReturn = 13,
  kCharEscape = 27,
  kCharLeft = 28,
  kCharRight = 29,
  kCharUp = 30,
  kCharDown = 31,
  kCharDelete = 127,
};

struct Event {
  EventKind kind = EventKind::MouseMove;
  int32_t x = 0;  // mouse position on the desktop
  int32_t y = 0;
  uint32_t modifiers = 0;
  // Keys: the character code (a special key's code above, else the first byte of the text, 0 when
  // the key produces no character), the virtual key code, and the UTF-8 text the key produced.
  uint8_t charCode = 0;
  uint8_t keyCode = 0;
  bool autoRepeat = false;
  std::string text;
  std::vector<std::string> paths;  // FileDrop: absolute paths
  int32_t wheelDx = 0;             // Wheel: notches
  int32_t wheelDy = 0;
  uint64_t time = 0;               // host clock, nanoseconds
};

// A 16 × 16 one-bit cursor: rows most significant bit leftmost; data set = black, mask set = opaque.
struct CursorImage {
  uint16_t data[16];
  uint16_t mask[16];
  int16_t hotV;
  int16_t hotH;
};

class Host {
 public:
  virtual ~Host() = default;

  virtual bool IsHeadless() const = 0;

  // The desktop's pixels. Valid until the next Resize event.
  virtual Framebuffer Screen() = 0;
  // Shows the framebuffer's current contents.
  virtual void Present() = 0;
  // Shows the framebuffer's contents inside the rectangles only; what the display shows elsewhere
  // stays as it was. The desktop sends what changed since its last pass, so an unchanged desktop
  // costs the display nothing.
  virtual void PresentRects(const std::vector<HostRect>& rects) = 0;
  // What the user sees now, read back from the display (headless: the frame last presented).
  virtual bool ReadPresented(Image& image) = 0;

  // The next input event. Waits at most waitSeconds (0: only what is pending) and answers false
  // when none came, or when InterruptWait ended the wait.
  virtual bool NextEvent(Event& event, double waitSeconds) = 0;

  // Input state as of the last event NextEvent delivered.
  int32_t MouseX() const { return mMouseX; }
  int32_t MouseY() const { return mMouseY; }
  bool ButtonDown() const { return mButtonDown; }
  uint32_t Modifiers() const { return mModifiers; }

  // A monotonic clock started with the host (headless: virtual).
  virtual uint64_t Nanoseconds() = 0;

  // null shows the standard arrow.
  virtual void SetCursor(const CursorImage* cursor) = 0;
  virtual void SetCursorVisible(bool visible) = 0;

  // The machine's bell (headless: counted).
  virtual void Beep() = 0;

  // The program's icon, at several sizes, each the bytes of a PNG file; the desktop shows the size
  // it needs. A file that cannot be read is left out.
  virtual void SetIcons(const std::vector<std::vector<uint8_t>>& pngs) = 0;

  // The machine's clipboard. Getters answer false when it holds nothing of the kind.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual bool GetClipboardText(std::string& text) = 0;
  virtual void SetClipboardImage(const Image& image) = 0;
  virtual bool GetClipboardImage(Image& image) = 0;

  // Called after the framebuffer was replaced (the desktop changed size).
  void SetScreenChangedHandler(std::function<void()> handler) { mScreenChanged = std::move(handler); }

 protected:
  void NoteDelivered(const Event& event);
  void NotifyScreenChanged() {
    if (mScreenChanged) mScreenChanged();
  }

 private:
  int32_t mMouseX = 0;
  int32_t mMouseY = 0;
  bool mButtonDown = false;
  uint32_t mModifiers = 0;
  std::function<void()> mScreenChanged;
};

// The running host; starts a headless desktop of the default size when none was started, so the
// toolbox always has a screen.
Host& CurrentHost();
bool HostStarted();
// Counts the hosts started so far, so that state kept about "the" host can tell it was replaced.
uint64_t HostGeneration();

// Replaces any running host.
class HeadlessHost;
HeadlessHost& StartHeadless(int32_t width = kDefaultDesktopWidth, int32_t height = kDefaultDesktopHeight);
// The real window; answers null (and starts nothing) when no display can be opened.
Host* StartWindowed(const char* title);
// For the program's start: with no display, prints one line saying so and exits with status 1.
Host& StartWindowedOrExit(const char* title);
void StopHost();
// Ends a host's NextEvent waiting now, or the next one to wait when none is; safe to call from a
// signal handler. The headless desktop never waits, so it has nothing to end.
void InterruptWait();

}  // namespace host
