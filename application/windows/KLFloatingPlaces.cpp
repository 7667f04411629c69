#include "application/windows/KLFloatingPlaces.h"

#include <algorithm>
#include <numeric>

#include "platform/framework/LWindow.h"
#include "platform/toolbox/MacWindows.h"

namespace {

// The windows stand this far apart in the layouts.
constexpr int kGap = 7;

// The windows' tops as they are being settled, in ints: a move may take a top past what a
// rectangle's 16 bits hold before it is brought back.
struct Column {
  const std::vector<KLPlacedWindow>& windows;
  std::vector<int> top;

  int Height(size_t i) const { return windows[i].frame.bottom - windows[i].frame.top; }
  int Bottom(size_t i) const { return top[i] + Height(i); }
  int TitleBar(size_t i) const { return windows[i].titleBar; }
  // They share part of their width: one can stand over the other.
  bool SameColumn(size_t a, size_t b) const {
    return windows[a].frame.left < windows[b].frame.right && windows[b].frame.left < windows[a].frame.right;
  }
  bool Overlap(size_t a, size_t b) const { return SameColumn(a, b) && top[a] < Bottom(b) && top[b] < Bottom(a); }
};

}  // namespace

std::vector<SInt16> KLSettleFloatingPlaces(const std::vector<KLPlacedWindow>& windows, const Rect& screen) {
  const size_t n = windows.size();
  Column c{windows, {}};
  for (const KLPlacedWindow& w : windows) c.top.push_back(w.frame.top);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.top[a] < c.top[b]; });

  // Down: each window below every window higher in its column that it stands over.
  for (size_t x = 0; x < n; ++x) {
    const size_t a = order[x];
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t y = 0; y < x; ++y) {
        if (!c.Overlap(a, order[y])) continue;
        c.top[a] = c.Bottom(order[y]) + kGap;
        moved = true;
      }
    }
  }

  // Up, from the bottom: a window past the screen's bottom comes back onto it, and each window
  // above it in its column makes way, wholly where the screen has room above; where it has not,
  // only as far as the lower window, in front, needs to leave the upper one's title bar in view.
  for (size_t x = n; x-- > 0;) {
    const size_t a = order[x];
    c.top[a] = std::min(c.top[a], screen.bottom - c.Height(a));
    for (bool moved = true; moved;) {
      moved = false;
      for (size_t y = x + 1; y < n; ++y) {
        const size_t b = order[y];
        if (!c.Overlap(a, b) || c.top[b] < c.top[a]) continue;
        const int clear = c.top[b] - kGap - c.Height(a);
        const int wanted =
            clear >= screen.top ? clear : std::max<int>(screen.top, c.top[b] - kGap - c.TitleBar(a));
        if (wanted < c.top[a]) {
          c.top[a] = wanted;
          moved = true;
        }
      }
    }
  }

  // Down again where the column did not fit: every window on the screen, and a lower window that
  // stands over a higher one starts below that one's title bar. Its own title bar stays on the
  // screen whatever else gives way.
  for (size_t x = 0; x < n; ++x) {
    const size_t a = order[x];
    for (bool moved = true; moved;) {
      int floor = screen.top;
      for (size_t y = 0; y < x; ++y) {
        const size_t b = order[y];
        if (c.Overlap(a, b) && c.top[b] <= c.top[a]) floor = std::max(floor, c.top[b] + c.TitleBar(b) + kGap);
      }
      moved = c.top[a] < floor;
      if (moved) c.top[a] = floor;
    }
    c.top[a] = std::min(c.top[a], screen.bottom - c.TitleBar(a));
  }

  std::vector<SInt16> tops;
  tops.reserve(n);
  for (int top : c.top) tops.push_back(SInt16(std::clamp<int>(top, -32768, 32767)));
  return tops;
}

void KLSettleFloatingWindows(const std::vector<LWindow*>& windows) {
  std::vector<LWindow*> shown;
  std::vector<KLPlacedWindow> places;
  for (LWindow* window : windows) {
    if (window == nullptr || !window->IsVisible()) continue;
    Rect frame{}, content{};
    GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
    window->GetGlobalBounds(content);
    shown.push_back(window);
    places.push_back({frame, SInt16(content.top - frame.top)});
  }
  Rect screen{};
  GetAvailableWindowPositioningBounds(nullptr, &screen);
  const std::vector<SInt16> tops = KLSettleFloatingPlaces(places, screen);

  std::vector<size_t> order(shown.size());
  std::iota(order.begin(), order.end(), size_t{0});
  for (size_t i : order) {
    const SInt16 dv = SInt16(tops[i] - places[i].frame.top);
    if (dv == 0) continue;
    Rect content{};
    shown[i]->GetGlobalBounds(content);
    shown[i]->MoveWindowTo(content.left, SInt16(content.top + dv));
    OffsetRect(&places[i].frame, 0, dv);
  }
  // Top down, each window in front of those above it that it stands over: their title bars show.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return tops[a] < tops[b]; });
  for (size_t x = 0; x < order.size(); ++x) {
    for (size_t y = 0; y < x; ++y) {
      Rect common{};
      if (SectRect(&places[order[x]].frame, &places[order[y]].frame, &common)) {
        BringToFront(shown[order[x]]->GetMacWindow());
        break;
      }
    }
  }
}
