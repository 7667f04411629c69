#pragma once
// The application: the top of the chain of command and the event loop.
//
// Run makes the menu bar (MakeMenuBar: from 'MBAR' 129), queues the launch event ('odoc' with the
// files given to SetLaunchFiles, else 'oapp'), calls Initialize and then runs one event pass at a time while the state is "processing events"; the
// launch event is handled on the first passes. Initialize may set the quitting state (a failed start), and the loop then
// ends before any event is handled.
//
// One pass (ProcessNextEvent), in this order: WaitNextEvent for every event, sleeping until an
// event comes, the mouse moves or the first periodical is due (LPeriodical::SleepWithin: the sleep
// time is how often a periodical that does not say when it is due gets time), so a program with
// nothing to do takes no processor time; when the application is on duty (in front, not suspended), AdjustCursor; clear the
// update-command-status flag; hand the event to the application's attachments (msg_Event); when
// they let it through, DispatchEvent (a null event instead gives the idlers time); give the
// repeaters time; when on duty and the flag was set during the pass, UpdateMenus. Every exception
// thrown in a pass is caught there and dropped after the exception hook (when installed) has seen
// it; the loop goes on.
//
// Dispatch: a click in the menu bar pulls down the menus (brought up to date first) and sends the
// chosen item's command to the target; clicks on window parts go to the framework window; a key
// with Command looks for a menu command first (menus updated first), else it goes to the target
// as any key does; update and activate events go to their window; suspend and resume set the
// on-duty state and hide and show the floating windows (UDesktop); the mouse wheel scrolls the
// scroller under the mouse; high-level events go to the Apple Event Manager.
//
// The application's Apple events, installed at construction (an install of the application's own
// replaces them): 'oapp' StartUp, 'rapp' DoReopenApp, 'odoc' OpenDocument per file, 'quit' the quit
// sequence, 'core'/'clos' and 'core'/'save' the front document's DoAEClose and save ('clos' with no
// document closes the front regular window).
//
// The quit sequence (Quit command, or the 'quit' event with its save option, 'ask ' by default):
// every document, front to back, gets AttemptQuitSelf(option) and the first false stops the quit;
// then the application's AttemptQuitSelf(option); when that is true the state becomes quitting.

#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/LCommander.h"
#include "platform/framework/LModelObject.h"
#include "platform/toolbox/MacFiles.h"

class LDocument;
class LMenuBar;

inline constexpr ResIDT kMenuBarID = 129;

enum EProgramState {
  programState_StartingUp,
  programState_ProcessingEvents,
  programState_Quitting,
};

class LApplication : public LCommander, public LModelObject {
 public:
  LApplication();
  ~LApplication() override;

  static LApplication* GetApplication() { return sApplication; }

  virtual void Run();
  void ProcessNextEvent();
  EProgramState GetState() const { return mState; }
  void SetState(EProgramState state) { mState = state; }
  void SetSleepTime(UInt32 ticks) { mSleepTime = ticks; }
  UInt32 GetSleepTime() const { return mSleepTime; }
  // Files named at launch (absolute or relative paths); none gives 'oapp'.
  void SetLaunchFiles(std::vector<std::string> paths) { mLaunchFiles = std::move(paths); }

  // In front and not suspended.
  Boolean IsOnDuty() const override;
  // The framework window under the mouse adjusts the cursor (its panes, once it has them); the
  // arrow elsewhere.
  virtual void AdjustCursor(const EventRecord& event);
  virtual void DispatchEvent(const EventRecord& event);
  // Asks the target for the status of every item of the menu bar and applies the answers.
  virtual void UpdateMenus();

  void SetMenuBar(LMenuBar* menuBar);

  // Sees every exception the event loop drops.
  using ExceptionHook = std::function<void(std::exception_ptr)>;
  static void SetExceptionHook(ExceptionHook hook);
  static const ExceptionHook& GetExceptionHook();

  // Hooks for the application.
  // The default builds the menu bar of 'MBAR' kMenuBarID, owned by the application; with no such
  // resource there is none.
  virtual void MakeMenuBar();
  virtual void Initialize() {}
  virtual void StartUp() {}
  virtual void DoReopenApp() {}
  virtual void OpenDocument(FSSpec* file);
  virtual void ShowAboutBox() {}
  virtual Boolean AttemptQuitSelf(SInt32 saveOption);
  // The quit sequence; true when the application is now quitting.
  virtual Boolean AttemptQuit(SInt32 saveOption);
  // The documents, front to back by their windows, then those without a window.
  static std::vector<LDocument*> DocumentsFrontToBack();

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;

  // Answers an Apple event the framework handles; errAEEventNotHandled for others.
  virtual OSErr HandleAppleEvent(const AppleEvent& event, AppleEvent& reply, AEEventClass eventClass,
                                 AEEventID eventID);

 protected:
  virtual void EventMouseDown(const EventRecord& event);
  virtual void EventKeyDown(const EventRecord& event);
  virtual void EventUpdate(const EventRecord& event);
  virtual void EventActivate(const EventRecord& event);
  // Scrolls the scroller under the mouse, whichever window it is in.
  virtual void EventMouseWheel(const EventRecord& event);
  virtual void EventSuspend(const EventRecord& event);
  virtual void EventResume(const EventRecord& event);
  // The command to the target (the application when there is none).
  void ObeyMenuCommand(CommandT command);

 private:
  static OSErr AppleEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
  void PostLaunchEvent();

  std::unique_ptr<LMenuBar> mMenuBar;
  EProgramState mState = programState_StartingUp;
  UInt32 mSleepTime = 6;
  // One pixel at the mouse: moving it ends the wait.
  RgnHandle mMouseRgn = nullptr;
  Boolean mSuspended = false;
  std::vector<std::string> mLaunchFiles;
  static LApplication* sApplication;
};

// The application of documents: New makes a document, Open chooses one.
class LDocApplication : public LApplication {
 public:
  virtual LModelObject* MakeNewDocument() { return nullptr; }
  virtual void ChooseDocument() {}

  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;
};
