// The real window, on a virtual X display the test starts itself (Xvfb picks a free display
// number). Skipped, with a message, where Xvfb is not installed.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/HostInput.h"
#include "support/Screenshot.h"
#include "support/VirtualDisplay.h"

namespace {

// Delivers a key to the window the way FLTK's own event dispatch would.
void SendKey(int keysym, const char* text, int state) {
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = int(std::strlen(text));
  Fl::e_state = state;
  Fl::handle(FL_KEYDOWN, Fl::first_window());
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

  // Let the window map and settle.
  host::Event e;
  for (int i = 0; i < 20; ++i) h->NextEvent(e, 0.02);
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
  // where the server offers it, as Xvfb does).
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) fb.base[size_t(y) * fb.rowBytes + size_t(x) * 4 + 1] = 240;
  const std::vector<host::HostRect> rects{{5, 7, 70, 30}, {100, 200, 101, 260}};
  h->PresentRects(rects);
  host::Image partly;
  ASSERT_TRUE(h->ReadPresented(partly));
  int wrong = 0;
  for (int y = 0; y < partly.height; ++y)
    for (int x = 0; x < partly.width; ++x) {
      bool inside = false;
      for (const host::HostRect& r : rects) inside |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      const uint8_t* p = partly.Row(y) + size_t(x) * 4;
      wrong += p[1] != (inside ? 240 : shown.Row(y)[size_t(x) * 4 + 1]) || p[2] != shown.Row(y)[size_t(x) * 4 + 2];
    }
  EXPECT_EQ(wrong, 0) << "pixels that differ from what the rectangles should leave";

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

  host::StopHost();
  unsetenv("DISPLAY");
}

TEST(FltkHost, WithoutADisplayTheProgramSaysSoAndStops) {
  unsetenv("DISPLAY");
  EXPECT_EQ(host::StartWindowed("Kinoloop"), nullptr);
  EXPECT_EXIT(host::StartWindowedOrExit("Kinoloop"), ::testing::ExitedWithCode(1), "Kinoloop: no display");
}

