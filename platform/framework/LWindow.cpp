#include "platform/framework/LWindow.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/framework/SViewFields.h"
#include "platform/framework/UReanimator.h"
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
  MakeMacWindow(globalBounds, title);
  if (attributes & windAttr_ShowNew) Show();
}

LWindow::LWindow(LStream* stream) : LCommander(GetDefaultCommander()), mAttributes(0) {
  const SViewFields f(*stream, class_ID);
  Str255 title;
  f.Text("title", title);
  mAttributes = UInt32(f.Int("attributes"));
  switch (f.Int("layer")) {
    case 1: mAttributes = (mAttributes | windAttr_Floating) & ~UInt32(windAttr_Targetable); break;
    case 2: mAttributes |= windAttr_Modal; break;
    default: break;
  }
  mMinSize = {SInt16(f.Int("minWidth")), SInt16(f.Int("minHeight"))};
  mMaxSize = {SInt16(f.Int("maxWidth")), SInt16(f.Int("maxHeight"))};
  MakeMacWindow(f.RectValue("bounds"), title);
  SetDefaultAttachable(this);
}

void LWindow::MakeMacWindow(const Rect& globalBounds, ConstStr255Param title) {
  const unsigned char noTitle[1] = {0};
  mMacWindow = NewCWindow(nullptr, &globalBounds, title ? title : noTitle, false, ProcIDFor(mAttributes),
                          WindowPtr(-1), (mAttributes & windAttr_CloseBox) != 0, 0);
  if (!mMacWindow) throw MakeExceptionCode(memFullErr);
  mFrameSize = {SInt16(globalBounds.right - globalBounds.left), SInt16(globalBounds.bottom - globalBounds.top)};
  mImageSize = {mFrameSize.width, mFrameSize.height};
  Registry().push_back(this);
}

LWindow* LWindow::CreateWindow(ResIDT id, LCommander* super) {
  LCommander* savedCommander = GetDefaultCommander();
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
    delete root;
    return nullptr;
  }
  if (window->HasAttribute(windAttr_ShowNew)) window->Show();
  return window;
}

LWindow::~LWindow() {
  auto& registry = Registry();
  registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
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

void LWindow::Show() { ShowWindow(mMacWindow); }
void LWindow::Hide() { HideWindow(mMacWindow); }
void LWindow::Select() { SelectWindow(mMacWindow); }
Boolean LWindow::IsVisible() const { return IsWindowVisible(mMacWindow); }
Boolean LWindow::IsActive() const { return IsWindowHilited(mMacWindow); }

void LWindow::GetDescriptor(Str255 outDescriptor) const { GetWTitle(mMacWindow, outDescriptor); }
void LWindow::SetDescriptor(ConstStr255Param descriptor) { SetWTitle(mMacWindow, descriptor); }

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

void LWindow::ClickInContent(const EventRecord&) {
  if (!IsActive()) Select();
}

void LWindow::ClickInDrag(const EventRecord& event) { DragWindow(mMacWindow, event.where, nullptr); }

void LWindow::ClickInGoAway(const EventRecord& event) {
  if (TrackGoAway(mMacWindow, event.where)) AttemptClose();
}

void LWindow::ClickInZoom(const EventRecord& event, WindowPartCode part) {
  if (TrackBox(mMacWindow, event.where, part)) ZoomWindow(mMacWindow, part, false);
}

void LWindow::ClickInGrow(const EventRecord& event) {
  const Rect limits{mMinSize.height, mMinSize.width, mMaxSize.height, mMaxSize.width};
  const SInt32 size = GrowWindow(mMacWindow, event.where, &limits);
  if (size == 0) return;
  SizeWindow(mMacWindow, SInt16(size & 0xFFFF), SInt16(size >> 16), true);
  mFrameSize = {SInt16(size & 0xFFFF), SInt16(size >> 16)};
}

void LWindow::UpdatePort() {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(mMacWindow);
  BeginUpdate(mMacWindow);
  DrawSelf();
  EndUpdate(mMacWindow);
  SetPort(saved);
}

void LWindow::AdjustCursor(const EventRecord&) { InitCursor(); }

void LWindow::DrawSelf() {
  Rect bounds;
  GetWindowPortBounds(mMacWindow, &bounds);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  EraseRect(&bounds);
}

void LWindow::Activate() {
  ActivateSelf();
  if (HasAttribute(windAttr_Targetable) && !HasAttribute(windAttr_Floating) && !IsOnDuty()) SwitchTarget(this);
}

void LWindow::Deactivate() {
  DeactivateSelf();
  if (IsOnDuty() && GetSuperCommander()) SwitchTarget(GetSuperCommander());
}

void LWindow::AttemptClose() {
  LCommander* super = GetSuperCommander();
  if (!super || super->AllowSubRemoval(this)) delete this;
}

Boolean LWindow::ObeyCommand(CommandT command, void* ioParam) {
  if (command == cmd_Close) {
    AttemptClose();
    return true;
  }
  return LCommander::ObeyCommand(command, ioParam);
}

void LWindow::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                Str255 outName) {
  if (command == cmd_Close) {
    outEnabled = HasAttribute(windAttr_CloseBox);
    return;
  }
  LCommander::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}
