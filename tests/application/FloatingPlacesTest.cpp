// Where the floating windows open when their places stand over one another: apart where the screen
// has room, else each lower window in front of the one above it and below its title bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/windows/KLFloatingPlaces.h"
#include "platform/toolbox/Quickdraw.h"

namespace {

// Frames of the floating windows as the layouts put them on an 800 × 600 screen (the content and a
// 14-row title bar above it, one pixel of frame at the sides and the bottom).
constexpr SInt16 kTitle = 14;
constexpr Rect kFrames{24, 568, 339, 797};
constexpr Rect kPalette{345, 505, 465, 797};
constexpr Rect kBackground{471, 505, 586, 797};
constexpr Rect kTools{24, 3, 161, 67};
// The palette grown (380 rows of content) on a 600-row screen: moved up to end at its bottom.
constexpr Rect kPaletteGrown{205, 505, 600, 797};

constexpr Rect kScreen800{20, 0, 600, 800};

Rect At(Rect r, SInt16 top) {
  r.bottom = SInt16(r.bottom - r.top + top);
  r.top = top;
  return r;
}

Rect Shifted(Rect r, SInt16 dh) {
  r.left = SInt16(r.left + dh);
  r.right = SInt16(r.right + dh);
  return r;
}

TEST(FloatingPlaces, ApartWhereThereIsRoomElseEachBelowTheTitleBarOfTheOneAbove) {
  const struct {
    const char* what;
    std::vector<Rect> frames;
    Rect screen;
    std::vector<SInt16> tops;
  } cases[] = {
      {"the layouts' places: nothing moves", {kFrames, kPalette, kBackground, kTools}, kScreen800, {24, 345, 471, 24}},
      // The column needs 839 rows of 580: the palette stays over the frames list, below its title
      // bar, and makes room for the background window below it, all of which shows.
      {"a palette left grown on a 600-row screen",
       {kFrames, kPaletteGrown, kBackground, kTools},
       kScreen800,
       {24, 83, 485, 24}},
      {"the same at 1024 × 600",
       {Shifted(kFrames, 224), Shifted(kPaletteGrown, 224), Shifted(kBackground, 224), kTools},
       Rect{20, 0, 600, 1024},
       {24, 83, 485, 24}},
      // On a taller screen the grown palette fits below the frames window; the background window
      // below it would run off the screen, so the two come up over the frames list as one.
      {"a palette left grown on a 768-row screen",
       {kFrames, At(kPaletteGrown, 345), kBackground},
       Rect{20, 0, 768, 800},
       {24, 251, 653}},
      {"room: the background window dragged over the palette's lower half",
       {kFrames, kPalette, At(kBackground, 400)},
       kScreen800,
       {24, 345, 472}},
      {"room above: a window over the top of another that reaches the screen's bottom",
       {At(kBackground, 380), At(kPalette, 480)},
       kScreen800,
       {358, 480}},
      {"other columns: side by side, nothing moves",
       {kTools, At(Shifted(kPalette, -400), 30)},
       kScreen800,
       {24, 30}},
      // No room even for the title bars apart from the content: each shows, each window in front
      // of the one above it.
      {"a screen 200 rows high", {kFrames, kPalette, kBackground}, Rect{20, 0, 200, 800}, {20, 64, 85}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KLPlacedWindow> windows;
    for (const Rect& r : c.frames) windows.push_back({r, kTitle});
    const std::vector<SInt16> tops = KLSettleFloatingPlaces(windows, c.screen);
    ASSERT_EQ(tops.size(), c.tops.size());
    for (size_t i = 0; i < tops.size(); ++i) {
      EXPECT_EQ(tops[i], c.tops[i]) << "window " << i;
      // Every title bar on the screen.
      EXPECT_GE(tops[i], c.screen.top) << "window " << i;
      EXPECT_LE(tops[i] + kTitle, c.screen.bottom) << "window " << i;
    }
    // A lower window over a higher one leaves that one's title bar in view.
    for (size_t i = 0; i < tops.size(); ++i) {
      for (size_t j = 0; j < tops.size(); ++j) {
        Rect a = At(c.frames[i], tops[i]), b = At(c.frames[j], tops[j]), common{};
        if (i == j || tops[i] < tops[j] || !SectRect(&a, &b, &common)) continue;
        EXPECT_GE(tops[i], tops[j] + kTitle) << "window " << i << " over the title bar of window " << j;
      }
    }
  }
}

}  // namespace
