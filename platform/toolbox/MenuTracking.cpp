// Choosing from menus: pull-down tracking of the bar, sticky menus after a click, pop-up menus and
// command keys.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/HeadlessGiveUp.h"
#include "platform/toolbox/MenusInternal.h"
#include "platform/toolbox/ToolboxLook.h"

using namespace mnu;

namespace {

// A pop-up's press released within this many pixels of where it was made is a click.
constexpr SInt16 kClickSlop = 3;

SInt32 Choice(const MenuInfo& menu, SInt16 item) { return SInt32((UInt32(UInt16(menu.id)) << 16) | UInt16(item)); }

Rect ScreenRect() {
  GDHandle device = GetMainDevice();
  return (**device).gdRect;
}

// Places a menu of the given size with its top-left at (left, top), moved to fit the screen below
// the menu bar.
Rect Placed(Point size, SInt16 top, SInt16 left) {
  const Rect screen = ScreenRect();
  const SInt16 lowest = SInt16(screen.top + look::kMenuBarHeight - 1);
  left = std::max<SInt16>(screen.left, std::min<SInt16>(left, SInt16(screen.right - size.h)));
  top = std::max<SInt16>(lowest, std::min<SInt16>(top, SInt16(screen.bottom - size.v)));
  return {top, left, SInt16(top + size.v), SInt16(left + size.h)};
}

// The pull-down session of the bar: which title is open, and the item under the mouse.
class BarTracker {
 public:
  ~BarTracker() { OpenMenus().clear(); }

  // Opens the menu of title `index` (-1 closes it).
  void Open(SInt16 index) {
    if (index == mIndex) return;
    mIndex = index;
    OpenMenus().clear();
    Bar& bar = TheBar();
    if (index < 0) {
      bar.hilited = 0;
      return;
    }
    MenuInfo* menu = bar.menus[size_t(index)];
    bar.hilited = menu->id;
    const Rect title = TitleRect(index);
    OpenMenus().push_back({menu, Placed(MenuSize(*menu), title.bottom, title.left), 0});
  }

  // Follows the mouse: titles open their menus, enabled items light up.
  void Follow(Point p) {
    const SInt16 title = TitleAt(p);
    if (title >= 0) Open(title);
    if (OpenMenus().empty()) return;
    OpenMenu& open = OpenMenus().front();
    const SInt16 item = ItemAt(open, p);
    open.hot = Selectable(*open.menu, item) ? item : 0;
  }

  SInt32 Chosen() const {
    if (OpenMenus().empty()) return 0;
    const OpenMenu& open = OpenMenus().front();
    return open.hot ? Choice(*open.menu, open.hot) : 0;
  }

  bool InMenu(Point p) const { return !OpenMenus().empty() && PtInRect(p, &OpenMenus().front().bounds); }
  SInt16 Index() const { return mIndex; }

 private:
  SInt16 mIndex = -1;
};

// Tracks the button held down: answers the release point.
Point TrackHeld(BarTracker& tracker) {
  tracker.Follow(evq::GlobalMouse());
  while (StillDown()) tracker.Follow(evq::GlobalMouse());
  const Point release = evq::GlobalMouse();
  tracker.Follow(release);
  EventRecord up;
  evq::TakeRelease(up);
  return release;
}

bool InBar(Point p) {
  const Rect screen = ScreenRect();
  return p.v >= screen.top && p.v < screen.top + look::kMenuBarHeight;
}

// While a menu stays open after a click: follows the mouse with the button up until a press comes
// (true, the press taken from the queue). Escape, or any other operating-system event such as the
// application going to the background, closes the menu (false; the event stays queued for the
// application). The application coming to the front (the desktop taking the focus, which the
// window system may report only with the click that opened the menu) leaves it open; that event
// is queued again for the application when the menu closes. On the headless desktop a script that
// ran out closes it too, as nobody is left to click.
bool NextClickInOpenMenu(const std::function<void(Point)>& follow, EventRecord& press) {
  HeadlessGiveUp giveUp;
  std::vector<UInt32> resumes;
  struct Requeue {
    std::vector<UInt32>& messages;
    ~Requeue() {
      for (const UInt32 message : messages) PostEvent(osEvt, message);
    }
  } requeue{resumes};
  for (;;) {
    desk::Present();
    if (!host::CurrentHost().ButtonDown()) follow(evq::GlobalMouse());
    EventRecord e{};
    if (evq::TakeQueued(keyDownMask, e) && (e.message & charCodeMask) == 27) return false;
    if (evq::TakeQueued(osMask, e)) {
      if ((e.message >> 24) == suspendResumeMessage && (e.message & resumeFlag) != 0) {
        resumes.push_back(e.message);
        continue;
      }
      PostEvent(osEvt, e.message);
      return false;
    }
    if (evq::TakeQueued(mDownMask, press)) return true;
    if (!evq::PumpOne(1.0 / 60.0)) {
      e.what = nullEvent;
      if (giveUp.GaveUp(e)) return false;
    }
  }
}

// A press that only closes an open menu is used up with its release.
void SwallowClick() {
  while (StillDown()) {
  }
  EventRecord up;
  evq::TakeRelease(up);
}

// A click left the menu open: it follows the mouse until the next click decides.
SInt32 TrackSticky(BarTracker& tracker) {
  const auto follow = [&tracker](Point p) { tracker.Follow(p); };
  EventRecord e;
  while (NextClickInOpenMenu(follow, e)) {
    const SInt16 title = TitleAt(e.where);
    if (title >= 0 && title == tracker.Index()) {
      SwallowClick();
      return 0;
    }
    if (title < 0 && !tracker.InMenu(e.where)) {
      // A click elsewhere only closes the menu.
      SwallowClick();
      return 0;
    }
    const Point release = TrackHeld(tracker);
    if (const SInt32 chosen = tracker.Chosen()) return chosen;
    if (!InBar(release) && !tracker.InMenu(release)) return 0;
  }
  return 0;
}

}  // namespace

SInt32 MenuSelect(Point startPt) {
  BarTracker tracker;
  tracker.Follow(startPt);
  if (tracker.Index() < 0) return 0;
  const Point release = TrackHeld(tracker);
  SInt32 chosen = tracker.Chosen();
  if (!chosen && InBar(release) && TitleAt(release) >= 0) chosen = TrackSticky(tracker);
  const MenuID id = MenuID(chosen >> 16);
  OpenMenus().clear();
  TheBar().hilited = chosen ? id : 0;
  desk::Present();
  return chosen;
}

SInt32 MenuKey(SInt16 ch, EventModifiers modifiers) {
  const auto fold = [](SInt32 c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const SInt32 key = fold(ch & 0xFF);
  if (key == 0) return 0;
  const UInt8 held = (modifiers & shiftKey) ? kMenuShiftModifier : kMenuNoModifiers;
  for (MenuInfo* menu : TheBar().menus) {
    if (!menu->enabled) continue;
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItemRecord& item = menu->items[i];
      if (item.key == 0 || fold(item.key) != key || item.modifiers != held) continue;
      if (!Selectable(*menu, SInt16(i + 1))) continue;
      TheBar().hilited = menu->id;
      return Choice(*menu, SInt16(i + 1));
    }
  }
  return 0;
}

SInt32 MenuEvent(const EventRecord* event) {
  if (!event || (event->what != keyDown && event->what != autoKey) || !(event->modifiers & cmdKey)) return 0;
  return MenuKey(SInt16(event->message & charCodeMask), event->modifiers);
}

SInt32 PopUpMenuSelect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem) {
  MenuInfo* info = InfoOf(menu);
  if (!info) return 0;
  OpenMenu open{info, {}, 0};
  const Point size = MenuSize(*info);
  open.bounds = {0, 0, size.v, size.h};
  const SInt16 itemTop = popUpItem >= 1 && size_t(popUpItem) <= info->items.size() ? ItemRect(open, popUpItem).top : 0;
  open.bounds = Placed(size, SInt16(top - itemTop), left);
  auto& opened = OpenMenus();
  opened.clear();
  opened.push_back(open);
  const auto follow = [&opened](Point p) {
    OpenMenu& o = opened.front();
    const SInt16 item = ItemAt(o, p);
    o.hot = Selectable(*o.menu, item) ? item : 0;
  };
  const auto inMenu = [&opened](Point p) { return PtInRect(p, &opened.front().bounds); };
  // Press, drag and release chooses the item under the release. A press released where it was
  // made is a click: the menu stays open and the next click decides.
  const Point press = evq::GlobalMouse();
  bool moved = false;
  const auto held = [&] {
    follow(evq::GlobalMouse());
    while (StillDown()) {
      const Point p = evq::GlobalMouse();
      moved = moved || std::abs(p.h - press.h) > kClickSlop || std::abs(p.v - press.v) > kClickSlop;
      follow(p);
    }
    const Point release = evq::GlobalMouse();
    follow(release);
    EventRecord up;
    evq::TakeRelease(up);
    return release;
  };
  held();
  SInt16 chosen = opened.front().hot;
  if (!moved) {
    chosen = 0;
    EventRecord e;
    while (NextClickInOpenMenu(follow, e)) {
      if (!inMenu(e.where)) {
        SwallowClick();
        break;
      }
      const Point release = held();
      chosen = opened.front().hot;
      if (chosen || !inMenu(release)) break;
    }
  }
  opened.clear();
  desk::Present();
  return chosen ? Choice(*info, chosen) : 0;
}
