/*
 * Keeps the cursor state in one function-local static: cursors decoded from CURS resources, the id
 * of the cursor last set, a hide counter and an obscured flag. GetCursor decodes each resource
 * once and caches the handle by id. SetCursor passes the image to the host. InitCursor,
 * HideCursor, ShowCursor, ObscureCursor and CursorMoved change the counter or flag, then let
 * ApplyVisibility tell the host whether the cursor shows.
 */
#include <map>

#include "platform/host/Host.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/Quickdraw.h"

namespace {

constexpr Size kCursorResourceSize = 68;  // 16 image rows, 16 mask rows, hot spot (v, h)

struct CursorState {
  // Every cached cursor is disposed when the static is destroyed at program exit.
  ~CursorState() {
    for (auto& [id, cursor] : loaded) DisposeHandle(reinterpret_cast<Handle>(cursor));
  }
  std::map<SInt16, CursHandle> loaded;
  SInt16 currentID = 0;
  SInt32 hideLevel = 0;  // shown at 0, hidden below
  bool obscured = false;
};

CursorState& State() {
  static CursorState state;
  return state;
}

UInt16 BigEndian16(const UInt8* p) { return UInt16((p[0] << 8) | p[1]); }

void ApplyVisibility() {
  const CursorState& s = State();
  // The cursor shows only when the counter is back at 0 and it is not obscured.
  host::CurrentHost().SetCursorVisible(s.hideLevel >= 0 && !s.obscured);
}

}  // namespace

CursHandle GetCursor(SInt16 cursorID) {
  CursorState& s = State();
  auto it = s.loaded.find(cursorID);
  // Repeated calls return the same cached handle, which this state owns and disposes.
  if (it != s.loaded.end()) return it->second;
  Handle resource = GetResource(FourCC("CURS"), cursorID);
  // A missing or short resource returns null and caches nothing, so a later call tries again.
  if (!resource || GetHandleSize(resource) < kCursorResourceSize) return nullptr;
  auto cursor = reinterpret_cast<CursHandle>(NewHandleClear(sizeof(Cursor)));
  if (!cursor) return nullptr;
  // The resource is big-endian; the cursor record is the machine's.
  const auto* bytes = reinterpret_cast<const UInt8*>(*resource);
  for (int i = 0; i < 16; ++i) {
    (**cursor).data[i] = BigEndian16(bytes + 2 * i);
    (**cursor).mask[i] = BigEndian16(bytes + 32 + 2 * i);
  }
  (**cursor).hotSpot = {SInt16(BigEndian16(bytes + 64)), SInt16(BigEndian16(bytes + 66))};
  // A cursor is cached only after it has been fully decoded.
  s.loaded.emplace(cursorID, cursor);
  return cursor;
}

void SetCursor(const Cursor* cursor) {
  CursorState& s = State();
  // A null cursor and the arrow both select the host's default cursor, and the id is reset to 0.
  if (!cursor || cursor == &qd.arrow) {
    s.currentID = 0;
    host::CurrentHost().SetCursor(nullptr);
    return;
  }
  // The id is 0 unless the record belongs to a handle from GetCursor; then it is that handle's
  // resource id.
  s.currentID = 0;
  for (const auto& [id, handle] : s.loaded) {
    if (*handle == cursor) s.currentID = id;
  }
  host::CursorImage image;
  for (int i = 0; i < 16; ++i) {
    image.data[i] = cursor->data[i];
    image.mask[i] = cursor->mask[i];
  }
  image.hotV = cursor->hotSpot.v;
  image.hotH = cursor->hotSpot.h;
  host::CurrentHost().SetCursor(&image);
}

void InitCursor() {
  CursorState& s = State();
  s.hideLevel = 0;
  s.obscured = false;
  SetCursor(&qd.arrow);
  ApplyVisibility();
}

void HideCursor() {
  --State().hideLevel;
  ApplyVisibility();
}

void ShowCursor() {
  CursorState& s = State();
  // The counter never rises above 0, so extra ShowCursor calls don't cancel a later HideCursor.
  if (s.hideLevel < 0) ++s.hideLevel;
  ApplyVisibility();
}

void ObscureCursor() {
  State().obscured = true;
  ApplyVisibility();
}

void CursorMoved() {
  CursorState& s = State();
  // Only a cursor hidden by ObscureCursor reappears on movement; the hide counter is untouched.
  if (!s.obscured) return;
  s.obscured = false;
  ApplyVisibility();
}

SInt16 CurrentCursorID() { return State().currentID; }
