#include "application/app/KLTerminationSignals.h"

#include <iterator>

#include "platform/framework/LApplication.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTemporaryFiles.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t sRequested = 0;

void OnTerminationSignal(int) {
  RemoveTemporaryFilesForSignal();
  sRequested = 1;
  // The event loop may be sleeping until the next event: it wakes to quit.
  WakeUpEventWait();
}

// Whether the quit may run now: a save, a dialog or an alert runs with the desktop deactivated, and
// the quit waits for it to end.
bool QuitMayRun() { return !UDesktop::IsDeactivated() && !UDesktop::FrontWindowIsModal(); }

}  // namespace

StTerminationSignals::StTerminationSignals() {
  sRequested = 0;
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &mPrevious[i]);
  StartRepeating();
}

StTerminationSignals::~StTerminationSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &mPrevious[i], nullptr);
}

void StTerminationSignals::SpendTime(const EventRecord&) {
  if (!sRequested || !QuitMayRun()) return;
  LApplication* app = LApplication::GetApplication();
  if (app != nullptr && app->GetState() == programState_ProcessingEvents) app->AttemptQuit(kAENo);
}

bool KLTerminationRequested() { return sRequested != 0; }

UInt32 StTerminationSignals::TicksUntilDue() const { return sRequested && QuitMayRun() ? 0 : kNoDeadline; }
