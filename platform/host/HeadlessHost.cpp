/*
 * A host with no display: the screen is an image in memory, and presents copy it into a second
 * image that ReadPresented answers. Time is a virtual clock that moves only when NextEvent waits
 * with nothing queued or AdvanceTicks is called. Input enters through the Post… methods and
 * reaches NextEvent's queue, and the clipboard holds one local text or image.
 */
#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <cstring>

#include "platform/host/HostInput.h"

namespace host {

namespace {

constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;

// Pixels are 4 bytes, a 0 byte and then R, G, B, so 0xFF in all three is white.
void FillWhite(Image& image) {
  for (size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = 0;
    image.pixels[i + 1] = image.pixels[i + 2] = image.pixels[i + 3] = 0xFF;
  }
}

}  // namespace

HeadlessHost::HeadlessHost(int32_t width, int32_t height) {
  // Sizes below 1 become 1, and a failed allocation falls back to 1 × 1.
  if (!mScreen.Allocate(std::max(width, 1), std::max(height, 1))) mScreen.Allocate(1, 1);
  FillWhite(mScreen);
}

void HeadlessHost::Present() {
  ++mPresentCount;
  // A full present copies the whole screen and counts every one of its pixels.
  mPresented = mScreen;
  mLastRects = {HostRect{0, 0, mScreen.width, mScreen.height}};
  mPresentedPixels += uint64_t(mScreen.width) * uint64_t(mScreen.height);
}

void HeadlessHost::PresentRects(const std::vector<HostRect>& rects) {
  ++mPresentCount;
  mLastRects.clear();
  // Until something was presented, or after the screen changed size, the display holds nothing
  // of the framebuffer to keep.
  if (mPresented.width != mScreen.width || mPresented.height != mScreen.height) {
    mPresented.Allocate(mScreen.width, mScreen.height);
    FillWhite(mPresented);
  }
  for (const HostRect& given : rects) {
    // Each rect is clipped to the screen: {-5, 0, 20, 10} on a 16-wide screen becomes {0, 0, 16,
    // 10}, and an empty result is skipped.
    const HostRect r{std::max(given.left, 0), std::max(given.top, 0), std::min(given.right, mScreen.width),
                     std::min(given.bottom, mScreen.height)};
    if (r.left >= r.right || r.top >= r.bottom) continue;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      std::memcpy(mPresented.Row(y) + size_t(r.left) * 4, mScreen.Row(y) + size_t(r.left) * 4,
                  size_t(r.right - r.left) * 4);
    }
    // Only rects that survive clipping are recorded, so mLastRects can end up empty.
    mLastRects.push_back(r);
    mPresentedPixels += uint64_t(r.right - r.left) * uint64_t(r.bottom - r.top);
  }
}

bool HeadlessHost::ReadPresented(Image& image) {
  if (mPresentCount == 0) return false;
  image = mPresented;
  return true;
}

Framebuffer HeadlessHost::Screen() { return {mScreen.pixels.data(), mScreen.width, mScreen.height, mScreen.width * 4}; }

bool HeadlessHost::NextEvent(Event& event, double waitSeconds) {
  if (mQueue.empty()) {
    // The wait advances the virtual clock instead of sleeping: a 0.5 s wait adds 500,000,000 ns.
    if (waitSeconds > 0) mClock += uint64_t(waitSeconds * double(kNanosecondsPerSecond));
    return false;
  }
  event = std::move(mQueue.front());
  mQueue.pop_front();
  // Events carry the clock's value at delivery, not at posting.
  event.time = mClock;
  NoteDelivered(event);
  return true;
}

void HeadlessHost::SetCursor(const CursorImage* cursor) {
  mHasCursor = cursor != nullptr;
  if (cursor) mCursor = *cursor;
}

// The clipboard holds one owner's offering at a time: putting text drops an image and the reverse.
void HeadlessHost::SetClipboardText(const std::string& text) {
  ClearClipboard();
  mClipboardText = text;
  mHasClipboardText = true;
}

bool HeadlessHost::GetClipboardText(std::string& text) {
  if (!mHasClipboardText) return false;
  text = mClipboardText;
  return true;
}

void HeadlessHost::SetClipboardImage(const Image& image) {
  ClearClipboard();
  mClipboardImage = image;
  mHasClipboardImage = true;
}

bool HeadlessHost::GetClipboardImage(Image& image) {
  if (!mHasClipboardImage) return false;
  image = mClipboardImage;
  return true;
}

void HeadlessHost::ClearClipboard() {
  mHasClipboardText = mHasClipboardImage = false;
  mClipboardText.clear();
  mClipboardImage = Image();
}

namespace {

Event MouseEvent(EventKind kind, int32_t x, int32_t y, uint32_t modifiers) {
  Event e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.modifiers = modifiers;
  return e;
}

}  // namespace

void HeadlessHost::PostMouseDown(int32_t x, int32_t y, uint32_t modifiers) {
  PostEvent(MouseEvent(EventKind::MouseDown, x, y, modifiers));
}

void HeadlessHost::PostMouseUp(int32_t x, int32_t y, uint32_t modifiers) {
  PostEvent(MouseEvent(EventKind::MouseUp, x, y, modifiers));
}

void HeadlessHost::PostMouseMove(int32_t x, int32_t y, uint32_t modifiers) {
  PostEvent(MouseEvent(EventKind::MouseMove, x, y, modifiers));
}

void HeadlessHost::PostWheel(int32_t x, int32_t y, int32_t dx, int32_t dy) {
  Event e = MouseEvent(EventKind::Wheel, x, y, 0);
  e.wheelDx = dx;
  e.wheelDy = dy;
  PostEvent(e);
}

void HeadlessHost::PostKey(const std::string& text, uint32_t modifiers) {
  Event e;
  e.kind = EventKind::KeyDown;
  e.text = text;
  e.charCode = (!text.empty() && uint8_t(text[0]) < 0x80) ? uint8_t(text[0]) : 0;
  // Text that is not ASCII has char code 0, and empty text gets key code 0xFF.
  e.keyCode = text.empty() ? 0xFF : VirtualKeyForChar(text[0]);
  e.modifiers = modifiers;
  e.x = MouseX();
  e.y = MouseY();
  PostEvent(e);
  // Every key is posted as a down followed by an up with the same fields.
  e.kind = EventKind::KeyUp;
  PostEvent(e);
}

void HeadlessHost::PostSpecialKey(uint8_t charCode, uint32_t modifiers) {
  Event e;
  e.kind = EventKind::KeyDown;
  e.charCode = charCode;
  e.modifiers = modifiers;
  e.x = MouseX();
  e.y = MouseY();
  PostEvent(e);
  e.kind = EventKind::KeyUp;
  PostEvent(e);
}

void HeadlessHost::AdvanceTicks(uint32_t n) {
  // Tick t starts at ceil(t × 10^9 / 60) ns; 128-bit products keep a long virtual run exact.
  const unsigned __int128 tick = (unsigned __int128)mClock * 60 / kNanosecondsPerSecond + n;
  mClock = uint64_t((tick * kNanosecondsPerSecond + 59) / 60);
}

void HeadlessHost::Resize(int32_t width, int32_t height) {
  Image next;
  // A failed allocation leaves the screen as it was and posts no event.
  if (!next.Allocate(std::max(width, 1), std::max(height, 1))) return;
  FillWhite(next);
  const int32_t w = std::min(next.width, mScreen.width);
  const int32_t h = std::min(next.height, mScreen.height);
  // The top-left overlap keeps its pixels, and any new area is white.
  for (int32_t y = 0; y < h; ++y) std::memcpy(next.Row(y), mScreen.Row(y), size_t(w) * 4);
  mScreen = std::move(next);
  Event e;
  e.kind = EventKind::Resize;
  e.x = mScreen.width;
  e.y = mScreen.height;
  PostEvent(e);
  NotifyScreenChanged();
}

// Answers the screen as drawn, which can differ from what was last presented.
Image HeadlessHost::Snapshot() const { return mScreen; }

}  // namespace host
