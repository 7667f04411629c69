// The window list and its layers, window records and their backing stores, activation and the
// update and activate events.

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>

#include "platform/host/Host.h"
#include "platform/toolbox/EventsInternal.h"
#include "platform/toolbox/MacMenus.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/QDInternal.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace wm {

namespace {

// An activate or deactivate still waiting to be handed out as an event.
struct PendingActivate {
  WindowRecord* window;
  bool activate;
};

struct State {
  // Starts at all ones, so the first call resets unless the host reports that same generation.
  UInt64 generation = ~UInt64(0);
  // Front to back, grouped by layer. PlaceInList keeps that grouping.
  std::vector<WindowRecord*> windows;
  // Maps the number carried in update and activate event messages back to its record.
  std::unordered_map<UInt32, WindowRecord*> byNumber;
  std::deque<PendingActivate> activates;
  UInt32 nextNumber = 1;
  bool appActive = true;
};

void DestroyRecord(WindowRecord* w);

// Every access goes through this, so a host change is noticed on first use and its windows are
// destroyed before anything sees them.
State& TheState() {
  static State state;
  // Windows belong to the desktop of the host they were made on; a new host starts empty.
  const UInt64 generation = host::HostGeneration();
  if (state.generation != generation) {
    state.generation = generation;
    for (WindowRecord* w : state.windows) DestroyRecord(w);
    state.windows.clear();
    state.byNumber.clear();
    state.activates.clear();
    state.appActive = true;
  }
  return state;
}

// No procID maps to an alert class here, and any unlisted procID is a document window.
WindowClass ClassOf(SInt16 procID) {
  switch (procID) {
    case dBoxProc:
    case plainDBox:
    case altDBoxProc: return kModalWindowClass;
    case movableDBoxProc: return kMovableModalWindowClass;
    case floatProc:
    case floatGrowProc:
    case floatZoomProc:
    case floatZoomGrowProc: return kFloatingWindowClass;
    default: return kDocumentWindowClass;
  }
}

// A rectangle with negative extent measures 0.
SInt16 Width(const Rect& r) { return SInt16(std::max(0, r.right - r.left)); }
SInt16 Height(const Rect& r) { return SInt16(std::max(0, r.bottom - r.top)); }

void FillBody(host::PixelBuffer& pixels) {
  UInt8* bytes = pixels.Data();
  // Each pixel is 4 bytes: a zero first byte, then the high bytes of red, green and blue. A
  // trailing partial pixel is left alone.
  for (size_t i = 0; i + 3 < pixels.Size(); i += 4) {
    bytes[i] = 0;
    bytes[i + 1] = UInt8(look::kBody.red >> 8);
    bytes[i + 2] = UInt8(look::kBody.green >> 8);
    bytes[i + 3] = UInt8(look::kBody.blue >> 8);
  }
}

// Points the port's pixel map at the backing store, keeping the port's current origin.
void AttachPixels(WindowRecord& w) {
  PixMap& pm = **w.port.portPixMap;
  const SInt16 width = Width(w.content), height = Height(w.content);
  // The bounds' top-left is the port's local origin and survives the resize. Only the extent
  // follows the content size.
  const SInt16 left = pm.bounds.left, top = pm.bounds.top;
  pm.baseAddr = reinterpret_cast<Ptr>(w.pixels.Data());
  pm.rowBytes = SInt32(width) * 4;
  pm.bounds = {top, left, SInt16(top + height), SInt16(left + width)};
  pm.pixelType = 16;
  pm.pixelSize = 32;
  pm.cmpCount = 3;
  pm.cmpSize = 8;
  pm.pixelFormat = 32;
  pm.pmTable = nullptr;
  w.port.portRect = pm.bounds;
  // During an update the visRgn holds the update region set by BeginUpdate, so it is left
  // untouched.
  if (!w.updating) RectRgn(w.port.visRgn, &pm.bounds);
  w.port.portGlobalOrigin = {w.content.top, w.content.left};
}

// A window is never larger than a few screens; a store beyond this is a mistake to refuse, not
// memory to take.
constexpr size_t kMaxStoreBytes = size_t(256) << 20;

// A store of the size, written with the body unless `write` is false.
bool AllocatePixels(host::PixelBuffer& pixels, SInt16 width, SInt16 height, bool write = true) {
  // Negative sizes count as 0. For example, 1000 by 800 takes 3,200,000 bytes.
  const size_t bytes = size_t(std::max<SInt16>(width, 0)) * size_t(std::max<SInt16>(height, 0)) * 4;
  if (bytes > kMaxStoreBytes) return false;
  host::PixelBuffer made(bytes);
  // A zero-byte store succeeds even with no data.
  if (bytes > 0 && !made.Data()) return false;
  // The caller's buffer is replaced only on success, so a failed resize keeps the old pixels.
  pixels = std::move(made);
  if (write) FillBody(pixels);
  return true;
}

// The windows whose store has yet to have the body written (`WindowRecord::bodyUnwritten`).
std::vector<WindowRecord*>& Unwritten() {
  static std::vector<WindowRecord*> unwritten;
  return unwritten;
}

void BeforeTaking(const void* base);

void ForgetUnwritten(WindowRecord& w) {
  if (!w.bodyUnwritten) return;
  w.bodyUnwritten = false;
  auto& unwritten = Unwritten();
  unwritten.erase(std::remove(unwritten.begin(), unwritten.end(), &w), unwritten.end());
  // The hook is registered with qdi only while some store is unwritten.
  if (unwritten.empty()) qdi::SetBeforeTaking(nullptr);
}

void LeaveBodyUnwritten(WindowRecord& w) {
  if (w.bodyUnwritten) return;
  w.bodyUnwritten = true;
  Unwritten().push_back(&w);
  qdi::SetBeforeTaking(&BeforeTaking);
}

void WriteBody(WindowRecord& w) {
  if (!w.bodyUnwritten) return;
  ForgetUnwritten(w);
  FillBody(w.pixels);
}

// The store whose data address matches base is filled with the body before anything else proceeds.
// Only the first match is handled.
void BeforeTaking(const void* base) {
  for (WindowRecord* w : Unwritten()) {
    if (w->pixels.Data() == base) {
      WriteBody(*w);
      return;
    }
  }
}

std::vector<WindowDisposeHook>& DisposeHooks() {
  static std::vector<WindowDisposeHook> hooks;
  return hooks;
}

std::vector<WindowRecord*>& HeldUpdates() {
  static std::vector<WindowRecord*> held;
  return held;
}

void DestroyRecord(WindowRecord* w) {
  // Hooks run first, while the port is still open.
  for (WindowDisposeHook hook : DisposeHooks()) hook(&w->port);
  // The record also leaves the unwritten and held lists so neither keeps a dangling pointer.
  // Callers must already have taken it out of the window list, the number map and the pending
  // activates.
  ForgetUnwritten(*w);
  auto& held = HeldUpdates();
  held.erase(std::remove(held.begin(), held.end(), w), held.end());
  CloseCPort(&w->port);
  DisposeRgn(w->updateRgn);
  delete w;
}

void QueueActivate(WindowRecord* w, bool activate) {
  auto& pending = TheState().activates;
  // A change that undoes one the application has not heard of yet cancels it.
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->window == w && it->activate != activate) {
      pending.erase(it);
      return;
    }
  }
  pending.push_back({w, activate});
}

// Keeps the layers in order: a window goes to `index` clamped into its layer's span.
void PlaceInList(WindowRecord* w, size_t index) {
  auto& list = TheState().windows;
  // The window is removed first, so index and the layer span refer to the list without it.
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  const Layer layer = LayerOf(*w);
  size_t first = 0;
  while (first < list.size() && LayerOf(*list[first]) < layer) ++first;
  size_t last = first;
  while (last < list.size() && LayerOf(*list[last]) == layer) ++last;
  // Asking for an index outside the window's layer lands at the nearest end of that layer's span:
  // index 0 gives the front of its own layer.
  index = std::clamp(index, first, last);
  list.insert(list.begin() + ptrdiff_t(index), w);
}

size_t IndexOf(const WindowRecord* w) {
  auto& list = TheState().windows;
  // A window not in the list gives the list's size.
  return size_t(std::find(list.begin(), list.end(), w) - list.begin());
}

}  // namespace

std::vector<WindowRecord*>& Windows() { return TheState().windows; }

WindowRecord* RecordOf(WindowPtr window) {
  if (!window) return nullptr;
  auto& list = TheState().windows;
  auto* w = reinterpret_cast<WindowRecord*>(window);
  // A pointer counts only if its record is in the list, so stale or unknown pointers give nullptr.
  return std::find(list.begin(), list.end(), w) != list.end() ? w : nullptr;
}

Layer LayerOf(const WindowRecord& w) {
  switch (w.windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass: return Layer::kModal;
    case kFloatingWindowClass: return Layer::kFloating;
    default: return Layer::kDocument;
  }
}

bool ApplicationActive() { return TheState().appActive; }

// Rules: nothing is active while the application is inactive. If a visible modal exists, only the
// frontmost visible one is active. Otherwise the frontmost visible document window and every
// visible floating window are active.
void UpdateActivation() {
  State& s = TheState();
  WindowRecord* frontModal = nullptr;
  WindowRecord* frontDocument = nullptr;
  for (WindowRecord* w : s.windows) {
    if (!w->visible) continue;
    if (LayerOf(*w) == Layer::kModal && !frontModal) frontModal = w;
    if (LayerOf(*w) == Layer::kDocument && !frontDocument) frontDocument = w;
  }
  std::vector<WindowRecord*> activated;
  for (WindowRecord* w : s.windows) {
    bool active = false;
    if (s.appActive && w->visible) {
      active = frontModal ? w == frontModal : (w == frontDocument || LayerOf(*w) == Layer::kFloating);
    }
    // Events are queued only for windows whose state actually changes.
    if (active == w->hilited) continue;
    w->hilited = active;
    if (active) {
      activated.push_back(w);
    } else {
      QueueActivate(w, false);
    }
  }
  // Deactivations first, so the application never holds two active documents at once.
  for (WindowRecord* w : activated) QueueActivate(w, true);
  // A dialog in front takes over from the menu whose item brought it up: the title is let go.
  if (frontModal != nullptr) HiliteMenu(0);
}

// Exact rectangle equality: a one-pixel difference counts as the user state.
bool InStandardState(const WindowRecord& w) { return EqualRect(&w.content, &w.stdState); }

void AddWindowDisposeHook(WindowDisposeHook hook) {
  auto& hooks = DisposeHooks();
  // A hook that is already registered is not added twice.
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

// A held window gets no update events until ReleaseHeldUpdates, which releases every held window
// at once.
void HoldUpdates(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  auto& held = HeldUpdates();
  if (w && std::find(held.begin(), held.end(), w) == held.end()) held.push_back(w);
}

void ReleaseHeldUpdates() { HeldUpdates().clear(); }

}  // namespace wm

namespace desk {

// With remove false the event is only looked at and stays queued. The active flag in modifiers
// reflects the pending change, not the current key state.
bool NextActivateEvent(EventRecord& event, bool remove) {
  auto& pending = wm::TheState().activates;
  if (pending.empty()) return false;
  const wm::PendingActivate a = pending.front();
  if (remove) pending.pop_front();
  event = EventRecord{};
  event.what = activateEvt;
  event.message = a.window->number;
  event.when = TickCount();
  event.where = evq::GlobalMouse();
  event.modifiers = UInt16((evq::CurrentModifiers() & ~activeFlag) | (a.activate ? activeFlag : 0));
  return true;
}

// The update region is not cleared here, so the same window keeps being reported until BeginUpdate
// empties it.
bool NextUpdateEvent(EventRecord& event) {
  const auto& held = wm::HeldUpdates();
  for (wm::WindowRecord* w : wm::Windows()) {
    if (!w->visible || EmptyRgn(w->updateRgn)) continue;
    if (std::find(held.begin(), held.end(), w) != held.end()) continue;
    event = EventRecord{};
    event.what = updateEvt;
    event.message = w->number;
    event.when = TickCount();
    event.where = evq::GlobalMouse();
    event.modifiers = evq::CurrentModifiers();
    return true;
  }
  return false;
}

void ApplicationActivated(bool active) {
  wm::State& s = wm::TheState();
  // A repeated call with the same state changes nothing and queues nothing.
  if (s.appActive == active) return;
  s.appActive = active;
  wm::UpdateActivation();
}

}  // namespace desk

using namespace wm;

// The first argument is ignored. The window starts at the back and is moved per behind only after
// it has a number.
WindowPtr NewCWindow(void*, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowPtr behind, Boolean goAwayFlag, SRefCon refCon) {
  if (!boundsRect) return nullptr;
  State& s = TheState();
  auto* w = new (std::nothrow) WindowRecord;
  if (!w) return nullptr;
  w->procID = procID;
  w->windowClass = ClassOf(procID);
  w->goAway = goAwayFlag;
  w->refCon = refCon;
  w->content = *boundsRect;
  // A negative width or height becomes zero-sized content.
  w->content.right = std::max(w->content.right, w->content.left);
  w->content.bottom = std::max(w->content.bottom, w->content.top);
  w->title = PStringToString(title);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The caller's current port is saved and restored around opening the new port.
  OpenCPort(&w->port);
  // The port's background is the body the window starts with, so erasing and the controls that
  // stand on it match what the window shows.
  w->port.rgbBkColor = look::kBody;
  SetPort(saved);
  w->updateRgn = NewRgn();
  // A half-made record is destroyed before it enters any list. A hidden window's store is
  // allocated without the body, deferring that fill.
  if (!w->port.portPixMap || !w->port.visRgn || !w->port.clipRgn || !w->updateRgn ||
      !AllocatePixels(w->pixels, Width(w->content), Height(w->content), visible)) {
    DestroyRecord(w);
    return nullptr;
  }
  if (!visible) LeaveBodyUnwritten(*w);
  AttachPixels(*w);
  // The whole content starts invalid, so the first update paints all of it.
  SetRectRgn(w->updateRgn, 0, 0, Width(w->content), Height(w->content));
  w->userState = w->content;
  Rect usable;
  GetAvailableWindowPositioningBounds(nullptr, &usable);
  // The standard state fills the usable screen, less the frame and a 4-pixel margin on each side.
  w->stdState = {SInt16(usable.top + TopInset(*w) + 4), SInt16(usable.left + SideInset(*w) + 4),
                 SInt16(usable.bottom - SideInset(*w) - 4), SInt16(usable.right - SideInset(*w) - 4)};
  do {
    w->number = s.nextNumber++;
  } while (w->number == 0 || s.byNumber.count(w->number));
  s.byNumber[w->number] = w;

  size_t index = 0;
  // A null behind puts the window at the back, -1 at the front, and an unknown window also at the
  // front. Each is then clamped to the window's layer.
  if (behind == nullptr) {
    index = s.windows.size();
  } else if (behind != reinterpret_cast<WindowPtr>(-1) && RecordOf(behind)) {
    index = IndexOf(RecordOf(behind)) + 1;
  }
  s.windows.push_back(w);
  PlaceInList(w, index);
  // Visibility is set after placement so UpdateActivation sees the window in its final position.
  w->visible = visible;
  UpdateActivation();
  return &w->port;
}

void DisposeWindow(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  State& s = TheState();
  s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), w), s.windows.end());
  s.byNumber.erase(w->number);
  // Pending activates for the window are dropped so no event names a destroyed record.
  s.activates.erase(std::remove_if(s.activates.begin(), s.activates.end(),
                                   [w](const PendingActivate& a) { return a.window == w; }),
                    s.activates.end());
  DestroyRecord(w);
  // Recomputing afterwards activates whichever window is now in front.
  UpdateActivation();
}

WindowPtr WindowFromEventMessage(UInt32 message) {
  auto& map = TheState().byNumber;
  auto it = map.find(message);
  return it == map.end() ? nullptr : &it->second->port;
}

UInt32 EventMessageForWindow(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w ? w->number : 0;
}

void SelectWindow(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  // Index 0 is clamped to the front of the window's own layer, so a document window never moves
  // ahead of higher layers.
  PlaceInList(w, 0);
  UpdateActivation();
}

void BringToFront(WindowPtr window) { SelectWindow(window); }

void SendBehind(WindowPtr window, WindowPtr behind) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  WindowRecord* b = RecordOf(behind);
  if (b == w) return;
  if (b) {
    // With w removed, IndexOf(b) + 1 is the slot right after b. PlaceInList then clamps it into
    // w's layer.
    TheState().windows.erase(std::find(Windows().begin(), Windows().end(), w));
    PlaceInList(w, IndexOf(b) + 1);
  } else {
    // A null or unknown behind sends the window to the back of its layer.
    PlaceInList(w, Windows().size());
  }
  UpdateActivation();
}

void ShowHide(WindowPtr window, Boolean show) {
  WindowRecord* w = RecordOf(window);
  if (!w || w->visible == bool(show)) return;
  // A window created hidden gets its deferred body before it can show.
  if (show) WriteBody(*w);
  w->visible = show;
  UpdateActivation();
}

void ShowWindow(WindowPtr window) { ShowHide(window, true); }
void HideWindow(WindowPtr window) { ShowHide(window, false); }

Boolean IsWindowVisible(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w && w->visible;
}

Boolean IsWindowHilited(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w && w->hilited;
}

Boolean IsValidWindowPtr(WindowPtr window) { return RecordOf(window) != nullptr; }

WindowPtr FrontWindow() {
  for (WindowRecord* w : Windows()) {
    // The first visible window may be a floating one.
    if (w->visible) return &w->port;
  }
  return nullptr;
}

WindowPtr FrontNonFloatingWindow() {
  for (WindowRecord* w : Windows()) {
    if (w->visible && LayerOf(*w) != Layer::kFloating) return &w->port;
  }
  return nullptr;
}

// Invisible windows are included: the list runs front to back over every window.
WindowPtr GetWindowList() { return Windows().empty() ? nullptr : &Windows().front()->port; }

WindowPtr GetNextWindow(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  if (!w) return nullptr;
  const size_t i = IndexOf(w) + 1;
  return i < Windows().size() ? &Windows()[i]->port : nullptr;
}

OSStatus GetWindowClass(WindowPtr window, WindowClass* outClass) {
  WindowRecord* w = RecordOf(window);
  if (!w || !outClass) return paramErr;
  *outClass = w->windowClass;
  return noErr;
}

void SetWTitle(WindowPtr window, ConstStr255Param title) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  w->title = PStringToString(title);
}

void GetWTitle(WindowPtr window, StringPtr title) {
  WindowRecord* w = RecordOf(window);
  // An unknown window yields an empty title.
  StringToPString(w ? w->title : std::string(), title);
}

SRefCon GetWRefCon(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w ? w->refCon : 0;
}

void SetWRefCon(WindowPtr window, SRefCon refCon) {
  if (WindowRecord* w = RecordOf(window)) w->refCon = refCon;
}

SInt16 GetWindowKind(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w ? w->kind : 0;
}

void SetWindowKind(WindowPtr window, SInt16 kind) {
  if (WindowRecord* w = RecordOf(window)) w->kind = kind;
}

Boolean GetWindowGoAwayFlag(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  return w && w->goAway;
}

void MoveWindow(WindowPtr window, SInt16 hGlobal, SInt16 vGlobal, Boolean front) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  // Only the global position changes. Local coordinates, pixels and the update region stay as they
  // were.
  OffsetRect(&w->content, SInt16(hGlobal - w->content.left), SInt16(vGlobal - w->content.top));
  w->port.portGlobalOrigin = {w->content.top, w->content.left};
  if (front) SelectWindow(window);
}

void SizeWindow(WindowPtr window, SInt16 width, SInt16 height, Boolean fUpdate) {
  WindowRecord* w = RecordOf(window);
  if (!w) return;
  width = std::max<SInt16>(width, 0);
  height = std::max<SInt16>(height, 0);
  const SInt16 oldWidth = Width(w->content), oldHeight = Height(w->content);
  // Asking for the current size does nothing, not even an update.
  if (width == oldWidth && height == oldHeight) return;
  host::PixelBuffer pixels;
  // A store still to be written stays so: all it would keep is the body.
  if (!AllocatePixels(pixels, width, height, !w->bodyUnwritten)) return;
  const SInt16 keepWidth = std::min(width, oldWidth), keepHeight = std::min(height, oldHeight);
  // The overlapping top-left area is copied row by row: going from 100 by 50 to 80 by 60 copies 50
  // rows of 320 bytes each.
  for (SInt16 y = 0; !w->bodyUnwritten && keepWidth > 0 && y < keepHeight; ++y) {
    std::memcpy(pixels.Data() + size_t(y) * size_t(width) * 4, w->pixels.Data() + size_t(y) * size_t(oldWidth) * 4,
                size_t(keepWidth) * 4);
  }
  w->pixels = std::move(pixels);
  w->content.right = SInt16(w->content.left + width);
  w->content.bottom = SInt16(w->content.top + height);
  AttachPixels(*w);
  // What lies outside the new size can never be drawn: it leaves the update region.
  RgnHandle all = NewRgn();
  SetRectRgn(all, 0, 0, width, height);
  SectRgn(w->updateRgn, all, w->updateRgn);
  // The newly exposed area is the new rectangle minus the kept one, for example the 80-by-10 strip
  // at the bottom.
  if (fUpdate) {
    RgnHandle old = NewRgn();
    SetRectRgn(old, 0, 0, keepWidth, keepHeight);
    DiffRgn(all, old, all);
    UnionRgn(w->updateRgn, all, w->updateRgn);
    DisposeRgn(old);
  }
  DisposeRgn(all);
}

CGrafPtr GetWindowPort(WindowPtr window) { return RecordOf(window) ? window : nullptr; }

Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds) {
  WindowRecord* w = RecordOf(window);
  if (w && bounds) *bounds = w->port.portRect;
  return bounds;
}

OSStatus GetWindowBounds(WindowPtr window, WindowRegionCode regionCode, Rect* globalBounds) {
  WindowRecord* w = RecordOf(window);
  if (!w || !globalBounds) return paramErr;
  switch (regionCode) {
    case kWindowStructureRgn: *globalBounds = StructureOf(*w); break;
    case kWindowContentRgn: *globalBounds = w->content; break;
    case kWindowTitleBarRgn:
    case kWindowTitleTextRgn: *globalBounds = TitleBarOf(*w); break;
    case kWindowCloseBoxRgn: *globalBounds = CloseBoxOf(*w); break;
    case kWindowZoomBoxRgn: *globalBounds = ZoomBoxOf(*w); break;
    case kWindowGrowRgn: *globalBounds = GrowBoxOf(*w); break;
    default: return paramErr;
  }
  return noErr;
}

OSStatus GetWindowRegion(WindowPtr window, WindowRegionCode regionCode, RgnHandle region) {
  Rect r;
  if (!region) return paramErr;
  const OSStatus err = GetWindowBounds(window, regionCode, &r);
  if (err == noErr) RectRgn(region, &r);
  return err;
}

void SetWindowStandardState(WindowPtr window, const Rect* rect) {
  if (WindowRecord* w = RecordOf(window); w && rect) w->stdState = *rect;
}

Rect* GetWindowStandardState(WindowPtr window, Rect* rect) {
  if (WindowRecord* w = RecordOf(window); w && rect) *rect = w->stdState;
  return rect;
}

void SetWindowUserState(WindowPtr window, const Rect* rect) {
  if (WindowRecord* w = RecordOf(window); w && rect) w->userState = *rect;
}

Rect* GetWindowUserState(WindowPtr window, Rect* rect) {
  if (WindowRecord* w = RecordOf(window); w && rect) *rect = w->userState;
  return rect;
}

namespace {

// Local coordinates of the window's port to pixel coordinates of its backing store.
Point PixelOffset(const WindowRecord& w) {
  // The pixmap bounds give the local coordinates of pixel (0, 0). With bounds left at -10, local h
  // = -10 is pixel column 0.
  const Rect& b = (**w.port.portPixMap).bounds;
  return {b.top, b.left};
}

// The update region is kept in pixel coordinates, so the local region is shifted and then clipped
// to the store before being added or removed.
OSStatus ChangeUpdate(WindowPtr window, RgnHandle local, bool add) {
  WindowRecord* w = RecordOf(window);
  if (!w || !local) return paramErr;
  RgnHandle pixels = NewRgn();
  CopyRgn(local, pixels);
  const Point o = PixelOffset(*w);
  OffsetRgn(pixels, SInt16(-o.h), SInt16(-o.v));
  RgnHandle all = NewRgn();
  SetRectRgn(all, 0, 0, Width(w->content), Height(w->content));
  SectRgn(pixels, all, pixels);
  if (add) {
    UnionRgn(w->updateRgn, pixels, w->updateRgn);
  } else {
    DiffRgn(w->updateRgn, pixels, w->updateRgn);
  }
  DisposeRgn(all);
  DisposeRgn(pixels);
  return noErr;
}

OSStatus ChangeUpdate(WindowPtr window, const Rect* bounds, bool add) {
  if (!bounds) return paramErr;
  RgnHandle r = NewRgn();
  RectRgn(r, bounds);
  const OSStatus err = ChangeUpdate(window, r, add);
  DisposeRgn(r);
  return err;
}

}  // namespace

OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds) { return ChangeUpdate(window, bounds, true); }
OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region) { return ChangeUpdate(window, region, true); }
OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds) { return ChangeUpdate(window, bounds, false); }
OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region) { return ChangeUpdate(window, region, false); }

void GetWindowUpdateRgn(WindowPtr window, RgnHandle region) {
  WindowRecord* w = RecordOf(window);
  // A null region does nothing, and an unknown window empties the region.
  if (!region) return;
  if (!w) {
    SetEmptyRgn(region);
    return;
  }
  CopyRgn(w->updateRgn, region);
  const Point o = PixelOffset(*w);
  // The result is in the port's local coordinates, the reverse of ChangeUpdate's shift.
  OffsetRgn(region, o.h, o.v);
}

void BeginUpdate(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  // A nested BeginUpdate is ignored, so the region set by the first call stands.
  if (!w || w->updating) return;
  w->updating = true;
  // Drawing is limited to what was invalid, and emptying the update region stops NextUpdateEvent
  // from reporting the window again.
  CopyRgn(w->updateRgn, w->port.visRgn);
  const Point o = PixelOffset(*w);
  OffsetRgn(w->port.visRgn, o.h, o.v);
  SetEmptyRgn(w->updateRgn);
}

void EndUpdate(WindowPtr window) {
  WindowRecord* w = RecordOf(window);
  if (!w || !w->updating) return;
  w->updating = false;
  // The visRgn returns to the whole port.
  RectRgn(w->port.visRgn, &(**w->port.portPixMap).bounds);
}

void KeepWindowsReachable() {
  Rect room{};
  GetAvailableWindowPositioningBounds(nullptr, &room);
  for (WindowPtr window = GetWindowList(); window != nullptr; window = GetNextWindow(window)) {
    WindowRecord* w = RecordOf(window);
    if (!w) continue;
    const Rect frame = StructureOf(*w);
    const SInt32 width = frame.right - frame.left, height = frame.bottom - frame.top;
    // The frame is pulled inside the room. When wider than the room it aligns to room.left, since
    // the max is applied last. For example, with an 800-wide room, a 100-wide frame at 750 moves
    // to 700.
    const SInt32 left = std::max<SInt32>(std::min<SInt32>(frame.left, room.right - width), room.left);
    const SInt32 top = std::max<SInt32>(std::min<SInt32>(frame.top, room.bottom - height), room.top);
    if (left == frame.left && top == frame.top) continue;
    MoveWindow(window, SInt16(w->content.left + (left - frame.left)), SInt16(w->content.top + (top - frame.top)),
               false);
  }
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle, Rect* availableRect) {
  if (!availableRect) return paramErr;
  *availableRect = qd.screenBits.bounds;
  GDHandle device = GetMainDevice();  // brings the screen's size up to date
  *availableRect = (**device).gdRect;
  // The menu bar strip is removed from the top. The top is capped at the bottom so the rectangle
  // never turns inside out.
  availableRect->top = std::min<SInt16>(SInt16(availableRect->top + look::kMenuBarHeight), availableRect->bottom);
  return noErr;
}
