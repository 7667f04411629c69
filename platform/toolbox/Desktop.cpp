// The desktop: composites the background, the windows back to front, the menu bar and open menus,
// and any tracking outline into the host's framebuffer, then presents it.
//
// A pass redraws only what changed since the last composite: the content of each window whose pixels
// were drawn into, and the places a window left and took when it moved, changed, came, went or
// changed places in the order. Anything else (the menus, a tracking outline, a drag, the screen
// itself) redraws the whole screen. What was redrawn is then compared, tile by tile, with what was
// presented, and only the tiles that differ are sent.

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/PixelBuffer.h"
#include "platform/toolbox/DesktopPacing.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace desk {

namespace {

// Tiles in which the composite is compared with what was presented: wide enough that a changed
// area becomes a few rectangles, small enough that a caret's blink sends a few hundred pixels.
constexpr int32_t kTileWidth = 64;
constexpr int32_t kTileHeight = 16;
constexpr size_t kTileBytes = size_t(kTileWidth) * size_t(kTileHeight) * 4;

// A window as it was last composited.
struct ShownWindow {
  const wm::WindowRecord* window = nullptr;
  UInt64 signature = 0;  // everything its frame and place are drawn from, and the windows over it
  Rect structure{};
  bool visible = false;
};

// The areas a pass redraws, in global coordinates; close or overlapping areas are joined, and past
// a handful they become their bounding box.
class DamageList {
 public:
  void Add(const Rect& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    Rect joined = r;
    // Whatever the new area meets is taken into it, until it meets nothing more.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t i = 0; i < mRects.size(); ++i) {
        if (Meets(mRects[i], joined)) {
          joined = Union(mRects[i], joined);
          mRects.erase(mRects.begin() + std::ptrdiff_t(i));
          grew = true;
          break;
        }
      }
    }
    mRects.push_back(joined);
    if (mRects.size() > kMostAreas) {
      Rect all = mRects.front();
      for (const Rect& a : mRects) all = Union(all, a);
      mRects.assign(1, all);
    }
  }
  const std::vector<Rect>& Rects() const { return mRects; }
  bool Empty() const { return mRects.empty(); }

 private:
  static constexpr size_t kMostAreas = 8;
  static bool Meets(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
  }
  static Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
  }
  std::vector<Rect> mRects;
};

struct State {
  GrafPort port{};
  bool portOpen = false;
  std::function<void()> hook;
  Layer menus;
  Layer drag;
  bool outline = false;
  Rect outlineRect{};
  // What the last composite was made of besides the windows; a change redraws the whole screen.
  std::vector<UInt64> scene;
  // The windows as last composited, front to back.
  std::vector<ShownWindow> windows;
  bool composited = false;
  bool invalid = true;
  std::vector<Rect> lastAreas;  // what the last composite redrew
  UInt64 compositedPixels = 0;
  // A copy of what was last presented, to find what changed, a tile after another: each tile's rows
  // lie together (`kTileBytes`), so a tile's copy takes its own page and not a part of sixteen rows'.
  // A tile's copy is made from the screen (which holds what was presented) just before the tile is
  // first redrawn for a drawing in a window or for a redraw of everything, so the copy's pages are
  // written as the screen changes, not all at the start; a window that comes or moves is sent whole.
  host::PixelBuffer shown;
  std::vector<UInt8> tileKept;  // the tile's pixels in `shown` are what was presented
  UInt64 shownHost = 0;  // the host it was presented on
  SInt32 shownWidth = 0;
  SInt32 shownHeight = 0;
  // Pacing: presents at most this often while a pacing scope lives.
  int paceDepth = 0;
  UInt64 paceInterval = 0;
  UInt64 lastPresent = 0;
  bool presentedOnce = false;
};

State& TheState() {
  static State state;
  return state;
}

// A port over the whole screen in global coordinates, following the framebuffer when it changes.
GrafPtr ScreenPort() {
  State& s = TheState();
  GDHandle device = GetMainDevice();
  if (!s.portOpen) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    OpenCPort(&s.port);
    SetPort(saved);
    s.portOpen = true;
  }
  **s.port.portPixMap = **(**device).gdPMap;
  s.port.portRect = (**s.port.portPixMap).bounds;
  RectRgn(s.port.visRgn, &s.port.portRect);
  SetRectRgn(s.port.clipRgn, -32768, -32768, 32767, 32767);
  s.port.portGlobalOrigin = {0, 0};
  return &s.port;
}

// Fills `area` (global, within the screen) with the desktop's colour.
void FillBackground(const PixMap& pm, const Rect& area) {
  const SInt32 width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return;
  const UInt8 r = UInt8(look::kDesktop.red >> 8), g = UInt8(look::kDesktop.green >> 8), b = UInt8(look::kDesktop.blue >> 8);
  UInt8* first = reinterpret_cast<UInt8*>(pm.baseAddr) + SInt64(area.top - pm.bounds.top) * pm.rowBytes +
                 SInt64(area.left - pm.bounds.left) * 4;
  for (SInt32 x = 0; x < width; ++x) {
    first[x * 4] = 0;
    first[x * 4 + 1] = r;
    first[x * 4 + 2] = g;
    first[x * 4 + 3] = b;
  }
  for (SInt32 y = 1; y < height; ++y) std::memcpy(first + SInt64(y) * pm.rowBytes, first, size_t(width) * 4);
}

// Everything the composite is drawn from besides the windows and the pixels of the ports.
std::vector<UInt64> Scene(const host::Framebuffer& fb) {
  const State& s = TheState();
  return {host::HostGeneration(), reinterpret_cast<UInt64>(fb.base), UInt64(fb.width), UInt64(fb.height),
          UInt64(fb.rowBytes), s.outline, s.outline ? Mix(kSignatureStart, s.outlineRect) : 0,
          s.menus.signature ? s.menus.signature() : 0, s.drag.signature ? s.drag.signature() : 0};
}

std::vector<ShownWindow> WindowsNow() {
  std::vector<ShownWindow> windows;
  for (const wm::WindowRecord* w : wm::Windows()) {
    UInt64 hash = Mix(kSignatureStart, w);
    hash = Mix(hash, w->number);
    hash = Mix(hash, w->visible);
    hash = Mix(hash, w->hilited);
    hash = Mix(hash, w->goAway);
    hash = Mix(hash, w->procID);
    hash = Mix(hash, w->windowClass);
    hash = Mix(hash, w->kind);
    hash = Mix(hash, w->content);
    hash = Mix(hash, w->pressedPart);
    hash = Mix(hash, w->title.data(), w->title.size());
    hash = Mix(hash, w->title.size());
    hash = Mix(hash, w->pixels.Data());
    hash = Mix(hash, w->pixels.Size());
    const Rect structure = wm::StructureOf(*w);
    // The windows in front that cover part of it: a change among them (one brought forward, sent
    // behind or gone) changes what shows of it.
    for (const ShownWindow& before : windows) {
      Rect both{};
      if (before.visible && SectRect(&before.structure, &structure, &both)) hash = Mix(hash, before.window);
    }
    windows.push_back({w, hash, structure, w->visible});
  }
  return windows;
}

// What changed among the windows since the last composite: the places of the windows that changed,
// came or went (where they were and where they are), and the content of those drawn into.
void WindowDamage(const std::vector<ShownWindow>& before, const std::vector<ShownWindow>& now,
                  const std::unordered_set<const void*>& drawn, DamageList& damage, std::vector<Rect>& drawnInto) {
  const auto find = [](const std::vector<ShownWindow>& list, const wm::WindowRecord* w) {
    return std::find_if(list.begin(), list.end(), [w](const ShownWindow& e) { return e.window == w; });
  };
  for (const ShownWindow& old : before) {
    auto same = find(now, old.window);
    if (same != now.end() && same->signature == old.signature) continue;
    if (old.visible) damage.Add(old.structure);
  }
  for (const ShownWindow& w : now) {
    auto same = find(before, w.window);
    if (same == before.end() || same->signature != w.signature) {
      if (w.visible) damage.Add(w.structure);
    } else if (w.visible && w.window->pixels.Data() != nullptr && drawn.count(w.window->pixels.Data()) != 0) {
      damage.Add(w.window->content);
      drawnInto.push_back(w.window->content);
    }
  }
}

// Redraws `area` (global, within the screen): the background, the windows that reach it back to
// front, the menus, the outline and any drag.
void Composite(GrafPtr port, const Rect& area) {
  const State& s = TheState();
  ClipRect(&area);
  FillBackground(**port->portPixMap, area);
  auto& windows = wm::Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->visible) continue;
    const Rect structure = wm::StructureOf(**it);
    Rect meets{};
    if (SectRect(&structure, &area, &meets)) wm::DrawWindow(**it);
  }
  if (s.menus.draw) s.menus.draw();
  if (s.outline) {
    PenNormal();
    PenPat(&qd.gray);
    RGBForeColor(&look::kOutline);
    FrameRect(&s.outlineRect);
    PenNormal();
  }
  if (s.drag.draw) s.drag.draw();
}

SInt32 TileColumns(const host::Framebuffer& fb) { return (fb.width + kTileWidth - 1) / kTileWidth; }
SInt32 TileRows(const host::Framebuffer& fb) { return (fb.height + kTileHeight - 1) / kTileHeight; }
size_t TileCount(const host::Framebuffer& fb) { return size_t(TileColumns(fb)) * size_t(TileRows(fb)); }

// The copy of what was presented is of this screen.
bool ShownIsOf(const host::Framebuffer& fb) {
  const State& s = TheState();
  return fb.base && fb.width > 0 && fb.height > 0 && s.shownHost == host::HostGeneration() &&
         s.shownWidth == fb.width && s.shownHeight == fb.height &&
         s.shown.Size() == TileCount(fb) * kTileBytes;
}

// The tiles (of `columns` × `rows`) that meet the areas.
std::vector<UInt8> TilesMeeting(const host::Framebuffer& fb, const std::vector<Rect>& areas, SInt32 columns,
                                SInt32 rows) {
  std::vector<UInt8> meets(size_t(columns) * size_t(rows), 0);
  for (const Rect& a : areas) {
    const SInt32 left = std::max<SInt32>(a.left, 0), top = std::max<SInt32>(a.top, 0);
    const SInt32 right = std::min<SInt32>(a.right, fb.width), bottom = std::min<SInt32>(a.bottom, fb.height);
    if (left >= right || top >= bottom) continue;
    for (SInt32 row = top / kTileHeight; row <= (bottom - 1) / kTileHeight; ++row) {
      for (SInt32 column = left / kTileWidth; column <= (right - 1) / kTileWidth; ++column) {
        meets[size_t(row) * size_t(columns) + size_t(column)] = 1;
      }
    }
  }
  return meets;
}

// A tile's place in the copy of what was presented: its rows one after the other, each
// `kTileWidth` pixels apart.
UInt8* ShownTile(SInt32 column, SInt32 row, const host::Framebuffer& fb) {
  return TheState().shown.Data() + (size_t(row) * size_t(TileColumns(fb)) + size_t(column)) * kTileBytes;
}

// Takes one tile of the screen into the copy of what was presented.
void KeepTile(const host::Framebuffer& fb, SInt32 column, SInt32 row) {
  const SInt32 left = column * kTileWidth, top = row * kTileHeight;
  const SInt32 right = std::min(left + kTileWidth, fb.width), bottom = std::min(top + kTileHeight, fb.height);
  UInt8* to = ShownTile(column, row, fb);
  for (SInt32 y = top; y < bottom; ++y) {
    std::memcpy(to + size_t(y - top) * kTileWidth * 4, fb.base + size_t(y) * size_t(fb.rowBytes) + size_t(left) * 4,
                size_t(right - left) * 4);
  }
}

// The tile of the screen differs from its copy of what was presented.
bool TileDiffers(const host::Framebuffer& fb, SInt32 column, SInt32 row) {
  const SInt32 left = column * kTileWidth, top = row * kTileHeight;
  const SInt32 right = std::min(left + kTileWidth, fb.width), bottom = std::min(top + kTileHeight, fb.height);
  const UInt8* kept = ShownTile(column, row, fb);
  for (SInt32 y = top; y < bottom; ++y) {
    if (std::memcmp(fb.base + size_t(y) * size_t(fb.rowBytes) + size_t(left) * 4,
                    kept + size_t(y - top) * kTileWidth * 4, size_t(right - left) * 4) != 0) {
      return true;
    }
  }
  return false;
}

// Before a composite redraws `areas` over a screen that holds what was presented: the tiles it will
// redraw that have no copy yet take theirs from the screen.
void KeepPresentedTiles(const host::Framebuffer& fb, const std::vector<Rect>& areas) {
  State& s = TheState();
  if (!ShownIsOf(fb)) return;
  const SInt32 columns = TileColumns(fb), rows = TileRows(fb);
  const std::vector<UInt8> meets = TilesMeeting(fb, areas, columns, rows);
  for (SInt32 row = 0; row < rows; ++row) {
    for (SInt32 column = 0; column < columns; ++column) {
      const size_t tile = size_t(row) * size_t(columns) + size_t(column);
      if (!meets[tile] || s.tileKept[tile]) continue;
      KeepTile(fb, column, row);
      s.tileKept[tile] = 1;
    }
  }
}

// The tiles of the framebuffer that differ from what was presented, joined into rectangles; what
// was presented takes them on. A redrawn tile with no copy of what was presented is sent as it is.
std::vector<host::HostRect> Damage(const host::Framebuffer& fb, const std::vector<Rect>& areas) {
  State& s = TheState();
  if (!fb.base || fb.width <= 0 || fb.height <= 0) return {};
  const SInt32 columns = TileColumns(fb), rows = TileRows(fb);
  if (!ShownIsOf(fb)) {
    // Mapped, not written: a tile's copy is written when the tile is first drawn into or redrawn whole.
    s.shown = host::PixelBuffer(TileCount(fb) * kTileBytes);
    if (!s.shown.Data()) throw std::bad_alloc();
    s.tileKept.assign(size_t(columns) * size_t(rows), 0);
    s.shownHost = host::HostGeneration();
    s.shownWidth = fb.width;
    s.shownHeight = fb.height;
    return {host::HostRect{0, 0, fb.width, fb.height}};
  }
  // Only the tiles that meet a redrawn area can differ.
  const std::vector<UInt8> redrawn = TilesMeeting(fb, areas, columns, rows);
  std::vector<host::HostRect> rects;
  size_t bandStart = 0;  // the rectangles that reach the band being compared
  for (SInt32 top = 0; top < fb.height; top += kTileHeight) {
    const SInt32 bottom = std::min(top + kTileHeight, fb.height);
    const size_t bandFirst = rects.size();
    for (SInt32 left = 0; left < fb.width; left += kTileWidth) {
      const SInt32 right = std::min(left + kTileWidth, fb.width);
      const size_t tile = size_t(top / kTileHeight) * size_t(columns) + size_t(left / kTileWidth);
      if (!redrawn[tile]) continue;
      if (s.tileKept[tile]) {
        if (!TileDiffers(fb, left / kTileWidth, top / kTileHeight)) continue;
        KeepTile(fb, left / kTileWidth, top / kTileHeight);
      }
      if (rects.size() > bandFirst && rects.back().right == left) {
        rects.back().right = right;
      } else {
        rects.push_back({left, top, right, bottom});
      }
    }
    // A run under a run of the same columns in the band above lengthens it.
    std::vector<host::HostRect> band(rects.begin() + std::ptrdiff_t(bandFirst), rects.end());
    rects.resize(bandFirst);
    const size_t nextStart = rects.size();
    for (const host::HostRect& run : band) {
      auto above = std::find_if(rects.begin() + std::ptrdiff_t(bandStart), rects.begin() + std::ptrdiff_t(nextStart),
                                [&run](const host::HostRect& r) {
                                  return r.left == run.left && r.right == run.right && r.bottom == run.top;
                                });
      if (above != rects.begin() + std::ptrdiff_t(nextStart)) {
        above->bottom = run.bottom;
      } else {
        rects.push_back(run);
      }
    }
    // Only rectangles that reached this band can reach the next.
    while (bandStart < rects.size() && rects[bandStart].bottom < bottom) ++bandStart;
  }
  return rects;
}

bool PaceHoldsBack() {
  State& s = TheState();
  if (s.paceDepth == 0 || !s.presentedOnce) return false;
  return host::CurrentHost().Nanoseconds() - s.lastPresent < s.paceInterval;
}

}  // namespace

void SetPresentHook(std::function<void()> hook) { TheState().hook = std::move(hook); }
// Installing a layer redraws the screen; installing it again is no change (its signature tells when
// its drawing changes).
void SetMenuLayer(Layer menus) {
  State& s = TheState();
  if (s.menus.draw == menus.draw && s.menus.signature == menus.signature) return;
  s.menus = menus;
  Invalidate();
}
void SetDragLayer(Layer drag) {
  State& s = TheState();
  if (s.drag.draw == drag.draw && s.drag.signature == drag.signature) return;
  s.drag = drag;
  Invalidate();
}
void Invalidate() { TheState().invalid = true; }

void SetTrackingOutline(const Rect* globalRect) {
  State& s = TheState();
  s.outline = globalRect != nullptr;
  if (globalRect) s.outlineRect = *globalRect;
}

const std::vector<Rect>& LastCompositedAreas() { return TheState().lastAreas; }
UInt64 CompositedPixels() { return TheState().compositedPixels; }

void Present() {
  State& s = TheState();
  if (PaceHoldsBack()) return;
  GrafPtr port = ScreenPort();
  host::Host& host = host::CurrentHost();
  const host::Framebuffer fb = host.Screen();
  std::vector<UInt64> scene = Scene(fb);
  std::vector<ShownWindow> windows = WindowsNow();
  const qdi::DrawnPixels drawn = qdi::TakeDrawnPixels();
  const Rect screen = (**port->portPixMap).bounds;
  // Drawing straight on the screen, or more surfaces drawn than were kept count of, is made good
  // by redrawing it all.
  const bool whole = s.invalid || !s.composited || scene != s.scene || drawn.overflowed ||
                     (fb.base && drawn.bases.count(fb.base) != 0);
  DamageList damage;
  // The areas whose tiles are compared with a copy of what was presented: a redraw of everything
  // and the content of windows drawn into. Where a window came, went, moved or changed its frame,
  // what comes out is sent as it is and its tiles take no copy until they are drawn into.
  std::vector<Rect> compared;
  if (whole) {
    damage.Add(screen);
    compared.push_back(screen);
  } else {
    WindowDamage(s.windows, windows, drawn.bases, damage, compared);
    if (damage.Empty()) {
      // Tests look at every pass through the hook, whether or not it had anything to redraw.
      if (s.hook) s.hook();
      return;
    }
  }
  std::vector<Rect> areas;
  for (const Rect& r : damage.Rects()) {
    Rect onScreen{};
    if (SectRect(&r, &screen, &onScreen)) areas.push_back(onScreen);
  }
  // The screen holds what was presented unless something drew straight on it: then the redrawn
  // tiles with no copy yet are sent as they come out.
  if (!drawn.overflowed && !(fb.base && drawn.bases.count(fb.base) != 0)) KeepPresentedTiles(fb, compared);
  {
    look::PortState state(port);
    for (const Rect& area : areas) {
      Composite(port, area);
      s.compositedPixels += UInt64(area.right - area.left) * UInt64(area.bottom - area.top);
    }
  }
  if (s.hook) s.hook();
  s.scene = std::move(scene);
  s.windows = std::move(windows);
  s.lastAreas = areas;
  // The composite's own drawing on the screen is no change to show.
  qdi::TakeDrawnPixels();
  s.composited = true;
  s.invalid = false;
  s.lastPresent = host.Nanoseconds();
  s.presentedOnce = true;
  const std::vector<host::HostRect> changed = Damage(host.Screen(), areas);
  if (!changed.empty()) host.PresentRects(changed);
}

}  // namespace desk

StPacedPresents::StPacedPresents(double perSecond) {
  desk::State& s = desk::TheState();
  if (s.paceDepth++ == 0) s.paceInterval = perSecond > 0 ? UInt64(1e9 / perSecond) : 0;
}

StPacedPresents::~StPacedPresents() { --desk::TheState().paceDepth; }

void QDFlushPortBuffer(CGrafPtr, RgnHandle) { desk::Present(); }
