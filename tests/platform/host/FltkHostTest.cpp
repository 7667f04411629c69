// The real window, on a virtual X display the test starts itself (Xvfb picks a free display
// number). Skipped, with a message, where Xvfb is not installed.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/DisplayProbe.h"
#include "platform/host/Host.h"
#include "platform/host/HostInput.h"
#include "platform/host/HostPng.h"
#include "support/Screenshot.h"
#include "support/VirtualDisplay.h"

// X's headers last: they define macros named like the host's event kinds.
#include <FL/x.H>
#include <X11/Xatom.h>

namespace {

// Delivers a key to the window the way FLTK's own event dispatch would.
void SendKey(int keysym, const char* text, int state) {
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = int(std::strlen(text));
  Fl::e_state = state;
  Fl::handle(FL_KEYDOWN, Fl::first_window());
}

// A PNG file's bytes: a w × h picture.
std::vector<uint8_t> PngBytes(int32_t w, int32_t h) {
  host::Image image;
  EXPECT_TRUE(image.Allocate(w, h));
  for (size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i + 1] = 200;
  const std::string path = (std::filesystem::temp_directory_path() / "kinoloop-icon-test.png").string();
  EXPECT_TRUE(host::WritePng(path, image));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

// How the window presents the program to the desktop, read back from the X server as a taskbar
// or window switcher reads it: its class, and the size of each of its icons.
void ExpectKnownAsKinoloopWithIcons(const std::vector<std::pair<unsigned long, unsigned long>>& sizes) {
  const Window window = fl_xid(Fl::first_window());
  ASSERT_NE(window, Window(0));
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(fl_display, window, &hint), 0);
  EXPECT_STREQ(hint.res_name, "kinoloop");
  EXPECT_STREQ(hint.res_class, "Kinoloop");
  XFree(hint.res_name);
  XFree(hint.res_class);

  // _NET_WM_ICON: for each icon its width, its height, then its pixels, each value in a long.
  const Atom iconAtom = XInternAtom(fl_display, "_NET_WM_ICON", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(fl_display, window, iconAtom, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data),
            Success);
  ASSERT_NE(data, nullptr) << "the window has no icon";
  std::vector<std::pair<unsigned long, unsigned long>> found;
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long at = 0; at + 2 <= count;) {
    found.emplace_back(values[at], values[at + 1]);
    at += 2 + values[at] * values[at + 1];
  }
  XFree(data);
  EXPECT_EQ(found, sizes);
}

}  // namespace

TEST(FltkHost, PresentsAFrameAndReadsItBack) {
  if (!XvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed: the window backend is not tested here";
  VirtualDisplay display(1000, 700);  // smaller than the default desktop
  ASSERT_TRUE(display.Available()) << "Xvfb did not start";
  setenv("DISPLAY", display.Name().c_str(), 1);

  host::Host* h = host::StartWindowed("Kinoloop test");
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(h->IsHeadless());
  host::Framebuffer fb = h->Screen();
  // Never larger than the display.
  EXPECT_LE(fb.width, 1000);
  EXPECT_LE(fb.height, 700);
  EXPECT_GT(fb.width, 100);

  // A file that is no PNG is left out; the others become the window's icons.
  h->SetIcons({PngBytes(24, 20), {1, 2, 3}, PngBytes(16, 16)});
  // Let the window map and settle.
  host::Event e;
  for (int i = 0; i < 20; ++i) h->NextEvent(e, 0.02);
  ExpectKnownAsKinoloopWithIcons({{24, 20}, {16, 16}});
  fb = h->Screen();
  for (int y = 0; y < fb.height; ++y) {
    for (int x = 0; x < fb.width; ++x) {
      uint8_t* p = fb.base + size_t(y) * fb.rowBytes + size_t(x) * 4;
      const bool inside = x >= 10 && x < 60 && y >= 20 && y < 40;
      p[0] = 0;
      p[1] = inside ? 200 : uint8_t(x);
      p[2] = inside ? 30 : uint8_t(y);
      p[3] = inside ? 40 : 255;
    }
  }
  h->Present();
  host::Image shown;
  ASSERT_TRUE(h->ReadPresented(shown));
  SaveScreenshot("fltk-presented", shown);
  ASSERT_EQ(shown.width, fb.width);
  ASSERT_EQ(shown.height, fb.height);
  const uint8_t* in = shown.Row(30) + 20 * 4;
  EXPECT_EQ(in[1], 200);
  EXPECT_EQ(in[2], 30);
  EXPECT_EQ(in[3], 40);
  const uint8_t* out = shown.Row(5) + 77 * 4;
  EXPECT_EQ(out[1], 77);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[3], 255);

  // Presenting rectangles changes those on the display and nothing else (through shared memory
  // where the server offers it, as Xvfb does): small ones, and ones whose rows add up to more than
  // the shared band holds, so that it is written again after the server has read it.
  const std::vector<std::vector<host::HostRect>> rectSets{
      {{5, 7, 70, 30}, {100, 200, 101, 260}},
      {{0, 0, fb.width, fb.height / 2 + 3}, {3, fb.height / 2 + 10, 50, fb.height - 1}, {fb.width - 5, 0, fb.width + 9, 4}},
  };
  host::Image lastShown = shown;
  for (size_t set = 0; set < rectSets.size(); ++set) {
    const std::vector<host::HostRect>& rects = rectSets[set];
    const uint8_t mark = uint8_t(240 - set * 17);
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) {
        uint8_t* p = fb.base + size_t(y) * fb.rowBytes + size_t(x) * 4;
        p[1] = mark;
        p[3] = uint8_t(x + y);
      }
    h->PresentRects(rects);
    host::Image partly;
    ASSERT_TRUE(h->ReadPresented(partly));
    int wrong = 0;
    for (int y = 0; y < partly.height; ++y)
      for (int x = 0; x < partly.width; ++x) {
        bool inside = false;
        for (const host::HostRect& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        const uint8_t* p = partly.Row(y) + size_t(x) * 4;
        const uint8_t* was = lastShown.Row(y) + size_t(x) * 4;
        wrong += inside ? p[1] != mark || p[2] != was[2] || p[3] != uint8_t(x + y)
                        : p[1] != was[1] || p[2] != was[2] || p[3] != was[3];
      }
    EXPECT_EQ(wrong, 0) << "pixels that differ from what rectangle set " << set << " should leave";
    lastShown = std::move(partly);
  }

  // The machine's clipboard, both ways, text and images.
  h->SetClipboardText("Kinoloop ✓");
  std::string text;
  ASSERT_TRUE(h->GetClipboardText(text));
  EXPECT_EQ(text, "Kinoloop ✓");
  host::Image picture;
  ASSERT_TRUE(picture.Allocate(3, 2));
  for (size_t i = 0; i < picture.pixels.size(); i += 4) {
    picture.pixels[i + 1] = 10;
    picture.pixels[i + 2] = uint8_t(i);
    picture.pixels[i + 3] = 250;
  }
  h->SetClipboardImage(picture);
  host::Image pasted;
  ASSERT_TRUE(h->GetClipboardImage(pasted));
  {
    EXPECT_EQ(pasted.width, 3);
    EXPECT_EQ(pasted.height, 2);
    EXPECT_EQ(pasted.pixels, picture.pixels);
  }

  // A custom cursor, then hidden, then the arrow again: nothing to read back, but none may fail.
  host::CursorImage cursor{};
  for (int i = 0; i < 16; ++i) cursor.data[i] = cursor.mask[i] = uint16_t(0xFFFF >> i);
  cursor.hotH = cursor.hotV = 3;
  h->SetCursor(&cursor);
  h->SetCursorVisible(false);
  h->SetCursorVisible(true);
  h->SetCursor(nullptr);

  // Input reaches the queue translated: keys with their codes and modifiers, clicks, closing.
  while (h->NextEvent(e, 0)) {
  }
  SendKey(FL_Enter, "\r", 0);
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.kind, host::EventKind::KeyDown);
  EXPECT_EQ(e.charCode, host::kCharReturn);
  EXPECT_EQ(e.keyCode, 36);
  SendKey('z', "\x1a", FL_CTRL | FL_SHIFT);
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.charCode, 'Z');
  EXPECT_EQ(e.keyCode, 6);
  EXPECT_EQ(e.modifiers, uint32_t(host::kModControl | host::kModShift));
  SendKey(FL_Left, "", 0);
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.charCode, host::kCharLeft);
  SendKey(FL_Alt_L, "", FL_ALT);
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.charCode, 0);
  EXPECT_EQ(e.keyCode, host::kKeyCodeOption);
  Fl::e_x = 33;
  Fl::e_y = 44;
  Fl::e_state = 0;
  Fl::handle(FL_PUSH, Fl::first_window());
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.kind, host::EventKind::MouseDown);
  EXPECT_EQ(e.x, 33);
  EXPECT_EQ(e.y, 44);
  EXPECT_TRUE(h->ButtonDown());
  Fl::first_window()->do_callback();
  ASSERT_TRUE(h->NextEvent(e, 0.5));
  EXPECT_EQ(e.kind, host::EventKind::CloseRequest);

  // A long wait sleeps on the display until something comes; an interrupt (what a signal handler
  // sends) ends it, whether it came just before the wait or comes during it.
  while (h->NextEvent(e, 0)) {
  }
  const auto before = std::chrono::steady_clock::now();
  host::InterruptWait();
  EXPECT_FALSE(h->NextEvent(e, 60));
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host::InterruptWait();
  });
  EXPECT_FALSE(h->NextEvent(e, 60));
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30)) << "the interrupts did not end the waits";

  host::StopHost();
  unsetenv("DISPLAY");
}

TEST(FltkHost, WithoutADisplayTheProgramSaysSoAndStops) {
  unsetenv("DISPLAY");
  EXPECT_EQ(host::StartWindowed("Kinoloop"), nullptr);
  EXPECT_EXIT(host::StartWindowedOrExit("Kinoloop"), ::testing::ExitedWithCode(1), "Kinoloop: no display");
}

// A server that refuses connections for a moment (resetting, or not yet started) is tried again, for
// a bounded time, with growing pauses.
TEST(FltkHost, OpeningTheDisplayIsTriedAgainForABoundedTime) {
  int calls = 0;
  int answer = 0;
  EXPECT_EQ(host::RetryUntilOpen([&]() -> void* { return ++calls < 4 ? nullptr : &answer; },
                                 std::chrono::milliseconds(5000)),
            &answer);
  EXPECT_EQ(calls, 4);
  // A server that never answers: given up, after a few tries with growing pauses in between.
  calls = 0;
  EXPECT_EQ(host::RetryUntilOpen(
                [&]() -> void* {
                  ++calls;
                  return nullptr;
                },
                std::chrono::milliseconds(600)),
            nullptr);
  EXPECT_GE(calls, 4);
  EXPECT_LE(calls, 8) << "the pauses grow";
}
