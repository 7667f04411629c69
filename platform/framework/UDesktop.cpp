/*
 * Keeps the desktop's shared state in one function-local static: a nesting count of Deactivate
 * calls and the floating windows that Suspend hid. Deactivate and Activate work over a snapshot of
 * the framework windows. The first Deactivate deactivates every active window, and the last
 * matching Activate reactivates those the toolbox highlights. Suspend and Resume pair up through
 * the hidden list, and Reset clears both.
 */
#include "platform/framework/UDesktop.h"

#include <vector>

#include "platform/framework/LWindow.h"

namespace {

struct DesktopState {
  // Deactivate calls not yet matched by Activate; it never drops below zero, because Activate
  // ignores a zero count.
  SInt32 deactivateCount = 0;
  // Floating windows hidden at suspend, by toolbox window: one closed meanwhile is simply gone.
  std::vector<WindowPtr> hiddenAtSuspend;
};

DesktopState& State() {
  static DesktopState state;
  return state;
}

// The framework windows, front to back; a snapshot, since activation may close or open windows.
std::vector<WindowPtr> FrameworkWindows() {
  std::vector<WindowPtr> windows;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (LWindow::FetchWindowObject(w)) windows.push_back(w);
  }
  return windows;
}

LWindow* FrontOfClass(WindowClass wanted) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (!IsWindowVisible(w) || GetWindowClass(w, &windowClass) != noErr || windowClass != wanted) continue;
    if (LWindow* window = LWindow::FetchWindowObject(w)) return window;
  }
  return nullptr;
}

}  // namespace

void UDesktop::Deactivate() {
  // Only the step from zero to one deactivates; nested calls just count, so two Deactivates
  // followed by one Activate leave the count at 1 and the windows inactive.
  if (State().deactivateCount++ > 0) return;
  for (WindowPtr w : FrameworkWindows()) {
    if (LWindow* window = LWindow::FetchWindowObject(w); window && window->IsActive()) window->Deactivate();
  }
}

void UDesktop::Activate() {
  DesktopState& state = State();
  if (state.deactivateCount == 0) return;
  if (--state.deactivateCount > 0) return;
  // The toolbox knows which windows the order makes active; floating ones first, so the regular
  // window that then activates is the one left as the target.
  const std::vector<WindowPtr> windows = FrameworkWindows();
  // Pass 0 activates the floating windows and pass 1 the regular ones, each only when the toolbox
  // shows it highlighted.
  for (int pass = 0; pass < 2; ++pass) {
    for (WindowPtr w : windows) {
      LWindow* window = LWindow::FetchWindowObject(w);
      if (!window || window->IsFloating() != (pass == 0)) continue;
      if (IsWindowHilited(w)) window->Activate();
    }
  }
}

SInt32 UDesktop::GetDeactivateCount() { return State().deactivateCount; }

void UDesktop::Suspend() {
  DesktopState& state = State();
  for (WindowPtr w : FrameworkWindows()) {
    LWindow* window = LWindow::FetchWindowObject(w);
    if (!window || !window->IsFloating() || !window->IsVisible()) continue;
    state.hiddenAtSuspend.push_back(w);
    window->Hide();
  }
}

void UDesktop::Resume() {
  // The list is taken out and cleared before any window is shown, so each hidden window is shown
  // at most once and a second Resume shows nothing. A window closed since Suspend has no framework
  // object and is skipped.
  const std::vector<WindowPtr> hidden = std::move(State().hiddenAtSuspend);
  State().hiddenAtSuspend.clear();
  for (WindowPtr w : hidden) {
    if (LWindow* window = LWindow::FetchWindowObject(w)) window->Show();
  }
}

void UDesktop::SelectDeskWindow(LWindow* window) {
  if (!window) return;
  window->Select();
  if (IsWindowHilited(window->GetMacWindow())) window->Activate();
}

void UDesktop::ShowDeskWindow(LWindow* window) {
  if (window) window->Show();
}

void UDesktop::HideDeskWindow(LWindow* window) {
  if (window) window->Hide();
}

LWindow* UDesktop::FetchTopRegular() { return FrontOfClass(kDocumentWindowClass); }

LWindow* UDesktop::FetchTopFloater() { return FrontOfClass(kFloatingWindowClass); }

Boolean UDesktop::FrontWindowIsModal() {
  WindowPtr front = FrontWindow();
  WindowClass windowClass = 0;
  if (!front || GetWindowClass(front, &windowClass) != noErr) return false;
  return windowClass == kAlertWindowClass || windowClass == kMovableAlertWindowClass ||
         windowClass == kModalWindowClass || windowClass == kMovableModalWindowClass;
}

void UDesktop::Reset() {
  State().deactivateCount = 0;
  State().hiddenAtSuspend.clear();
}
