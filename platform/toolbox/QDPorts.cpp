/*
 * Binds the drawing-port model to the host framebuffer. EnsureScreen builds one device, its pixel
 * map and one screen port on first use, and rebuilds their geometry whenever the host, base
 * address or size of the framebuffer changes. The port and device getters go through CurrentPort,
 * so the screen is in place before a port is read. A registry of pointers tells pixel maps from
 * one-bit bitmaps; SurfaceOf uses it to choose depth and colour table for the drawing code.
 * NoteDrawing records which pixel bases were drawn since the last TakeDrawnPixels and gives up
 * past a bound. Ports own their pixel map handle and two regions, created by OpenCPort and freed
 * by CloseCPort.
 */
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/host/Host.h"
#include "platform/toolbox/QDInternal.h"

// qd.thePort starts null. EnsureScreen points it at the screen port the first time that port is
// opened, and CloseCPort falls back to that port.
QDGlobals qd = {
    nullptr,
    {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},
    // The standard arrow: tip at (1, 1), black with a white outline.
    {{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600,
      0x0300, 0x0300, 0x0000},
     {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFE0, 0xFE00, 0xEF00, 0xCF00,
      0x0780, 0x0780, 0x0380},
     {1, 1}},
    {nullptr, 0, {0, 0, 0, 0}},
    1,
};

namespace qdi {

namespace {

// Holds the pointers registered through RegisterPixMap; NewPixMapHandle and OpenCPort both
// register. It is built on first use. IsPixMap treats any pointer absent from it as a one-bit
// BitMap.
std::unordered_set<const BitMap*>& PixMaps() {
  static std::unordered_set<const BitMap*> maps;
  return maps;
}

// Holds the last value passed to SetQDError and is returned by QDError; nothing in this file
// resets it.
OSErr gQDError = noErr;

// The desktop: one device, one pixel map over the host's framebuffer, one port drawing on it.
struct Screen {
  // host, base, width and height record the framebuffer the screen was last built for. The -1
  // sizes keep the first comparison in EnsureScreen from matching.
  host::Host* host = nullptr;
  UInt8* base = nullptr;
  SInt32 width = -1;
  SInt32 height = -1;
  PixMapHandle devicePixMap = nullptr;
  GDevice device{};
  // Points at device, so &deviceMaster works as the GDHandle: a handle is a pointer to this master
  // pointer.
  GDPtr deviceMaster = nullptr;
  GrafPort port{};
  bool portOpen = false;
};

Screen gScreen;
GDHandle gCurrentDevice = nullptr;

// The handle is zero-filled and registered so that IsPixMap recognises it; the caller fills in the
// fields.
PixMapHandle NewPixMapHandle() {
  auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
  if (pm) RegisterPixMap(*pm);
  return pm;
}

// Describes the framebuffer as 32-bit pixels with three 8-bit components at 72 dpi, stored as
// 16.16 fixed (72 << 16). With keepOrigin the existing top-left is kept, so a port moved by
// SetOrigin keeps its local coordinates. Bottom and right are capped at 32767 to fit SInt16.
// Example: left 0 and width 1920 give right 1920; left 32000 and width 1920 give right 32767.
void FillScreenPixMap(PixMap& pm, const host::Framebuffer& fb, bool keepOrigin) {
  pm.baseAddr = reinterpret_cast<Ptr>(fb.base);
  pm.rowBytes = fb.rowBytes;
  const SInt16 left = keepOrigin ? pm.bounds.left : 0;
  const SInt16 top = keepOrigin ? pm.bounds.top : 0;
  pm.bounds = {top, left, SInt16(std::min<SInt32>(top + fb.height, 32767)),
               SInt16(std::min<SInt32>(left + fb.width, 32767))};
  pm.pixelType = 16;
  pm.pixelSize = 32;
  pm.cmpCount = 3;
  pm.cmpSize = 8;
  pm.hRes = pm.vRes = 72 << 16;
  pm.pixelFormat = 32;
}

// Returns at once when host, base and size are unchanged. Otherwise it updates the device map with
// its origin reset to 0,0, then the device rect and qd.screenBits, then the screen port's map with
// its origin kept, and finally the port's visible region. The device and its handle are created
// only once.
void EnsureScreen() {
  host::Host& h = host::CurrentHost();
  const host::Framebuffer fb = h.Screen();
  if (gScreen.host == &h && gScreen.base == fb.base && gScreen.width == fb.width && gScreen.height == fb.height) {
    return;
  }
  if (!gScreen.devicePixMap) {
    gScreen.devicePixMap = NewPixMapHandle();
    gScreen.deviceMaster = &gScreen.device;
    gScreen.device.gdType = 2;
    gScreen.device.gdFlags = 1;
    gScreen.device.gdPMap = gScreen.devicePixMap;
    // The current device is set only on first creation; later rebuilds keep whatever SetGDevice
    // chose.
    gCurrentDevice = &gScreen.deviceMaster;
  }
  gScreen.host = &h;
  gScreen.base = fb.base;
  gScreen.width = fb.width;
  gScreen.height = fb.height;
  FillScreenPixMap(**gScreen.devicePixMap, fb, false);
  gScreen.device.gdRect = (**gScreen.devicePixMap).bounds;
  qd.screenBits.baseAddr = reinterpret_cast<Ptr>(fb.base);
  qd.screenBits.rowBytes = fb.rowBytes;
  qd.screenBits.bounds = gScreen.device.gdRect;
  // portOpen is set before OpenCPort runs. OpenCPort skips EnsureScreen for the screen port, and
  // the flag keeps any later call from opening that port a second time.
  if (!gScreen.portOpen) {
    gScreen.portOpen = true;
    OpenCPort(&gScreen.port);
    // The screen port becomes current only when no other port already is.
    if (!qd.thePort) qd.thePort = &gScreen.port;
  }
  FillScreenPixMap(**gScreen.port.portPixMap, fb, true);
  const PixMap& pm = **gScreen.port.portPixMap;
  // visRgn follows the port map's bounds, so after a resize it covers the new screen in the port's
  // local coordinates. clipRgn is left as the caller set it.
  RectRgn(gScreen.port.visRgn, &pm.bounds);
}

}  // namespace

void RegisterPixMap(const PixMap* pm) { PixMaps().insert(pm); }
void UnregisterPixMap(const PixMap* pm) { PixMaps().erase(pm); }
bool IsPixMap(const BitMap* bits) { return bits && PixMaps().count(bits) != 0; }

namespace {
// More different pixels drawn between two presents than this are not told apart.
constexpr size_t kMostDrawnKept = 4096;
// Holds the bases drawn into since the last TakeDrawnPixels. Once overflowed is set, the set stays
// empty and nothing more is recorded until the next take.
DrawnPixels gDrawn;
// Called with every non-null base before recording, even after overflow.
void (*gBeforeTaking)(const void* base) = nullptr;
}  // namespace

void SetBeforeTaking(void (*hook)(const void* base)) { gBeforeTaking = hook; }

// Repeating a known base does not grow the set. Example: the 4097th different base makes the size
// 4097, which is over 4096, so the set is cleared and overflowed is set.
void NoteDrawing(const void* base) {
  if (base && gBeforeTaking) gBeforeTaking(base);
  if (!base || gDrawn.overflowed) return;
  gDrawn.bases.insert(base);
  if (gDrawn.bases.size() > kMostDrawnKept) {
    gDrawn.bases.clear();
    gDrawn.overflowed = true;
  }
}

// Hands over the record and resets it to empty and not overflowed in one step.
DrawnPixels TakeDrawnPixels() { return std::exchange(gDrawn, DrawnPixels{}); }

// A registered PixMap gives its pixelSize and colour table; a plain BitMap gives depth 1. Asking
// for a surface counts as drawing into its base. Width and height are clamped at 0, and both are
// forced to 0 when there is no base or rowBytes is not positive, so callers loop over nothing.
Surface SurfaceOf(const BitMap* bits) {
  Surface s;
  if (!bits) return s;
  if (IsPixMap(bits)) {
    // The screen's pixels may have been replaced since the caller took this map.
    if ((gScreen.devicePixMap && bits == *gScreen.devicePixMap) ||
        (gScreen.portOpen && gScreen.port.portPixMap && bits == *gScreen.port.portPixMap)) {
      EnsureScreen();
    }
    const auto* pm = static_cast<const PixMap*>(bits);
    s.depth = pm->pixelSize;
    // The table is used only when both the handle and its master pointer are set.
    s.table = (pm->pmTable && *pm->pmTable) ? *pm->pmTable : nullptr;
  } else {
    s.depth = 1;
  }
  s.base = reinterpret_cast<UInt8*>(bits->baseAddr);
  NoteDrawing(s.base);
  s.rowBytes = bits->rowBytes;
  s.left = bits->bounds.left;
  s.top = bits->bounds.top;
  s.width = std::max(0, bits->bounds.right - bits->bounds.left);
  s.height = std::max(0, bits->bounds.bottom - bits->bounds.top);
  if (!s.base || s.rowBytes <= 0) s.width = s.height = 0;
  return s;
}

// Each call refreshes the screen, so a resized framebuffer is picked up by the next call that
// reaches a port.
GrafPtr CurrentPort() {
  EnsureScreen();
  return qd.thePort;
}

// Starts from the bounds of the port's map and intersects them with visRgn and clipRgn, all in
// local coordinates. A null region here is skipped and so places no limit, unlike PixelsOf, where
// null means the empty set.
void DrawableArea(GrafPtr port, pixman_region32_t* out) {
  const PixMap& pm = **port->portPixMap;
  RegionFromRect(out, pm.bounds.left, pm.bounds.top, pm.bounds.right, pm.bounds.bottom);
  if (port->visRgn) pixman_region32_intersect(out, out, PixelsOf(port->visRgn));
  if (port->clipRgn) pixman_region32_intersect(out, out, PixelsOf(port->clipRgn));
}

void ScreenChanged() { EnsureScreen(); }

void SetQDError(OSErr err) { gQDError = err; }

}  // namespace qdi

using namespace qdi;

OSErr QDError() { return gQDError; }

void StartDesktop(const char* title) {
  // A host is started only when none is running yet.
  if (!host::HostStarted()) host::StartWindowedOrExit(title);
}

void GetPort(GrafPtr* port) {
  if (port) *port = CurrentPort();
}

void SetPort(GrafPtr port) {
  // Called first so that the screen exists; a null port keeps the current one.
  CurrentPort();
  if (port) qd.thePort = port;
}

// Resets the whole port and gives it a new registered pixel map. It sets portRect to the map's
// bounds, visRgn to portRect and clipRgn to the widest SInt16 rectangle, then fills in the pen and
// text defaults. Earlier handles in *port are overwritten.
void OpenCPort(CGrafPtr port) {
  if (!port) return;
  // Skipped for the screen port, because EnsureScreen is the caller that opens it and fills its
  // map afterwards.
  if (port != &gScreen.port) EnsureScreen();
  *port = GrafPort{};
  port->portPixMap = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
  if (port->portPixMap) {
    RegisterPixMap(*port->portPixMap);
    // The copy shares the device map's baseAddr and bounds, so a new port draws on the screen
    // pixels.
    if (gScreen.devicePixMap && port != &gScreen.port) {
      **port->portPixMap = **gScreen.devicePixMap;
    }
    port->portRect = (**port->portPixMap).bounds;
  }
  port->visRgn = NewRgn();
  port->clipRgn = NewRgn();
  if (port->visRgn) RectRgn(port->visRgn, &port->portRect);
  if (port->clipRgn) SetRectRgn(port->clipRgn, -32768, -32768, 32767, 32767);
  port->rgbFgColor = {0, 0, 0};
  port->rgbBkColor = {0xFFFF, 0xFFFF, 0xFFFF};
  port->pnSize = {1, 1};
  port->pnMode = patCopy;
  port->pnPat = qd.black;
  port->bkPat = qd.white;
  port->txFont = systemFont;
  port->txFace = normal;
  port->txMode = srcOr;
  // A txSize of 0 makes the text code use its default size.
  port->txSize = 0;
}

void CloseCPort(CGrafPtr port) {
  if (!port) return;
  // If this port is current, the screen port becomes current (or null if it was never opened)
  // before the regions are disposed.
  if (qd.thePort == port) qd.thePort = gScreen.portOpen ? &gScreen.port : nullptr;
  if (port->portPixMap) {
    // Unregistered before disposal, so IsPixMap cannot match the freed pointer.
    UnregisterPixMap(*port->portPixMap);
    DisposeHandle(reinterpret_cast<Handle>(port->portPixMap));
    port->portPixMap = nullptr;
  }
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  port->visRgn = port->clipRgn = nullptr;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (port && rect) *rect = port->portRect;
  return rect;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->portPixMap : nullptr; }

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  // The PixMap is handed over as a BitMap; SurfaceOf still reads it as a pixel map because
  // OpenCPort registered it.
  return (port && port->portPixMap) ? *port->portPixMap : nullptr;
}

// Shifts portRect and the map bounds so that portRect's top-left becomes (h, v). The pixels stay
// where they are; only their local coordinates change. Example: with left 0, SetOrigin(100, 0)
// gives dh 100 and bounds left 100, so local x 100 is now the first pixel column.
void SetOrigin(SInt16 h, SInt16 v) {
  GrafPtr port = CurrentPort();
  const SInt16 dh = SInt16(h - port->portRect.left);
  const SInt16 dv = SInt16(v - port->portRect.top);
  if (!dh && !dv) return;
  OffsetRect(&port->portRect, dh, dv);
  OffsetRect(&(**port->portPixMap).bounds, dh, dv);
  // The visible region is fixed on the pixels; the clip stays where the caller put it.
  if (port->visRgn) OffsetRgn(port->visRgn, dh, dv);
}

// Subtracts the map's bounds origin to get the offset into the pixels, then adds portGlobalOrigin.
// Example: bounds left 100, global origin 0, local h 150 becomes 50.
void LocalToGlobal(Point* pt) {
  if (!pt) return;
  GrafPtr port = CurrentPort();
  const Rect& b = (**port->portPixMap).bounds;
  pt->h = SInt16(pt->h - b.left + port->portGlobalOrigin.h);
  pt->v = SInt16(pt->v - b.top + port->portGlobalOrigin.v);
}

// The inverse of LocalToGlobal. Example: global h 50 with bounds left 100 becomes 150.
void GlobalToLocal(Point* pt) {
  if (!pt) return;
  GrafPtr port = CurrentPort();
  const Rect& b = (**port->portPixMap).bounds;
  pt->h = SInt16(pt->h + b.left - port->portGlobalOrigin.h);
  pt->v = SInt16(pt->v + b.top - port->portGlobalOrigin.v);
}

GDHandle GetMainDevice() {
  CurrentPort();
  // Returns the same handle whatever SetGDevice last chose.
  return &gScreen.deviceMaster;
}

GDHandle GetGDevice() {
  CurrentPort();
  return gCurrentDevice;
}

void SetGDevice(GDHandle device) {
  // A null device is ignored.
  if (device) gCurrentDevice = device;
}

void GetGWorld(CGrafPtr* port, GDHandle* device) {
  if (port) *port = CurrentPort();
  if (device) *device = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle device) {
  SetPort(port);
  // An offscreen's device is the main device here; a null device keeps the current one.
  if (device) gCurrentDevice = device;
}

// Calls proc once for the single screen with depth 32, the pixel size FillScreenPixMap sets, and
// the device flags with bit 0 set. The region and flags arguments are not used.
void DeviceLoop(RgnHandle, DeviceLoopDrawingProcPtr proc, SInt32 userData, SInt32) {
  if (proc) proc(32, SInt16(gScreen.device.gdFlags | 1), GetMainDevice(), userData);
}
