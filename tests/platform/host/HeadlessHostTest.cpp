/*
 * These tests drive a headless host. StartHeadless makes a host that CurrentHost returns, and
 * StopHost ends it at the close of each test. Screen exposes a four-byte-per-pixel framebuffer,
 * and Present copies it into the snapshot that ReadPresented returns. Posted events wait in a
 * queue until NextEvent takes them, and the time comes from a virtual clock. Drop-text parsing,
 * virtual key codes and the PNG round trip are tested here too.
 */
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/HostInput.h"
#include "platform/host/HostPng.h"

using namespace host;

TEST(HeadlessHost, StartsWhiteAtTheDefaultSize) {
  HeadlessHost& h = StartHeadless();
  Framebuffer fb = h.Screen();
  EXPECT_EQ(fb.width, 1280);
  EXPECT_EQ(fb.height, 800);
  EXPECT_EQ(fb.rowBytes, 1280 * 4);
  // This is the address of the bottom-right pixel: 799 * 5120 + 1279 * 4 bytes from base. Its
  // bytes are pad, R, G, B.
  const uint8_t* last = fb.base + size_t(fb.height - 1) * fb.rowBytes + size_t(fb.width - 1) * 4;
  EXPECT_EQ(last[0], 0);  // pad
  EXPECT_EQ(last[1], 0xFF);
  EXPECT_EQ(last[3], 0xFF);
  EXPECT_EQ(&CurrentHost(), &h);
  StopHost();
}

TEST(HeadlessHost, PresentKeepsWhatWasShown) {
  HeadlessHost& h = StartHeadless(3, 2);
  Image shown;
  // Nothing has been presented yet, so there is no snapshot to read.
  EXPECT_FALSE(h.ReadPresented(shown));
  h.Screen().base[1] = 7;
  h.Present();
  h.Screen().base[1] = 9;  // drawn after presenting: not shown yet
  ASSERT_TRUE(h.ReadPresented(shown));
  EXPECT_EQ(shown.pixels[1], 7);
  EXPECT_EQ(h.PresentCount(), 1u);
  StopHost();
}

TEST(HeadlessHost, DeliversScriptedEventsInOrderAndTracksInputState) {
  HeadlessHost& h = StartHeadless(200, 100);
  h.PostMouseDown(10, 20, kModShift);
  h.PostMouseMove(15, 25, kModShift);
  h.PostMouseUp(16, 26);
  // PostKey and PostSpecialKey each queue a KeyDown followed by a KeyUp. The five posts therefore
  // give seven events.
  h.PostKey("a", kModControl);
  h.PostSpecialKey(kCharReturn);

  Event e;
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::MouseDown);
  // Button, position and modifier state follow the events as NextEvent takes them, not as they are
  // posted. Had they followed the posts, the queued MouseUp would already show the button as up.
  EXPECT_TRUE(h.ButtonDown());
  EXPECT_EQ(h.Modifiers(), kModShift);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::MouseMove);
  EXPECT_TRUE(h.ButtonDown());
  EXPECT_EQ(h.MouseX(), 15);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::MouseUp);
  EXPECT_FALSE(h.ButtonDown());
  EXPECT_EQ(h.MouseY(), 26);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::KeyDown);
  EXPECT_EQ(e.charCode, 'a');
  EXPECT_EQ(e.keyCode, 0);  // the A key
  EXPECT_EQ(e.modifiers, kModControl);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::KeyUp);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.charCode, kCharReturn);
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_FALSE(h.NextEvent(e, 0));
  StopHost();
}

TEST(HeadlessHost, VirtualClockMovesOnlyWhenToldOrWhenWaitingIdle) {
  HeadlessHost& h = StartHeadless(10, 10);
  EXPECT_EQ(h.Nanoseconds(), 0u);
  h.AdvanceTicks(1);
  // One tick is 1/60 s, and 1e9 / 60 rounds to 16,666,667. After 60 ticks the clock reads exactly
  // 1e9, so the time is worked out from the tick count, not summed one tick at a time.
  EXPECT_EQ(h.Nanoseconds(), 16'666'667u);  // the start of tick 1
  h.AdvanceTicks(59);
  EXPECT_EQ(h.Nanoseconds(), 1'000'000'000u);
  Event e;
  // With the queue empty, a 0.5 s wait moves the clock forward by 0.5 s and returns false.
  EXPECT_FALSE(h.NextEvent(e, 0.5));
  EXPECT_EQ(h.Nanoseconds(), 1'500'000'000u);
  h.PostMouseMove(1, 1);
  ASSERT_TRUE(h.NextEvent(e, 0.5));  // an event is there: no waiting
  // The event carries the virtual time at which it was taken.
  EXPECT_EQ(e.time, 1'500'000'000u);
  StopHost();
}

TEST(HeadlessHost, ResizeKeepsTheOverlapAndAnnouncesItself) {
  HeadlessHost& h = StartHeadless(4, 4);
  int changes = 0;
  h.SetScreenChangedHandler([&] { ++changes; });
  h.Screen().base[1] = 0x12;  // R of pixel (0, 0)
  // The handler runs during Resize itself. Resize also queues a Resize event whose x and y hold
  // the new width and height.
  h.Resize(8, 2);
  EXPECT_EQ(changes, 1);
  Framebuffer fb = h.Screen();
  EXPECT_EQ(fb.width, 8);
  EXPECT_EQ(fb.height, 2);
  EXPECT_EQ(fb.base[1], 0x12);
  // Pixel 7 of row 0 lies past the old width of 4, so it is new area.
  EXPECT_EQ(fb.base[7 * 4 + 1], 0xFF);  // new area is white
  Event e;
  ASSERT_TRUE(h.NextEvent(e, 0));
  EXPECT_EQ(e.kind, EventKind::Resize);
  EXPECT_EQ(e.x, 8);
  EXPECT_EQ(e.y, 2);
  StopHost();
}

TEST(HeadlessHost, ClipboardHoldsTextAndImages) {
  HeadlessHost& h = StartHeadless(4, 4);
  std::string text;
  Image image;
  // A fresh host's clipboard holds neither text nor an image.
  EXPECT_FALSE(h.GetClipboardText(text));
  EXPECT_FALSE(h.GetClipboardImage(image));
  h.SetClipboardText("héllo");
  ASSERT_TRUE(h.GetClipboardText(text));
  EXPECT_EQ(text, "héllo");
  Image put;
  ASSERT_TRUE(put.Allocate(2, 1));
  put.pixels[1] = 200;
  h.SetClipboardImage(put);
  ASSERT_TRUE(h.GetClipboardImage(image));
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.pixels[1], 200);
  // One offering at a time, as when another program takes the clipboard over.
  EXPECT_FALSE(h.GetClipboardText(text));
  // Setting text drops the image that was held before.
  h.SetClipboardText("again");
  EXPECT_FALSE(h.GetClipboardImage(image));
  h.ClearClipboard();
  EXPECT_FALSE(h.GetClipboardText(text));
  StopHost();
}

// File URLs are percent-decoded, and a "localhost" host is dropped. Other schemes and relative
// names are skipped. An escape that is not valid hex is kept as written.
TEST(HostInput, DropTextBecomesLocalPaths) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///home/u/a%20b.gif\r\nfile:///tmp/c.gif\r\n", {"/home/u/a b.gif", "/tmp/c.gif"}},
      {"/plain/path.gif", {"/plain/path.gif"}},
      {"file://localhost/x.gif", {"/x.gif"}},
      {"http://example.com/x.gif\nrelative.gif\n", {}},
      {"file:///bad%00name.gif", {}},  // an encoded NUL names no file
      {"file:///odd%zz.gif", {"/odd%zz.gif"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PathsFromDropText(c.text), c.paths) << c.text;
}

TEST(HostInput, VirtualKeyCodes) {
  EXPECT_EQ(VirtualKeyForChar('a'), 0);
  EXPECT_EQ(VirtualKeyForChar('Z'), 6);
  EXPECT_EQ(VirtualKeyForChar('b'), 11);
  EXPECT_EQ(VirtualKeyForChar('p'), 35);
  EXPECT_EQ(VirtualKeyForChar('l'), 37);
  EXPECT_EQ(VirtualKeyForChar(' '), 49);
  EXPECT_EQ(VirtualKeyForChar('`'), 50);
  EXPECT_EQ(VirtualKeyForChar('\r'), 36);
  // A character with no key maps to 0xFF.
  EXPECT_EQ(VirtualKeyForChar('\x01'), 0xFF);
}

TEST(HostPng, WritesAndReadsBackTheSamePixels) {
  Image image;
  ASSERT_TRUE(image.Allocate(3, 2));
  // Every pad byte stays zero, and the colour bytes take varied values as i * 37 wraps.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = (i % 4) ? uint8_t(i * 37) : 0;
  std::filesystem::create_directories(KINO_SCREENS_DIR);
  const std::string path = std::string(KINO_SCREENS_DIR) + "/host-png-roundtrip.png";
  ASSERT_TRUE(WritePng(path, image));
  Image back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(HostPng, RefusesBrokenFilesAndBadArguments) {
  Image image;
  EXPECT_FALSE(ReadPng(std::string(KINO_TEST_DATA) + "/no-such-file.png", image));
  const std::string path = std::string(KINO_SCREENS_DIR) + "/host-png-broken.png";
  std::filesystem::create_directories(KINO_SCREENS_DIR);
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // After a valid PNG signature the bytes are junk, so ReadPng must check past the signature.
    std::fputs("\x89PNG\r\n\x1a\nnot really", f);
    std::fclose(f);
  }
  EXPECT_FALSE(ReadPng(path, image));
  // WritePng gets the image the failed reads left behind. It must refuse it without creating the
  // file.
  EXPECT_FALSE(WritePng(std::string(KINO_SCREENS_DIR) + "/host-png-empty.png", image));
  EXPECT_FALSE(std::filesystem::exists(std::string(KINO_SCREENS_DIR) + "/host-png-empty.png"));
}
