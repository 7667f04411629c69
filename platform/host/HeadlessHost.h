#pragma once
// The desktop in memory: what tests drive. Input comes from a queue the test fills, time from a
// virtual clock the test advances, and the screen is read back as pixels.

#include <deque>

#include "platform/host/Host.h"

namespace host {

class HeadlessHost : public Host {
 public:
  HeadlessHost(int32_t width, int32_t height);

  bool IsHeadless() const override { return true; }
  Framebuffer Screen() override;
  void Present() override;
  void PresentRects(const std::vector<HostRect>& rects) override;
  bool ReadPresented(Image& image) override;
  // With nothing queued, the virtual clock moves on by the wait, so loops that wait for a deadline
  // end without a test having to feed them time.
  bool NextEvent(Event& event, double waitSeconds) override;
  uint64_t Nanoseconds() override { return mClock; }
  void SetCursor(const CursorImage* cursor) override;
  void SetCursorVisible(bool visible) override { mCursorVisible = visible; }
  void Beep() override { ++mBeepCount; }
  void SetIcons(const std::vector<std::vector<uint8_t>>& pngs) override { mIcons = pngs; }
  const std::vector<std::vector<uint8_t>>& Icons() const { return mIcons; }
  void SetClipboardText(const std::string& text) override;
  bool GetClipboardText(std::string& text) override;
  void SetClipboardImage(const Image& image) override;
  bool GetClipboardImage(Image& image) override;

  // Scripted input. The event's time is stamped when it is delivered.
  void PostEvent(const Event& event) { mQueue.push_back(event); }
  void PostMouseDown(int32_t x, int32_t y, uint32_t modifiers = 0);
  void PostMouseUp(int32_t x, int32_t y, uint32_t modifiers = 0);
  void PostMouseMove(int32_t x, int32_t y, uint32_t modifiers = 0);
  void PostWheel(int32_t x, int32_t y, int32_t dx, int32_t dy);
  // A key that types text (one character, UTF-8) or a special key by its character code.
  void PostKey(const std::string& text, uint32_t modifiers = 0);
  void PostSpecialKey(uint8_t charCode, uint32_t modifiers = 0);
  size_t PendingEvents() const { return mQueue.size(); }

  void AdvanceNanoseconds(uint64_t ns) { mClock += ns; }
  // Moves the clock to the start of the tick (1/60 s) n ticks after the current one.
  void AdvanceTicks(uint32_t n);

  // Changes the desktop's size as a user resizing the window would: the framebuffer is replaced
  // (contents kept where they overlap, the rest white) and a Resize event is queued.
  void Resize(int32_t width, int32_t height);

  uint64_t PresentCount() const { return mPresentCount; }
  // What the presents so far sent: the rectangles of the last one, and the pixels of all of them.
  const std::vector<HostRect>& LastPresentedRects() const { return mLastRects; }
  uint64_t PresentedPixels() const { return mPresentedPixels; }
  uint64_t BeepCount() const { return mBeepCount; }
  bool HasCustomCursor() const { return mHasCursor; }
  const CursorImage& LastCursor() const { return mCursor; }
  bool CursorVisible() const { return mCursorVisible; }
  // Clears the machine's clipboard, as another program taking it over with nothing we read would.
  void ClearClipboard();

  // The screen as an image (pad, R, G, B).
  Image Snapshot() const;

 private:
  Image mScreen;
  Image mPresented;
  std::deque<Event> mQueue;
  uint64_t mClock = 0;
  uint64_t mPresentCount = 0;
  std::vector<HostRect> mLastRects;
  uint64_t mPresentedPixels = 0;
  uint64_t mBeepCount = 0;
  bool mHasCursor = false;
  CursorImage mCursor{};
  bool mCursorVisible = true;
  bool mHasClipboardText = false;
  std::string mClipboardText;
  bool mHasClipboardImage = false;
  Image mClipboardImage;
  std::vector<std::vector<uint8_t>> mIcons;
};

}  // namespace host
