/*
 * Keeps the live scopes as a stack linked through mOuter, with sInnermost at its top; each
 * constructor pushes its scope, the destructor pops it, and Allows walks the whole stack.
 */
#include "platform/framework/StSuspendPeriodicals.h"

#include <algorithm>
#include <utility>

StSuspendPeriodicals* StSuspendPeriodicals::sInnermost = nullptr;

StSuspendPeriodicals::StSuspendPeriodicals(std::initializer_list<const LPeriodical*> allowed)
    : StSuspendPeriodicals(std::vector<const LPeriodical*>(allowed)) {}

StSuspendPeriodicals::StSuspendPeriodicals(std::vector<const LPeriodical*> allowed)
    : mAllowed(std::move(allowed)), mOuter(sInnermost) {
  sInnermost = this;
}

StSuspendPeriodicals::~StSuspendPeriodicals() {
  // Scopes are stack objects, so the innermost one always ends first.
  sInnermost = mOuter;
}

bool StSuspendPeriodicals::Allows(const LPeriodical* periodical) {
  for (const StSuspendPeriodicals* scope = sInnermost; scope; scope = scope->mOuter) {
    // One live scope that does not list the periodical is enough to refuse it; with no scope live
    // the loop never runs and the answer is true.
    if (std::find(scope->mAllowed.begin(), scope->mAllowed.end(), periodical) == scope->mAllowed.end()) return false;
  }
  return true;
}
