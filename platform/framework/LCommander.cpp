/*
 * Links commanders into a tree through a super pointer and a vector of subs, with statics for the
 * target, the top and the default commander. Commands, status queries and keys follow one pattern:
 * ProcessX runs the attachments, then a virtual handler whose default calls the supercommander's
 * ProcessX, so a message climbs until something handles it or the top answers false. SwitchTarget
 * walks both chains from the targets up so that only commanders whose duty changes are told.
 */
#include "platform/framework/LCommander.h"

#include <algorithm>

#include "platform/framework/LAction.h"

LCommander* LCommander::sTarget = nullptr;
LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sDefaultCommander = nullptr;
Boolean LCommander::sUpdateCommandStatus = false;

LCommander::LCommander() = default;

LCommander::LCommander(LCommander* super) { SetSuperCommander(super); }

LCommander::~LCommander() {
  // Subcommanders go first, so each of them can still reach this commander while it dies.
  while (!mSubCommanders.empty()) delete mSubCommanders.back();
  if (sTarget == this) {
    // The target may not refuse: a dead commander cannot stay the target.
    DontBeTarget();
    // Clearing the target first makes SwitchTarget see no old target, so it neither asks this
    // commander to allow the switch nor tells it DontBeTarget a second time.
    sTarget = nullptr;
    if (mSuperCommander) SwitchTarget(mSuperCommander);
  }
  SetSuperCommander(nullptr);
  if (sTopCommander == this) sTopCommander = nullptr;
  if (sDefaultCommander == this) sDefaultCommander = nullptr;
}

void LCommander::AddSubCommander(LCommander* sub) {
  // Adding a sub twice keeps one entry.
  if (std::find(mSubCommanders.begin(), mSubCommanders.end(), sub) == mSubCommanders.end()) {
    mSubCommanders.push_back(sub);
  }
}

void LCommander::RemoveSubCommander(LCommander* sub) {
  mSubCommanders.erase(std::remove(mSubCommanders.begin(), mSubCommanders.end(), sub), mSubCommanders.end());
}

Boolean LCommander::IsInChainOf(const LCommander* lower) const {
  // True when this is `lower` itself or any commander above it: with F below W below App,
  // App->IsInChainOf(F) is true and F->IsInChainOf(App) is false.
  for (const LCommander* c = lower; c; c = c->mSuperCommander) {
    if (c == this) return true;
  }
  return false;
}

void LCommander::SetSuperCommander(LCommander* super) {
  if (super == mSuperCommander) return;
  // A commander cannot be placed below itself or below one of its own subcommanders.
  if (super && IsInChainOf(super)) return;
  // The target leaves with this branch: it goes to what stays in the chain.
  if (sTarget && IsInChainOf(sTarget) && mSuperCommander) SwitchTarget(mSuperCommander);
  if (mSuperCommander) mSuperCommander->RemoveSubCommander(this);
  mSuperCommander = super;
  if (super) super->AddSubCommander(this);
}

Boolean LCommander::IsOnDuty() const { return IsInChainOf(sTarget); }

Boolean LCommander::AllowDontBeTarget(LCommander*) { return true; }

Boolean LCommander::SwitchTarget(LCommander* newTarget) {
  LCommander* oldTarget = sTarget;
  if (newTarget == oldTarget) return true;
  // A refusal leaves the target and every duty unchanged.
  if (oldTarget && !oldTarget->AllowDontBeTarget(newTarget)) return false;

  std::vector<LCommander*> oldChain, newChain;
  for (LCommander* c = oldTarget; c; c = c->mSuperCommander) oldChain.push_back(c);
  // Example: old chain A, W, App and new chain F, W, App: only A takes off duty and only F is put
  // on duty; W and App stay on duty untouched.
  for (LCommander* c = newTarget; c; c = c->mSuperCommander) newChain.push_back(c);
  auto contains = [](const std::vector<LCommander*>& chain, LCommander* c) {
    return std::find(chain.begin(), chain.end(), c) != chain.end();
  };

  if (oldTarget) oldTarget->DontBeTarget();
  // The new target is set before the duty calls, so TakeOffDuty and PutOnDuty already see it
  // through GetTarget.
  sTarget = newTarget;
  for (LCommander* c : oldChain) {
    if (!contains(newChain, c)) c->TakeOffDuty();
  }
  // Walking the new chain backwards runs PutOnDuty from the top down.
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
    if (!contains(oldChain, *it)) (*it)->PutOnDuty(newTarget);
  }
  if (newTarget) newTarget->BeTarget();
  // Menus are brought up to date after every real switch.
  SetUpdateCommandStatus(true);
  return true;
}

Boolean LCommander::ProcessCommand(CommandT command, void* ioParam) {
  // An attachment that stops the command counts as having handled it.
  if (!ExecuteAttachments(command, ioParam)) return true;
  return ObeyCommand(command, ioParam);
}

Boolean LCommander::ObeyCommand(CommandT command, void* ioParam) {
  return mSuperCommander ? mSuperCommander->ProcessCommand(command, ioParam) : false;
}

void LCommander::ProcessCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                      Str255 outName) {
  // The attachments get pointers to the caller's outputs, so they can fill in the status
  // themselves.
  SCommandStatus status{command, &outEnabled, &outUsesMark, &outMark, outName};
  if (ExecuteAttachments(msg_CommandStatus, &status)) {
    FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

void LCommander::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                   Str255 outName) {
  if (mSuperCommander) mSuperCommander->ProcessCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}

Boolean LCommander::ProcessKeyPress(const EventRecord& keyEvent) {
  // The const_cast only fits the event to the untyped message parameter.
  if (!ExecuteAttachments(msg_KeyPress, const_cast<EventRecord*>(&keyEvent))) return true;
  return HandleKeyPress(keyEvent);
}

Boolean LCommander::HandleKeyPress(const EventRecord& keyEvent) {
  return mSuperCommander ? mSuperCommander->ProcessKeyPress(keyEvent) : false;
}

void LCommander::RunAndDelete(LAction* action) {
  if (!action) return;
  struct Deleter {
    LAction* action;
    // The guard deletes the action even when Redo throws.
    ~Deleter() { delete action; }
  } deleter{action};
  action->Redo();
}

void LCommander::PostAction(LAction* action) {
  // An attachment that stops the message keeps the action; otherwise it climbs, and only the top
  // runs and deletes it.
  if (!ExecuteAttachments(msg_PostAction, action)) return;
  if (mSuperCommander) {
    mSuperCommander->PostAction(action);
  } else {
    RunAndDelete(action);
  }
}

void LCommander::PostAnAction(LAction* action) {
  if (sTarget) {
    sTarget->PostAction(action);
  } else {
    RunAndDelete(action);
  }
}

Boolean LCommander::AllowSubRemoval(LCommander*) { return true; }
