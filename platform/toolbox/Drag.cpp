// Drag Manager: in-process drags with their tracking loop, and file drops from the desktop.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/DragInternal.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacDrag.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace {

// One typed piece of data; its bytes are copied when the flavour is added.
struct Flavor {
  FlavorType type = 0;
  FlavorFlags flags = 0;
  std::vector<UInt8> data;
};

// ref is the caller's own identifier, not a position. It is matched by value in ItemOf.
struct DragItem {
  DragItemRef ref = 0;
  Rect bounds{};
  std::vector<Flavor> flavors;
};

// Points are global. origin is where TrackDrag began and mouse is the latest position.
// downModifiers and upModifiers hold the keys at press and release, and modifiers holds the keys
// during the drag.
struct Drag {
  std::vector<DragItem> items;
  DragAttributes attributes = 0;
  SInt16 modifiers = 0, downModifiers = 0, upModifiers = 0;
  Point mouse{}, origin{};
  // The outline as drawn now (global), null when not shown.
  RgnHandle outline = nullptr;
  // The highlight frame (global) and the window it belongs to.
  RgnHandle hilite = nullptr;
  WindowPtr hiliteWindow = nullptr;
};

// A handler with a null window applies to every window.
template <typename Proc>
struct Handler {
  Proc proc;
  WindowPtr window;
  void* refCon;
};

// drags is the set of live drags, which DragOf checks every ref against. Desktop file drops wait
// in drops until DeliverFileDrops.
struct State {
  std::set<Drag*> drags;
  std::vector<Handler<DragTrackingHandlerUPP>> tracking;
  std::vector<Handler<DragReceiveHandlerUPP>> receiving;
  Drag* shown = nullptr;  // the drag whose outline and highlight the desktop draws
  struct Drop {
    std::vector<std::string> paths;
    Point where;
    SInt16 modifiers;
  };
  std::vector<Drop> drops;
  bool layerInstalled = false;
};

State& TheState() {
  static State state;
  return state;
}

// A ref that is not in the set, for example one already disposed, gives null.
Drag* DragOf(DragRef ref) {
  auto* d = reinterpret_cast<Drag*>(ref);
  return TheState().drags.count(d) ? d : nullptr;
}

DragItem* ItemOf(Drag& d, DragItemRef ref) {
  for (DragItem& item : d.items) {
    if (item.ref == ref) return &item;
  }
  return nullptr;
}

const Flavor* FlavorOf(const DragItem& item, FlavorType type) {
  for (const Flavor& f : item.flavors) {
    if (f.type == type) return &f;
  }
  return nullptr;
}

// Looks up item and flavour, answering the Drag Manager's error for whichever is missing.
OSErr Find(DragRef ref, DragItemRef itemRef, FlavorType type, const Flavor** flavor) {
  // flavor is written only once the item is found; callers start it at null.
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  const DragItem* item = ItemOf(*d, itemRef);
  if (!item) return badDragItemErr;
  *flavor = FlavorOf(*item, type);
  return *flavor ? noErr : badDragFlavorErr;
}

// Drawn over the composited screen: the outline inverted, the highlight in the selection colour
// within its window's content.
void DrawLayer() {
  Drag* d = TheState().shown;
  // The shown drag is checked again because it may have been disposed since it was set.
  if (!d || !DragOf(reinterpret_cast<DragRef>(d))) return;
  if (d->hilite && wm::RecordOf(d->hiliteWindow)) {
    Rect content{};
    GetWindowBounds(d->hiliteWindow, kWindowContentRgn, &content);
    // The highlight is clipped to the window's content rectangle.
    RgnHandle clipped = NewRgn();
    RgnHandle area = NewRgn();
    RectRgn(area, &content);
    SectRgn(d->hilite, area, clipped);
    RGBForeColor(&look::kHilite);
    PaintRgn(clipped);
    DisposeRgn(area);
    DisposeRgn(clipped);
  }
  if (d->outline) {
    PenNormal();
    // The outline is drawn with patXor, so each pixel it covers is inverted.
    PenMode(patXor);
    PaintRgn(d->outline);
    PenNormal();
  }
}

// A drag shown moves with the mouse: it counts as changed on every pass.
UInt64 LayerSignature() {
  // Any shown drag gives a new value on each call, so the desktop redraws the layer every pass.
  // Nothing shown gives 0.
  static UInt64 moving = 0;
  return TheState().shown ? ++moving : 0;
}

// A window going away takes its handlers and any highlight in it along.
void ForgetWindow(WindowPtr window) {
  // Global handlers, those with a null window, are kept.
  State& s = TheState();
  std::erase_if(s.tracking, [window](const auto& h) { return h.window == window; });
  std::erase_if(s.receiving, [window](const auto& h) { return h.window == window; });
  for (Drag* d : s.drags) {
    if (d->hiliteWindow == window && d->hilite) {
      DisposeRgn(d->hilite);
      d->hilite = nullptr;
      d->hiliteWindow = nullptr;
    }
  }
}

// On the first call it installs the drawing layer and the window dispose hook. Show(nullptr) only
// does that installing.
void Show(Drag* d) {
  State& s = TheState();
  if (!s.layerInstalled) {
    desk::SetDragLayer({&DrawLayer, &LayerSignature});
    wm::AddWindowDisposeHook(&ForgetWindow);
    s.layerInstalled = true;
  }
  s.shown = d;
}

// The window's own handlers come first in install order, then the global ones. The result is a
// copy.
template <typename Proc>
std::vector<Handler<Proc>> HandlersFor(const std::vector<Handler<Proc>>& all, WindowPtr window) {
  std::vector<Handler<Proc>> out;
  for (const auto& h : all) {
    if (h.window == window) out.push_back(h);
  }
  for (const auto& h : all) {
    if (!h.window) out.push_back(h);
  }
  return out;
}

void Track(Drag& d, DragTrackingMessage message, WindowPtr window) {
  // Copied first: a handler may install or remove handlers.
  for (const auto& h : HandlersFor(TheState().tracking, window)) {
    // The window is checked before each call, because an earlier handler may have disposed it.
    if (wm::RecordOf(window)) h.proc(message, window, h.refCon, reinterpret_cast<DragRef>(&d));
  }
}

// The first handler that answers noErr accepts the drop, and the rest are not called. The search
// stops if the window goes away.
bool Receive(Drag& d, WindowPtr window) {
  for (const auto& h : HandlersFor(TheState().receiving, window)) {
    if (!wm::RecordOf(window)) return false;
    if (h.proc(window, h.refCon, reinterpret_cast<DragRef>(&d)) == noErr) return true;
  }
  return false;
}

// Global handlers count too, so with any global handler installed every window is a drop target.
bool HasHandlers(WindowPtr window) {
  return !HandlersFor(TheState().tracking, window).empty() || !HandlersFor(TheState().receiving, window).empty();
}

// The desk and the menu bar count as no window.
WindowPtr WindowUnder(Point global) {
  WindowPtr window = nullptr;
  const WindowPartCode part = FindWindow(global, &window);
  return part == inDesk || part == inMenuBar ? nullptr : window;
}

// The calls come in a fixed order: enter handler, then enter window. Leave runs them in reverse
// and drops any highlight in that window.
void Enter(Drag& d, WindowPtr window) {
  Track(d, kDragTrackingEnterHandler, window);
  Track(d, kDragTrackingEnterWindow, window);
}

void Leave(Drag& d, WindowPtr window) {
  Track(d, kDragTrackingLeaveWindow, window);
  Track(d, kDragTrackingLeaveHandler, window);
  if (d.hiliteWindow == window) HideDragHilite(reinterpret_cast<DragRef>(&d));
}

// The same proc on the same window is a duplicate whatever its refCon; the same proc on another
// window is allowed.
template <typename Proc>
OSErr Install(std::vector<Handler<Proc>>& list, Proc proc, WindowPtr window, void* refCon) {
  if (!proc) return paramErr;
  for (const auto& h : list) {
    if (h.proc == proc && h.window == window) return duplicateHandlerErr;
  }
  list.push_back({proc, window, refCon});
  return noErr;
}

// Removes only the first match.
template <typename Proc>
OSErr Remove(std::vector<Handler<Proc>>& list, Proc proc, WindowPtr window) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->proc == proc && it->window == window) {
      list.erase(it);
      return noErr;
    }
  }
  return handlerNotFoundErr;
}

bool ModalWindowUp() {
  for (wm::WindowRecord* w : wm::Windows()) {
    if (w->visible && wm::LayerOf(*w) == wm::Layer::kModal) return true;
  }
  return false;
}

// With no window under the drop point, or a window with no handlers, the paths go out as a launch
// event instead. Otherwise each path that resolves becomes one item, with refs 0, 1, 2 counting
// only the files that resolved. A file whose info cannot be read keeps type, creator and flags at
// zero.
void DeliverDrop(const State::Drop& drop) {
  WindowPtr window = WindowUnder(drop.where);
  if (!window || !HasHandlers(window)) {
    std::vector<const char*> paths;
    for (const std::string& p : drop.paths) paths.push_back(p.c_str());
    AEPostLaunchEvent(int(paths.size()), paths.data());
    return;
  }
  DragRef ref = nullptr;
  if (NewDrag(&ref) != noErr) return;
  Drag& d = *DragOf(ref);
  DragItemRef item = 0;
  for (const std::string& path : drop.paths) {
    HFSFlavor flavor{};
    if (FSSpecFromPath(path.c_str(), &flavor.fileSpec) != noErr) continue;
    FInfo info{};
    if (FSpGetFInfo(&flavor.fileSpec, &info) == noErr) {
      flavor.fileType = info.fdType;
      flavor.fileCreator = info.fdCreator;
      flavor.fdFlags = info.fdFlags;
    }
    if (AddDragItemFlavor(ref, item, kDragFlavorTypeHFS, &flavor, sizeof flavor, 0) == noErr) ++item;
  }
  // The drop is played as a single step: enter, one in-window call, leave, then receive.
  if (item > 0) {
    // From another program: none of the sender attributes.
    d.mouse = d.origin = drop.where;
    d.modifiers = d.downModifiers = d.upModifiers = drop.modifiers;
    Show(&d);
    Enter(d, window);
    Track(d, kDragTrackingInWindow, window);
    Leave(d, window);
    Receive(d, window);
    TheState().shown = nullptr;
  }
  DisposeDrag(ref);
}

}  // namespace

namespace drag {

// An empty list is ignored.
void QueueFileDrop(const std::vector<std::string>& paths, Point where, UInt16 modifiers) {
  if (paths.empty()) return;
  TheState().drops.push_back({paths, where, SInt16(modifiers)});
}

// Drops wait while a drag is shown or a modal window is up. The queue is moved out first, so drops
// queued by handlers during delivery wait for the next call.
void DeliverFileDrops() {
  State& s = TheState();
  if (s.drops.empty() || s.shown || ModalWindowUp()) return;
  auto drops = std::move(s.drops);
  s.drops.clear();
  for (const auto& drop : drops) DeliverDrop(drop);
}

}  // namespace drag

// Show(TheState().shown) keeps the shown drag and only makes sure the dispose hook is installed,
// so handlers of windows disposed later are forgotten.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowPtr window, void* refCon) {
  Show(TheState().shown);
  return Install(TheState().tracking, handler, window, refCon);
}
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowPtr window, void* refCon) {
  Show(TheState().shown);
  return Install(TheState().receiving, handler, window, refCon);
}
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowPtr window) {
  return Remove(TheState().tracking, handler, window);
}
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowPtr window) {
  return Remove(TheState().receiving, handler, window);
}

// *drag stays null on failure.
OSErr NewDrag(DragRef* drag) {
  if (!drag) return paramErr;
  *drag = nullptr;
  Drag* d = new (std::nothrow) Drag;
  if (!d) return memFullErr;
  TheState().drags.insert(d);
  *drag = reinterpret_cast<DragRef>(d);
  return noErr;
}

// Any later use of ref gets badDragRefErr.
OSErr DisposeDrag(DragRef ref) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  State& s = TheState();
  if (s.shown == d) s.shown = nullptr;
  if (d->outline) DisposeRgn(d->outline);
  if (d->hilite) DisposeRgn(d->hilite);
  s.drags.erase(d);
  delete d;
  return noErr;
}

// The first flavour added under a new itemRef creates that item. A type already on the item is
// rejected. A size of 0 with null data is allowed.
OSErr AddDragItemFlavor(DragRef ref, DragItemRef itemRef, FlavorType type, const void* data, Size size,
                        FlavorFlags flags) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (size < 0 || (size > 0 && !data)) return paramErr;
  DragItem* item = ItemOf(*d, itemRef);
  if (item && FlavorOf(*item, type)) return duplicateFlavorErr;
  Flavor flavor;
  flavor.type = type;
  flavor.flags = flags;
  try {
    const auto* bytes = static_cast<const UInt8*>(data);
    flavor.data.assign(bytes, bytes + size);
    if (!item) {
      d->items.push_back(DragItem{itemRef, Rect{}, {}});
      item = &d->items.back();
    }
    item->flavors.push_back(std::move(flavor));
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

OSErr SetDragItemBounds(DragRef ref, DragItemRef itemRef, const Rect* bounds) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  DragItem* item = ItemOf(*d, itemRef);
  if (!item) return badDragItemErr;
  if (!bounds) return paramErr;
  item->bounds = *bounds;
  return noErr;
}

OSErr GetDragItemBounds(DragRef ref, DragItemRef itemRef, Rect* bounds) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  DragItem* item = ItemOf(*d, itemRef);
  if (!item) return badDragItemErr;
  if (!bounds) return paramErr;
  *bounds = item->bounds;
  return noErr;
}

OSErr CountDragItems(DragRef ref, UInt16* count) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (!count) return paramErr;
  *count = UInt16(std::min<size_t>(d->items.size(), 0xFFFF));
  return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef ref, UInt16 index, DragItemRef* item) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (!item) return paramErr;
  // Positions are 1-based, in the order the items were created.
  if (index < 1 || index > d->items.size()) return badDragItemErr;
  *item = d->items[index - 1].ref;
  return noErr;
}

OSErr CountDragItemFlavors(DragRef ref, DragItemRef itemRef, UInt16* count) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  const DragItem* item = ItemOf(*d, itemRef);
  if (!item) return badDragItemErr;
  if (!count) return paramErr;
  *count = UInt16(item->flavors.size());
  return noErr;
}

OSErr GetFlavorType(DragRef ref, DragItemRef itemRef, UInt16 index, FlavorType* type) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  const DragItem* item = ItemOf(*d, itemRef);
  if (!item) return badDragItemErr;
  if (!type) return paramErr;
  if (index < 1 || index > item->flavors.size()) return badDragFlavorErr;
  *type = item->flavors[index - 1].type;
  return noErr;
}

OSErr GetFlavorFlags(DragRef ref, DragItemRef item, FlavorType type, FlavorFlags* flags) {
  const Flavor* f = nullptr;
  const OSErr err = Find(ref, item, type, &f);
  // flags is 0 when the flavour is missing, and the lookup error is still returned.
  if (flags) *flags = f ? f->flags : 0;
  return err;
}

OSErr GetFlavorDataSize(DragRef ref, DragItemRef item, FlavorType type, Size* size) {
  const Flavor* f = nullptr;
  const OSErr err = Find(ref, item, type, &f);
  if (size) *size = f ? Size(f->data.size()) : 0;
  // A null size answers paramErr even when the flavour exists.
  return size ? err : OSErr(paramErr);
}

OSErr GetFlavorData(DragRef ref, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset) {
  if (!size || *size < 0 || (*size > 0 && !data)) return paramErr;
  const Flavor* f = nullptr;
  if (OSErr err = Find(ref, item, type, &f)) {
    *size = 0;
    return err;
  }
  // Example: a 10-byte flavour, offset 4 and *size 100 copy 6 bytes and set *size to 6. An offset
  // at or past the end copies nothing and still answers noErr.
  const size_t available = offset < f->data.size() ? f->data.size() - offset : 0;
  const Size n = std::min<Size>(*size, Size(available));
  if (n > 0) std::memcpy(data, f->data.data() + offset, size_t(n));
  *size = n;
  return noErr;
}

OSErr GetDragAttributes(DragRef ref, DragAttributes* attributes) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (!attributes) return paramErr;
  *attributes = d->attributes;
  return noErr;
}

OSErr GetDragModifiers(DragRef ref, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (modifiers) *modifiers = d->modifiers;
  if (mouseDownModifiers) *mouseDownModifiers = d->downModifiers;
  if (mouseUpModifiers) *mouseUpModifiers = d->upModifiers;
  return noErr;
}

OSErr GetDragMouse(DragRef ref, Point* mouse, Point* pinned) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (mouse) *mouse = d->mouse;
  if (pinned) *pinned = d->mouse;
  return noErr;
}

OSErr GetDragOrigin(DragRef ref, Point* origin) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (origin) *origin = d->origin;
  return noErr;
}

OSErr TrackDrag(DragRef ref, const EventRecord* event, RgnHandle outline) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (!event) return paramErr;
  State& s = TheState();
  // Fails while any drag is shown, including one shown only by ShowDragHilite.
  if (s.shown) return paramErr;  // one drag at a time
  d->origin = d->mouse = event->where;
  d->downModifiers = d->modifiers = SInt16(event->modifiers);
  d->upModifiers = 0;
  const WindowPtr sender = WindowUnder(event->where);
  // kDragInsideSenderWindow is set only when the press was over a window.
  d->attributes = kDragInsideSenderApplication | (sender ? DragAttributes(kDragInsideSenderWindow) : 0u);
  if (!d->outline) d->outline = NewRgn();
  if (outline) CopyRgn(outline, d->outline);
  Show(d);

  WindowPtr current = nullptr;
  Point drawnAt = d->origin;
  const auto follow = [&](Point mouse) {
    d->mouse = mouse;
    // The outline moves by the change since it was last drawn. From (100,50) to (110,45), it moves
    // by +10 horizontally and -5 vertically.
    OffsetRgn(d->outline, SInt16(mouse.h - drawnAt.h), SInt16(mouse.v - drawnAt.v));
    drawnAt = mouse;
    WindowPtr under = WindowUnder(mouse);
    // Once set, kDragHasLeftSenderWindow stays set for the rest of the drag.
    if (under != sender && !(d->attributes & kDragHasLeftSenderWindow)) d->attributes |= kDragHasLeftSenderWindow;
    d->attributes = (d->attributes & ~DragAttributes(kDragInsideSenderWindow)) |
                    (under && under == sender ? DragAttributes(kDragInsideSenderWindow) : 0u);
    // On a change of window, the old one gets its leave calls before the new one gets its enter
    // calls.
    if (under != current) {
      if (current) Leave(*d, current);
      current = under;
      if (current) Enter(*d, current);
    }
    // Every pass, moving or not, so the area under a resting mouse keeps its tracking calls.
    if (current) Track(*d, kDragTrackingInWindow, current);
  };
  // One pass runs before the loop, so a click released at once still enters the window under it.
  follow(evq::GlobalMouse());
  while (StillDown()) {
    d->modifiers = SInt16(evq::CurrentModifiers());
    follow(evq::GlobalMouse());
  }
  EventRecord up{};
  // Uses the release event's position and keys when there is one, otherwise the current keys.
  if (evq::TakeRelease(up)) {
    d->upModifiers = SInt16(up.modifiers);
    follow(up.where);
  } else {
    d->upModifiers = SInt16(evq::CurrentModifiers());
  }
  // The outline goes before anything is received, so no handler draws under it.
  SetEmptyRgn(d->outline);
  desk::Present();
  bool accepted = false;
  if (current) {
    Leave(*d, current);
    accepted = Receive(*d, current);
  }
  // A receive handler may have disposed the drag, so d is touched only if it is still live.
  if (DragOf(ref)) {
    if (d->hilite) HideDragHilite(ref);
    s.shown = nullptr;
  }
  desk::Present();
  // Answers userCanceledErr when no window was under the mouse at release or no handler accepted.
  return accepted ? noErr : userCanceledErr;
}

// The frame is in the current port's local coordinates, and the port must be a window. inside
// gives a 2-pixel band just inside the frame's edge, otherwise just outside it. The band is then
// moved to global coordinates by the port's origin.
OSErr ShowDragHilite(DragRef ref, RgnHandle frame, Boolean inside) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (!frame) return paramErr;
  GrafPtr port = nullptr;
  GetPort(&port);
  WindowPtr window = port && wm::RecordOf(reinterpret_cast<WindowPtr>(port)) ? reinterpret_cast<WindowPtr>(port) : nullptr;
  if (!window) return paramErr;
  if (!d->hilite) d->hilite = NewRgn();
  // The band along the region's edge, in global coordinates.
  RgnHandle edge = NewRgn();
  CopyRgn(frame, d->hilite);
  CopyRgn(frame, edge);
  InsetRgn(edge, inside ? 2 : -2, inside ? 2 : -2);
  if (inside) {
    DiffRgn(d->hilite, edge, d->hilite);
  } else {
    DiffRgn(edge, d->hilite, d->hilite);
  }
  DisposeRgn(edge);
  Point origin{0, 0};
  LocalToGlobal(&origin);
  OffsetRgn(d->hilite, origin.h, origin.v);
  d->hiliteWindow = window;
  // Highlighting with no drag shown shows this one, so it can be seen outside TrackDrag.
  if (!TheState().shown) Show(d);
  desk::Present();
  return noErr;
}

// The drag stays shown; only its highlight goes.
OSErr HideDragHilite(DragRef ref) {
  Drag* d = DragOf(ref);
  if (!d) return badDragRefErr;
  if (d->hilite) {
    DisposeRgn(d->hilite);
    d->hilite = nullptr;
  }
  d->hiliteWindow = nullptr;
  desk::Present();
  return noErr;
}
