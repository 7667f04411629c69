/*
 * Implements the framework window on a toolbox color window. Construction builds the toolbox
 * window invisible, sizes the view's frame and image to its content, and registers the object so
 * FetchWindowObject can map a toolbox window back to it. Bounds changes go through the toolbox
 * first and then SyncFrameToMacWindow, which resizes the view to the new content. Zooming compares
 * the current bounds with a computed standard state and with a user state that KeepUserState keeps
 * current. Activation and closing work with the commander chain.
 */
#include "platform/framework/LWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UDesktop.h"
#include "platform/framework/UDrawingState.h"
#include "platform/framework/UReanimator.h"
#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacErrors.h"

namespace {

// Every live framework window, so that a toolbox window can be mapped back without trusting its
// reference value (non-framework windows keep their own addresses there).
std::vector<LWindow*>& Registry() {
  static std::vector<LWindow*> windows;
  return windows;
}

SInt16 ProcIDFor(UInt32 attributes) {
  const bool grow = attributes & LWindow::windAttr_Resizable;
  const bool zoom = attributes & LWindow::windAttr_Zoomable;
  // Floating wins over modal, and modal over document. Example: Resizable and Zoomable alone give
  // zoomDocProc; Modal with TitleBar gives movableDBoxProc.
  if (attributes & LWindow::windAttr_Floating) {
    return grow ? (zoom ? floatZoomGrowProc : floatGrowProc) : (zoom ? floatZoomProc : floatProc);
  }
  if (attributes & LWindow::windAttr_Modal) {
    return (attributes & LWindow::windAttr_TitleBar) ? movableDBoxProc : dBoxProc;
  }
  if (zoom) return grow ? zoomDocProc : zoomNoGrow;
  return grow ? documentProc : noGrowDocProc;
}

}  // namespace

LWindow::LWindow(LCommander* super, const Rect& globalBounds, ConstStr255Param title, UInt32 attributes)
    : LCommander(super), mAttributes(attributes) {
  mActive = false;
  MakeMacWindow(globalBounds, title);
  // Only this constructor shows on windAttr_ShowNew. For stream-built windows, CreateWindow shows
  // them after the whole resource is read.
  if (attributes & windAttr_ShowNew) Show();
}

LWindow::LWindow(LStream* stream) : LCommander(GetDefaultCommander()), mAttributes(0) {
  mActive = false;
  const SViewFields f(*stream, class_ID);
  Str255 title;
  f.Text("title", title);
  mAttributes = UInt32(f.Int("attributes"));
  switch (f.Int("layer")) {
    // Layer 1 makes a floating window that never takes the target; layer 2 makes a modal one.
    case 1: mAttributes = (mAttributes | windAttr_Floating) & ~UInt32(windAttr_Targetable); break;
    case 2: mAttributes |= windAttr_Modal; break;
    default: break;
  }
  mMinSize = {SInt16(f.Int("minWidth")), SInt16(f.Int("minHeight"))};
  mMaxSize = {SInt16(f.Int("maxWidth")), SInt16(f.Int("maxHeight"))};
  MakeMacWindow(f.RectValue("bounds"), title);
  // Modal windows ignore their stored position and are placed by PlaceLikeAnAlert.
  if (mAttributes & windAttr_Modal) PlaceLikeAnAlert();
  SetDefaultAttachable(this);
}

void LWindow::PlaceLikeAnAlert() {
  Rect screen{};
  GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
  Rect outer{}, content{};
  GetWindowBounds(mMacWindow, kWindowStructureRgn, &outer);
  GetWindowBounds(mMacWindow, kWindowContentRgn, &content);
  const SInt32 outerWidth = outer.right - outer.left, outerHeight = outer.bottom - outer.top;
  // Across the middle of the screen, a third of the way down the room left below the menu bar; a
  // window larger than the screen keeps its title bar on it.
  const SInt32 left = std::max<SInt32>(screen.left, screen.left + (screen.right - screen.left - outerWidth) / 2);
  // Example: a screen spanning 0–1024 across and 40–768 down, with a 400 by 300 window, gives left
  // 312 and top 40 + 428/3 = 182.
  const SInt32 top = std::max<SInt32>(screen.top, screen.top + (screen.bottom - screen.top - outerHeight) / 3);
  // MoveWindow places the content, so the structure's offsets are added back.
  MoveWindow(mMacWindow, SInt16(left + content.left - outer.left), SInt16(top + content.top - outer.top), false);
}

void LWindow::MakeMacWindow(const Rect& globalBounds, ConstStr255Param title) {
  const unsigned char noTitle[1] = {0};
  // Created invisible, in front of all windows (WindowPtr(-1)), with the procID from ProcIDFor. A
  // null title becomes an empty one.
  mMacWindow = NewCWindow(nullptr, &globalBounds, title ? title : noTitle, false, ProcIDFor(mAttributes), WindowPtr(-1),
                          (mAttributes & windAttr_CloseBox) != 0, 0);
  if (!mMacWindow) throw MakeExceptionCode(memFullErr);
  Rect content;
  GetWindowBounds(mMacWindow, kWindowContentRgn, &content);
  mFrameSize = {SInt16(content.right - content.left), SInt16(content.bottom - content.top)};
  mImageSize = {mFrameSize.width, mFrameSize.height};
  Registry().push_back(this);
}

LWindow* LWindow::CreateWindow(ResIDT id, LCommander* super) {
  LCommander* savedCommander = GetDefaultCommander();
  // Panes read from the resource take super as their commander. The previous default is restored
  // on both the normal and the exception path.
  SetDefaultCommander(super);
  LPane* root = nullptr;
  try {
    root = UReanimator::ReadViewResource(id);
  } catch (...) {
    SetDefaultCommander(savedCommander);
    throw;
  }
  SetDefaultCommander(savedCommander);
  auto* window = dynamic_cast<LWindow*>(root);
  if (!window) {
    // A resource whose root is not a window is deleted, and null is answered.
    delete root;
    return nullptr;
  }
  if (window->HasAttribute(windAttr_ShowNew)) window->Show();
  return window;
}

LWindow::~LWindow() {
  auto& registry = Registry();
  // Unregistered first, so lookups during teardown no longer find this half-destroyed window.
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  // Panes go first: they may still refer to the toolbox window (controls, ports).
  DeleteAllSubPanes();
  OutOfFocus(nullptr);
  // The toolbox activates the next window and queues its events; the loop handles them.
  DisposeWindow(mMacWindow);
}

LWindow* LWindow::FetchWindowObject(WindowPtr window) {
  if (!window) return nullptr;
  for (LWindow* w : Registry()) {
    if (w->mMacWindow == window) return w;
  }
  return nullptr;
}

void LWindow::Show() {
  // Visibility is the toolbox window's own, so Show and Hide act only on a real change.
  if (IsVisible()) return;
  mVisible = true;
  ShowWindow(mMacWindow);
  SuperShow();
}

void LWindow::Hide() {
  if (!IsVisible()) return;
  HideWindow(mMacWindow);
  SuperHide();
}

void LWindow::Select() { SelectWindow(mMacWindow); }
Boolean LWindow::IsVisible() const { return IsWindowVisible(mMacWindow); }
Boolean LWindow::IsActive() const { return mActive; }

void LWindow::GetDescriptor(Str255 outDescriptor) const { GetWTitle(mMacWindow, outDescriptor); }
void LWindow::SetDescriptor(ConstStr255Param descriptor) { SetWTitle(mMacWindow, descriptor); }

// ---- bounds

void LWindow::GetGlobalBounds(Rect& outBounds) const { GetWindowBounds(mMacWindow, kWindowContentRgn, &outBounds); }

void LWindow::SyncFrameToMacWindow(Boolean refresh) {
  Rect content;
  GetGlobalBounds(content);
  const SInt16 width = SInt16(content.right - content.left), height = SInt16(content.bottom - content.top);
  // Only the difference from the current frame is applied, so subpanes adapt through
  // ResizeFrameBy. No size change does nothing.
  const SInt16 dWidth = SInt16(width - mFrameSize.width), dHeight = SInt16(height - mFrameSize.height);
  if (dWidth == 0 && dHeight == 0) return;
  // The image is set to the content size before the frame resize, which may then reconcile against
  // it.
  mImageSize = {width, height};
  ResizeFrameBy(dWidth, dHeight, refresh);
  OutOfFocus(nullptr);
}

void LWindow::DoSetBounds(const Rect& globalBounds) {
  Rect std;
  // Whether the window was standard must be known before the move changes its bounds.
  const Boolean wasStandard = CalcStandardBounds(std);
  MoveWindow(mMacWindow, globalBounds.left, globalBounds.top, false);
  // Passing true to SizeWindow adds the newly exposed area to the update region.
  SizeWindow(mMacWindow, SInt16(globalBounds.right - globalBounds.left), SInt16(globalBounds.bottom - globalBounds.top),
             true);
  SyncFrameToMacWindow(true);
  KeepUserState(wasStandard);
}

void LWindow::MoveWindowTo(SInt16 h, SInt16 v) {
  Rect std;
  const Boolean wasStandard = CalcStandardBounds(std);
  MoveWindow(mMacWindow, h, v, false);
  KeepUserState(wasStandard);
}

void LWindow::KeepUserState(Boolean wasStandard) {
  // A window placed by the program, like one the user drags, zooms back to where it now is, unless
  // it was in its standard state.
  if (wasStandard) return;
  Rect now;
  GetGlobalBounds(now);
  SetWindowUserState(mMacWindow, &now);
}

void LWindow::ResizeWindowTo(SInt16 width, SInt16 height) {
  SizeWindow(mMacWindow, width, height, true);
  SyncFrameToMacWindow(true);
}

void LWindow::ResizeWindowBy(SInt16 dWidth, SInt16 dHeight) {
  ResizeWindowTo(SInt16(mFrameSize.width + dWidth), SInt16(mFrameSize.height + dHeight));
}

void LWindow::GetMinMaxSize(Rect& outMinMax) const {
  // A Rect packs min height, min width, max height and max width as top, left, bottom and right,
  // the form GrowWindow takes.
  outMinMax = {mMinSize.height, mMinSize.width, mMaxSize.height, mMaxSize.width};
}

void LWindow::SetMinMaxSize(const Rect& minMax) {
  mMinSize = {minMax.left, minMax.top};
  mMaxSize = {minMax.right, minMax.bottom};
}

// ---- zoom

void LWindow::GetUserBounds(Rect& outBounds) const { GetWindowUserState(mMacWindow, &outBounds); }

Boolean LWindow::CalcStandardBounds(Rect& outStdBounds) const {
  Rect content, structure, usable;
  GetGlobalBounds(content);
  GetWindowBounds(mMacWindow, kWindowStructureRgn, &structure);
  GetAvailableWindowPositioningBounds(nullptr, &usable);
  // The whole window, title bar and frame included, has to fit on the screen.
  const SInt16 topInset = SInt16(content.top - structure.top), sideInset = SInt16(content.left - structure.left);
  const Rect room = {SInt16(usable.top + topInset), SInt16(usable.left + sideInset), SInt16(usable.bottom - sideInset),
                     SInt16(usable.right - sideInset)};
  // The standard size is clamped to min … max, with a max below min counting as min, then to the
  // room. Example: standard width 2000 with max 1500 and room 1000 gives 1000.
  SInt16 width = std::clamp(mStandardSize.width, mMinSize.width, std::max(mMinSize.width, mMaxSize.width));
  SInt16 height = std::clamp(mStandardSize.height, mMinSize.height, std::max(mMinSize.height, mMaxSize.height));
  width = std::max<SInt16>(0, std::min<SInt16>(width, SInt16(room.right - room.left)));
  height = std::max<SInt16>(0, std::min<SInt16>(height, SInt16(room.bottom - room.top)));
  // The current top-left is kept where the standard size fits; otherwise it is pushed in. Example:
  // room 0–1000, width 800 and content.left 300 give left 200.
  const SInt16 left = std::clamp<SInt16>(content.left, room.left, std::max(room.left, SInt16(room.right - width)));
  const SInt16 top = std::clamp<SInt16>(content.top, room.top, std::max(room.top, SInt16(room.bottom - height)));
  outStdBounds = {top, left, SInt16(top + height), SInt16(left + width)};
  // Content equal to the standard bounds means the window is in its standard state.
  return EqualRect(&outStdBounds, &content);
}

void LWindow::DoSetZoom(Boolean toStandardState) {
  Rect target;
  const Boolean inStandard = CalcStandardBounds(target);
  if (toStandardState) {
    if (inStandard) return;
    // The standard state is set each time because it depends on the window's current place.
    SetWindowStandardState(mMacWindow, &target);
    ZoomWindow(mMacWindow, inZoomOut, false);
  } else {
    Rect current, user;
    GetGlobalBounds(current);
    GetUserBounds(user);
    if (EqualRect(&current, &user)) return;
    ZoomWindow(mMacWindow, inZoomIn, false);
  }
  SyncFrameToMacWindow(true);
}

void LWindow::SendAESetZoom() {
  Rect target;
  // Toggles: a window not in its standard state zooms to it, and one that is zooms back to the
  // user state.
  DoSetZoom(!CalcStandardBounds(target));
}

// ---- clicks

void LWindow::HandleClick(const EventRecord& event, WindowPartCode part) {
  switch (part) {
    case inContent: ClickInContent(event); break;
    case inDrag: ClickInDrag(event); break;
    case inGoAway: ClickInGoAway(event); break;
    case inZoomIn:
    case inZoomOut: ClickInZoom(event, part); break;
    case inGrow: ClickInGrow(event); break;
    default: break;
  }
}

void LWindow::ClickInContent(const EventRecord& event) {
  const Boolean selecting = !IsWindowHilited(mMacWindow);
  if (selecting) {
    Select();
    // Without these attributes the click only brings the window forward.
    if (!HasAttribute(windAttr_GetSelectClick) && !HasAttribute(windAttr_DelaySelect)) return;
  }
  // The last field is true only for a click that selected the window while windAttr_DelaySelect is
  // set.
  SMouseDownEvent mouse{event, event.where, event.where, selecting && HasAttribute(windAttr_DelaySelect)};
  GlobalToPortPoint(mouse.wherePort);
  mouse.whereLocal = mouse.wherePort;
  Click(mouse);
}

void LWindow::ClickInDrag(const EventRecord& event) {
  Rect before, std;
  GetGlobalBounds(before);
  const Boolean wasStandard = CalcStandardBounds(std);
  DragWindow(mMacWindow, event.where, nullptr);
  Rect after;
  GetGlobalBounds(after);
  // A drag that leaves the window in place keeps the user state as it was.
  if (!EqualRect(&before, &after)) KeepUserState(wasStandard);
}

void LWindow::ClickInGoAway(const EventRecord& event) {
  if (TrackGoAway(mMacWindow, event.where)) DoCloseBox();
}

void LWindow::ClickInZoom(const EventRecord& event, WindowPartCode part) {
  if (TrackBox(mMacWindow, event.where, part)) SendAESetZoom();
}

void LWindow::ClickInGrow(const EventRecord& event) {
  const Rect limits{mMinSize.height, mMinSize.width, mMaxSize.height, mMaxSize.width};
  // GrowWindow answers 0 when the size is unchanged, else height in the high word and width in the
  // low. Example: 0x012C0190 gives width 400, height 300.
  const SInt32 size = GrowWindow(mMacWindow, event.where, &limits);
  if (size == 0) return;
  ResizeWindowTo(SInt16(size & 0xFFFF), SInt16(size >> 16));
  Rect after;
  GetGlobalBounds(after);
  // Any grow makes the new bounds the user state, even from the standard state.
  SetWindowUserState(mMacWindow, &after);
}

// ---- drawing and the cursor

void LWindow::UpdatePort() {
  StGrafPortSaver saver;
  OutOfFocus(nullptr);
  SetPort(mMacWindow);
  SetOrigin(0, 0);
  StRegion update;
  // The update region is read before BeginUpdate, which empties it.
  GetWindowUpdateRgn(mMacWindow, update);
  BeginUpdate(mMacWindow);
  try {
    Draw(update);
  } catch (...) {
    EndUpdate(mMacWindow);
    ResetPort();
    throw;
  }
  EndUpdate(mMacWindow);
  ResetPort();
}

void LWindow::ResetPort() {
  // Toolbox drawing into the window (its controls) expects the plain port.
  OutOfFocus(nullptr);
  SetPort(mMacWindow);
  SetOrigin(0, 0);
  Rect all{-32768, -32768, 32767, 32767};
  ClipRect(&all);
}

void LWindow::AdjustCursor(const EventRecord& event) {
  Point where = event.where;
  GlobalToPortPoint(where);
  AdjustMouse(where, event);
}

void LWindow::DrawSelf() {
  Rect frame;
  CalcLocalFrameRect(frame);
  // The window's body is the theme's background, which controls and themed text stand on too.
  SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
  EraseRect(&frame);
}

// ---- activation

void LWindow::Activate() {
  // Modal work keeps every other window inactive until the desktop is activated again.
  if (UDesktop::IsDeactivated() && !IsModal()) return;
  // SuperActivate runs only on a real change, so repeated activate events don't redo it.
  if (!mActive) {
    mActive = true;
    SuperActivate();
  }
  // Takes the target unless the window is floating or already on duty.
  if (HasAttribute(windAttr_Targetable) && !IsFloating() && !IsOnDuty()) SwitchTarget(this);
}

void LWindow::Deactivate() {
  if (mActive) {
    mActive = false;
    SuperDeactivate();
  }
  // When this window is on duty, the target passes to its super commander.
  if (IsOnDuty() && GetSuperCommander()) SwitchTarget(GetSuperCommander());
}

// ---- closing

void LWindow::AttemptClose() {
  LCommander* super = GetSuperCommander();
  // With no super commander, or one that allows the removal, the window is deleted; callers must
  // not touch it afterwards.
  if (!super || super->AllowSubRemoval(this)) DoClose();
}

void LWindow::DoCloseBox() {
  if (IsFloating()) {
    Hide();
  } else {
    AttemptClose();
  }
}

void LWindow::DoAEClose() { AttemptClose(); }

void LWindow::DoClose() { delete this; }

Boolean LWindow::ObeyCommand(CommandT command, void* ioParam) {
  if (command == cmd_Close) {
    DoCloseBox();
    return true;
  }
  return LCommander::ObeyCommand(command, ioParam);
}

void LWindow::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                Str255 outName) {
  if (command == cmd_Close) {
    // Enabled only for windows with a close box; the other outputs are left as they came.
    outEnabled = HasAttribute(windAttr_CloseBox);
    return;
  }
  LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}
