#pragma once
// The chain of command: the application at the top, documents below it, each document's window
// below its document, fields that take keys below their window; floating windows and dialogs
// below the application. The target is the commander that gets keys and menu commands first;
// what it does not handle passes up the chain.
//
// Commanders own their subcommanders: destroying one destroys the subcommanders still attached.
// A commander leaving the chain while it (or one of its subcommanders) is the target hands the
// target to its supercommander.

#include <vector>

#include "platform/framework/FrameworkTypes.h"
#include "platform/framework/LAttachable.h"
#include "platform/toolbox/MacEvents.h"

class LAction;

class LCommander : public virtual LAttachable {
 public:
  // Outside any chain until SetSuperCommander.
  LCommander();
  explicit LCommander(LCommander* super);
  LCommander(const LCommander&) = delete;
  LCommander& operator=(const LCommander&) = delete;
  ~LCommander() override;

  LCommander* GetSuperCommander() const { return mSuperCommander; }
  // Moves this commander (with its subcommanders) below another; null takes it out of the chain.
  virtual void SetSuperCommander(LCommander* super);
  const std::vector<LCommander*>& GetSubCommanders() const { return mSubCommanders; }

  // The target, and whether this commander is on the chain from the target up.
  static LCommander* GetTarget() { return sTarget; }
  Boolean IsTarget() const { return sTarget == this; }
  virtual Boolean IsOnDuty() const;
  // Makes `newTarget` the target: the old target hears DontBeTarget, commanders leaving the chain
  // TakeOffDuty (bottom up), commanders joining it PutOnDuty (top down), the new target BeTarget.
  // False when the old target refuses (AllowDontBeTarget).
  static Boolean SwitchTarget(LCommander* newTarget);
  // Makes this commander the target.
  void SwitchTarget() { SwitchTarget(this); }
  virtual Boolean AllowDontBeTarget(LCommander* newTarget);

  // The command's attachments first (the command number is the message); when they let it
  // through, ObeyCommand. Answers whether the command was handled (true when an attachment
  // stopped it).
  virtual Boolean ProcessCommand(CommandT command, void* ioParam = nullptr);
  // Default: the supercommander's ProcessCommand; false at the top.
  virtual Boolean ObeyCommand(CommandT command, void* ioParam);

  // Attachments with msg_CommandStatus first, then FindCommandStatus. The caller presets the
  // outputs: disabled, no mark, mark 0, empty name.
  virtual void ProcessCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                    Str255 outName);
  // Default: the supercommander's ProcessCommandStatus; nothing at the top.
  virtual void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                 Str255 outName);

  // Attachments with msg_KeyPress first, then HandleKeyPress.
  virtual Boolean ProcessKeyPress(const EventRecord& keyEvent);
  // Default: the supercommander's ProcessKeyPress; a key nobody handles is dropped (false).
  virtual Boolean HandleKeyPress(const EventRecord& keyEvent);

  // Offers the action to this commander's attachments (msg_PostAction), then up the chain, until
  // an undoer takes it. An action that no one takes is run once and deleted. Null drops the
  // undoer's held action.
  virtual void PostAction(LAction* action);
  // PostAction on the target; with no target the action is run once and deleted.
  static void PostAnAction(LAction* action);

  // Asked before a subcommander is removed; false keeps it.
  virtual Boolean AllowSubRemoval(LCommander* sub);

  // Menus are brought up to date at the end of an event pass in which this was set.
  static void SetUpdateCommandStatus(Boolean update) { sUpdateCommandStatus = update; }
  static Boolean GetUpdateCommandStatus() { return sUpdateCommandStatus; }

  // The application.
  static LCommander* GetTopCommander() { return sTopCommander; }
  static void SetTopCommander(LCommander* top) { sTopCommander = top; }
  // The supercommander of commanders built from view resources.
  static LCommander* GetDefaultCommander() { return sDefaultCommander; }
  static void SetDefaultCommander(LCommander* commander) { sDefaultCommander = commander; }

  // Runs an action that has no undoer to go to, and deletes it whatever happens.
  static void RunAndDelete(LAction* action);

 protected:
  virtual void BeTarget() {}
  virtual void DontBeTarget() {}
  virtual void PutOnDuty(LCommander* /*newTarget*/) {}
  virtual void TakeOffDuty() {}

 private:
  void AddSubCommander(LCommander* sub);
  void RemoveSubCommander(LCommander* sub);
  Boolean IsInChainOf(const LCommander* lower) const;

  LCommander* mSuperCommander = nullptr;
  std::vector<LCommander*> mSubCommanders;

  static LCommander* sTarget;
  static LCommander* sTopCommander;
  static LCommander* sDefaultCommander;
  static Boolean sUpdateCommandStatus;
};
