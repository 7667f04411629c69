// Control records: making and disposing of controls, their values, titles, states and places.

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_set>

#include "platform/host/Host.h"
#include "platform/toolbox/ControlsInternal.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/MacTextUtils.h"
#include "platform/toolbox/ResourceFormat.h"
#include "platform/toolbox/ResourceReader.h"
#include "platform/toolbox/ToolboxLook.h"
#include "platform/toolbox/WindowsInternal.h"

namespace ctl {

namespace {

// The vector keeps live records in creation order, oldest first, which FindControl walks backwards
// to find the topmost. The set lets RecordOf test membership without a linear search. NewControl
// adds to both and Forget removes from both, so they hold the same pointers.
struct Registry {
  std::vector<ControlRecord*> controls;
  std::unordered_set<ControlRecord*> live;
};

void Destroy(ControlRecord* c);

// A function-local static, so the registry is built on first use by whichever entry point runs
// first.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// After this, RecordOf rejects the handle, so every later public call made with it does nothing or
// returns paramErr. The erase/remove pair drops every copy of the pointer from the vector.
void Forget(ControlRecord* c) {
  Registry& r = TheRegistry();
  r.controls.erase(std::remove(r.controls.begin(), r.controls.end(), c), r.controls.end());
  r.live.erase(c);
}

// The record is unregistered before it is deleted, so no lookup can hand out freed memory. Nothing
// is erased or drawn here; DisposeControl erases before calling this, and window disposal does not
// erase at all.
void Destroy(ControlRecord* c) {
  Forget(c);
  // A pop-up's menu made for it from its id goes with it; one handed in by the caller stays.
  if (c->ownsMenu) DisposeMenu(c->menu);
  delete c;
}

// Runs as the window-dispose hook that NewControl installs, and frees every control of the window
// without drawing into it. The doomed records are gathered first because Destroy erases from the
// very vector being walked, which would invalidate the loop.
void OnWindowDisposed(WindowPtr window) {
  std::vector<ControlRecord*> doomed;
  for (ControlRecord* c : TheRegistry().controls) {
    if (c->owner == window) doomed.push_back(c);
  }
  for (ControlRecord* c : doomed) Destroy(c);
}

// The useWFont bit is masked off before the switch, so a window-font variant of a procID reaches
// the same case. The two auto-toggle procIDs are compared unmasked, after the switch. An
// unrecognised procID returns false, and NewControl then makes nothing.
bool KindOf(SInt16 procID, Kind& kind, bool& autoToggle) {
  autoToggle = false;
  switch (procID & ~useWFont) {
    case pushButProc:
    case kControlPushButtonProc & ~useWFont: kind = Kind::kPushButton; return true;
    case checkBoxProc:
    case kControlCheckBoxProc & ~useWFont: kind = Kind::kCheckBox; return true;
    case radioButProc:
    case kControlRadioButtonProc & ~useWFont: kind = Kind::kRadioButton; return true;
    case scrollBarProc: kind = Kind::kScrollBar; return true;
    case kControlSliderProc: kind = Kind::kSlider; return true;
    case kControlProgressBarProc: kind = Kind::kProgressBar; return true;
    case kControlPlacardProc: kind = Kind::kPlacard; return true;
    case kControlStaticTextProc: kind = Kind::kStaticText; return true;
    case popupMenuProc: kind = Kind::kPopup; return true;
    default: break;
  }
  if (procID == kControlCheckBoxAutoToggleProc) {
    kind = Kind::kCheckBox;
    autoToggle = true;
    return true;
  }
  if (procID == kControlRadioButtonAutoToggleProc) {
    kind = Kind::kRadioButton;
    autoToggle = true;
    return true;
  }
  return false;
}

}  // namespace

ControlRecord* RecordOf(ControlRef control) {
  if (!control) return nullptr;
  // A handle is the address of the record's first member.
  auto* c = reinterpret_cast<ControlRecord*>(control);
  // The cast only forms an address. The record is used only once the live set confirms the
  // address; a null, stale or foreign handle yields nullptr.
  return TheRegistry().live.count(c) ? c : nullptr;
}

const std::vector<ControlRecord*>& AllControls() { return TheRegistry().controls; }

// Both the inactive and the disabled hilite count as dimmed. Any other value, including a pressed
// part, leaves the control active.
bool Dimmed(const ControlRecord& c) { return c.hilite == kControlInactivePart || c.hilite == kControlDisabledPart; }

// A control taller than it is wide is vertical, and a square one counts as horizontal. For
// example, 100 high by 16 wide is vertical.
bool Vertical(const ControlRecord& c) { return c.bounds.bottom - c.bounds.top > c.bounds.right - c.bounds.left; }

}  // namespace ctl

using namespace ctl;

namespace {

// Keeps the value within the range after any change of the three.
void Normalise(ControlRecord& c) {
  // This must run before std::clamp, which needs lo <= hi. Raising the maximum lets a new minimum
  // win: minimum 10, maximum 5 and value 7 become maximum 10 and value 10.
  if (c.maximum < c.minimum) c.maximum = c.minimum;
  c.value = std::clamp(c.value, c.minimum, c.maximum);
}

// The value saturates rather than wrapping. A stored value of 70000 reads back through the 16-bit
// getters as 32767.
SInt16 To16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, SHRT_MIN, SHRT_MAX)); }

// Draw does nothing for a hidden control, so callers redraw without checking visibility.
void Redraw(ControlRecord& c) { Draw(c); }

// Paints over the control's whole area with the body colour. The default button's ring lies 4
// pixels outside its bounds, so the rect grows to cover it. The PortState comes first because
// BodyColor needs the owner's port current.
void EraseBehind(ControlRecord& c) {
  if (!IsValidWindowPtr(c.owner)) return;
  look::PortState state(c.owner);
  // Leaves the window body where the control was.
  Rect r = c.bounds;
  if (c.isDefault) InsetRect(&r, -4, -4);
  look::FillColor(r, BodyColor(c.owner));
}


}  // namespace

// Returns null for an invalid window, null bounds, an unknown procID or a failed allocation. The
// record joins the registry before its first draw, so anything that looks it up by handle finds
// it. A control made hidden is not drawn.
ControlRef NewControl(WindowPtr owner, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon) {
  if (!IsValidWindowPtr(owner) || !bounds) return nullptr;
  Kind kind;
  bool autoToggle;
  if (!KindOf(procID, kind, autoToggle)) return nullptr;
  auto* c = new (std::nothrow) ControlRecord;
  if (!c) return nullptr;
  // The hook is added on every creation, so disposing the window reaches OnWindowDisposed for the
  // controls made here.
  wm::AddWindowDisposeHook(&OnWindowDisposed);
  c->owner = owner;
  c->bounds = *bounds;
  c->title = PStringToString(title);
  c->procID = procID;
  c->kind = kind;
  c->autoToggle = autoToggle;
  c->visible = visible;
  c->refCon = refCon;
  c->value = value;
  c->minimum = minimum;
  c->maximum = maximum;
  // For a pop-up, the minimum argument is the menu id and the maximum is the title width. The
  // range then becomes 1 to the item count, with item 1 chosen. When no menu with that id can be
  // got, an empty one is made under the same id.
  if (kind == Kind::kPopup) {
    c->menu = GetMenu(minimum);
    if (!c->menu) {
      Str255 empty = {0};
      c->menu = NewMenu(minimum, empty);
    }
    // Both a menu got by id and the empty menu made here count as owned, so Destroy disposes of
    // either.
    c->ownsMenu = c->menu != nullptr;
    c->titleWidth = std::max<SInt16>(0, maximum);
    c->minimum = 1;
    // For an empty menu this gives maximum 0 below minimum 1. Normalise raises it to 1, so the
    // value stays 1.
    c->maximum = CountMenuItems(c->menu);
    c->value = 1;
  }
  Normalise(*c);
  Registry& r = TheRegistry();
  r.controls.push_back(c);
  r.live.insert(c);
  Redraw(*c);
  // The caller gets the address of the master field, not the record pointer; RecordOf converts it
  // back.
  return RefOf(c);
}

// The fields are read in resource order, and maximum comes before minimum there. They are then
// passed to NewControl in its own argument order.
ControlRef GetNewControl(SInt16 resourceID, WindowPtr owner) {
  Handle data = GetResource(FourCC("CNTL"), resourceID);
  if (!data) return nullptr;
  // A negative handle size is read as zero bytes.
  ResourceReader in(*data, size_t(std::max<Size>(GetHandleSize(data), 0)));
  const Rect bounds = in.ReadRect();
  const SInt16 value = in.I16();
  const bool visible = in.Flag();
  const SInt16 maximum = in.I16();
  const SInt16 minimum = in.I16();
  const SInt16 procID = in.I16();
  const SInt32 refCon = in.I32();
  const std::string title = in.PString();
  // The resource can be released here because every field, the title included, has already been
  // copied out.
  ReleaseResource(data);
  // No control is made unless the reader reports being at its end after the title.
  if (!in.AtEnd()) return nullptr;
  Str255 t;
  StringToPString(title, t);
  return NewControl(owner, &bounds, t, visible, value, minimum, maximum, procID, refCon);
}

// Only a visible control's area is erased before the record is freed. Afterwards the handle is
// stale, and every call made with it does nothing.
void DisposeControl(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  if (c->visible) EraseBehind(*c);
  Destroy(c);
}

// The matching records are gathered first, because DisposeControl removes each from the vector
// that AllControls returns by reference. Unlike window disposal, this erases each visible control.
void KillControls(WindowPtr window) {
  std::vector<ControlRecord*> doomed;
  for (ControlRecord* c : AllControls()) {
    if (c->owner == window) doomed.push_back(c);
  }
  for (ControlRecord* c : doomed) DisposeControl(RefOf(c));
}

Boolean IsValidControlHandle(ControlRef control) { return RecordOf(control) != nullptr; }

// The control is redrawn only when the part actually changes.
void HiliteControl(ControlRef control, ControlPartCode part) {
  ControlRecord* c = RecordOf(control);
  if (!c || c->hilite == part) return;
  c->hilite = part;
  Redraw(*c);
}

ControlPartCode GetControlHilite(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->hilite : 0;
}

// A dimmed control is never reported as hilited, even though its hilite is nonzero.
Boolean IsControlHilited(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c && c->hilite != 0 && !Dimmed(*c);
}

Boolean IsControlActive(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c && !Dimmed(*c);
}

// Activating sets the hilite to 0, which also clears any pressed part.
OSErr ActivateControl(ControlRef control) {
  if (!RecordOf(control)) return paramErr;
  HiliteControl(control, 0);
  return noErr;
}

OSErr DeactivateControl(ControlRef control) {
  if (!RecordOf(control)) return paramErr;
  HiliteControl(control, kControlInactivePart);
  return noErr;
}

SInt32 GetControl32BitValue(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->value : 0;
}

// The new value is clamped into minimum..maximum, and the control is redrawn only if the result
// differs. With a range of 0..100, setting 150 stores 100; if the value was already 100, nothing
// is drawn.
void SetControl32BitValue(ControlRef control, SInt32 value) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  const SInt32 old = c->value;
  c->value = value;
  Normalise(*c);
  if (c->value != old) Redraw(*c);
}

SInt32 GetControl32BitMinimum(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->minimum : 0;
}

// A new minimum can raise both the maximum and the value through Normalise. The control is redrawn
// even when nothing visible changed.
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  c->minimum = minimum;
  Normalise(*c);
  Redraw(*c);
}

SInt32 GetControl32BitMaximum(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->maximum : 0;
}

// A maximum below the minimum is raised to it. Setting 5 while the minimum is 10 leaves the
// maximum at 10.
void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  c->maximum = maximum;
  Normalise(*c);
  Redraw(*c);
}

// The 16-bit getters saturate through To16, while the setters widen without loss.
SInt16 GetControlValue(ControlRef control) { return To16(GetControl32BitValue(control)); }
void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
SInt16 GetControlMinimum(ControlRef control) { return To16(GetControl32BitMinimum(control)); }
void SetControlMinimum(ControlRef control, SInt16 minimum) { SetControl32BitMinimum(control, minimum); }
SInt16 GetControlMaximum(ControlRef control) { return To16(GetControl32BitMaximum(control)); }
void SetControlMaximum(ControlRef control, SInt16 maximum) { SetControl32BitMaximum(control, maximum); }

// A negative view size is stored as 0. Normalise does not touch the view size.
void SetControlViewSize(ControlRef control, SInt32 viewSize) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  c->viewSize = std::max<SInt32>(0, viewSize);
  Redraw(*c);
}

SInt32 GetControlViewSize(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->viewSize : 0;
}

void SetControlTitle(ControlRef control, ConstStr255Param title) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  c->title = PStringToString(title);
  Redraw(*c);
}

// An unknown handle yields an empty title rather than leaving the buffer as it was.
void GetControlTitle(ControlRef control, StringPtr title) {
  ControlRecord* c = RecordOf(control);
  StringToPString(c ? c->title : std::string(), title);
}

SRefCon GetControlReference(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->refCon : 0;
}

void SetControlReference(ControlRef control, SRefCon refCon) {
  if (ControlRecord* c = RecordOf(control)) c->refCon = refCon;
}

WindowPtr GetControlOwner(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->owner : nullptr;
}

SInt16 GetControlProcID(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->procID : 0;
}

ControlActionUPP GetControlAction(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c ? c->action : nullptr;
}

void SetControlAction(ControlRef control, ControlActionUPP action) {
  if (ControlRecord* c = RecordOf(control)) c->action = action;
}


// When the visibility already matches, this returns noErr and draws nothing. The erase happens
// while the control is still marked visible. Drawing waits until after the flag is set, since Draw
// skips hidden controls. With draw false, only the flag changes.
OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw) {
  ControlRecord* c = RecordOf(control);
  if (!c) return paramErr;
  if (c->visible == bool(visible)) return noErr;
  if (!visible && draw) EraseBehind(*c);
  c->visible = visible;
  if (visible && draw) Redraw(*c);
  return noErr;
}

void ShowControl(ControlRef control) { SetControlVisibility(control, true, true); }
void HideControl(ControlRef control) { SetControlVisibility(control, false, true); }

Boolean IsControlVisible(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c && c->visible;
}

// The old area is erased first, so the control is not left drawn in both places. A null bounds
// pointer is ignored.
void SetControlBounds(ControlRef control, const Rect* bounds) {
  ControlRecord* c = RecordOf(control);
  if (!c || !bounds) return;
  if (c->visible) EraseBehind(*c);
  c->bounds = *bounds;
  Redraw(*c);
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  ControlRecord* c = RecordOf(control);
  if (c && bounds) *bounds = c->bounds;
  return bounds;
}

// Moves the top-left corner to (h, v) and keeps the size. For example, top 10, left 20, bottom 30,
// right 120 moved to h 50, v 40 is offset by 30 and 30, giving 40, 50, 60, 150.
void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  Rect r = c->bounds;
  OffsetRect(&r, SInt16(h - r.left), SInt16(v - r.top));
  SetControlBounds(control, &r);
}

// A negative width or height becomes 0, which leaves an empty rect at the same top-left.
void SizeControl(ControlRef control, SInt16 width, SInt16 height) {
  ControlRecord* c = RecordOf(control);
  if (!c) return;
  Rect r = c->bounds;
  r.right = SInt16(r.left + std::max<SInt16>(width, 0));
  r.bottom = SInt16(r.top + std::max<SInt16>(height, 0));
  SetControlBounds(control, &r);
}

void Draw1Control(ControlRef control) {
  if (ControlRecord* c = RecordOf(control)) Redraw(*c);
}

// The loop walks a copy, so drawing that creates or disposes controls cannot disturb the
// iteration. The RecordOf test skips records that are no longer live.
void DrawControls(WindowPtr window) {
  const std::vector<ControlRecord*> all = AllControls();
  for (ControlRecord* c : all) {
    if (c->owner == window && RecordOf(RefOf(c))) Redraw(*c);
  }
}

void UpdateControls(WindowPtr window, RgnHandle updateRegion) {
  const std::vector<ControlRecord*> all = AllControls();
  for (ControlRecord* c : all) {
    if (c->owner != window || !RecordOf(RefOf(c))) continue;
    Rect r = c->bounds;
    if (c->isDefault) InsetRect(&r, -4, -4);
    // A null region redraws every control of the window. For a default button, the test rect
    // includes the ring.
    if (!updateRegion || RectInRgn(&r, updateRegion)) Redraw(*c);
  }
}

void IdleControls(WindowPtr window) {
  // The stripes move one step every two ticks, however often this is called.
  const UInt32 phase = TickCount() / 2;
  const std::vector<ControlRecord*> all = AllControls();
  for (ControlRecord* c : all) {
    // A bar is redrawn only when its stored phase lags behind, so calls within the same two-tick
    // step draw nothing new.
    if (c->owner != window || c->kind != Kind::kProgressBar || !c->indeterminate || c->phase == phase) continue;
    c->phase = phase;
    Redraw(*c);
  }
}

// Returns how long to wait before IdleControls should run again: 0 when some indeterminate bar's
// phase lags, otherwise the ticks to the next even tick. At tick 101 that is 1, and at 100 it is
// 2. With no indeterminate bar, the result is kSleepUntilEvent.
UInt32 IdleControlsTicks(WindowPtr window) {
  const UInt32 now = TickCount();
  UInt32 least = kSleepUntilEvent;
  for (const ControlRecord* c : AllControls()) {
    if (c->owner != window || c->kind != Kind::kProgressBar || !c->indeterminate) continue;
    least = std::min(least, c->phase != now / 2 ? 0u : 2 - now % 2);
  }
  return least;
}

MenuRef GetControlPopupMenuHandle(ControlRef control) {
  ControlRecord* c = RecordOf(control);
  return c && c->kind == Kind::kPopup ? c->menu : nullptr;
}

// The caller's menu is not owned, so it is never disposed here. An owned menu is disposed before
// it is replaced. The equality check keeps a reinstalled menu from being disposed. The value is
// clamped to the new item count: item 5 with a 3-item menu becomes 3.
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu) {
  ControlRecord* c = RecordOf(control);
  if (!c || c->kind != Kind::kPopup || c->menu == menu) return;
  if (c->ownsMenu) DisposeMenu(c->menu);
  c->menu = menu;
  c->ownsMenu = false;
  c->maximum = std::max<SInt32>(1, CountMenuItems(menu));
  Normalise(*c);
  Redraw(*c);
}

// The part argument is ignored. Shown text applies to pop-ups only and takes 0 to 255 raw bytes;
// size 0 clears it. Every other tag needs exactly one Boolean. A tag that does not fit the
// control's kind returns errDataNotSupported.
OSErr SetControlData(ControlRef control, ControlPartCode, ResTypeTag tag, Size size, const void* data) {
  ControlRecord* c = RecordOf(control);
  if (!c || (!data && size != 0)) return paramErr;
  if (tag == kControlPopupButtonShownTextTag) {
    if (c->kind != Kind::kPopup) return errDataNotSupported;
    if (size < 0 || size > 255) return paramErr;
    c->shownText = size > 0 ? std::string(static_cast<const char*>(data), size_t(size)) : std::string();
    Redraw(*c);
    return noErr;
  }
  if (!data || size != Size(sizeof(Boolean))) return paramErr;
  const bool flag = *static_cast<const Boolean*>(data) != 0;
  if (tag == kControlProgressBarIndeterminateTag && c->kind == Kind::kProgressBar) {
    c->indeterminate = flag;
  } else if (tag == kControlPushButtonDefaultTag && c->kind == Kind::kPushButton) {
    // The ring lies outside the bounds and Draw would leave it standing, so turning the default
    // off erases it first.
    if (c->isDefault && !flag) EraseBehind(*c);
    c->isDefault = flag;
  } else {
    return errDataNotSupported;
  }
  Redraw(*c);
  return noErr;
}

// actualSize reports the full length, while the buffer gets at most bufferSize bytes, with no
// error on truncation. A flag is copied only into a buffer large enough to hold it, and noErr is
// returned either way.
OSErr GetControlData(ControlRef control, ControlPartCode, ResTypeTag tag, Size bufferSize, void* buffer,
                     Size* actualSize) {
  ControlRecord* c = RecordOf(control);
  if (!c) return paramErr;
  if (tag == kControlPopupButtonShownTextTag && c->kind == Kind::kPopup) {
    if (actualSize) *actualSize = Size(c->shownText.size());
    if (buffer && bufferSize > 0)
      std::memcpy(buffer, c->shownText.data(), std::min<size_t>(size_t(bufferSize), c->shownText.size()));
    return noErr;
  }
  Boolean flag;
  if (tag == kControlProgressBarIndeterminateTag && c->kind == Kind::kProgressBar) {
    flag = c->indeterminate;
  } else if (tag == kControlPushButtonDefaultTag && c->kind == Kind::kPushButton) {
    flag = c->isDefault;
  } else {
    return errDataNotSupported;
  }
  if (actualSize) *actualSize = sizeof flag;
  if (buffer && bufferSize >= Size(sizeof flag)) std::memcpy(buffer, &flag, sizeof flag);
  return noErr;
}
