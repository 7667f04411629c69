/*
 * Runs the application. The constructor records itself as sApplication and the top commander, and
 * installs one handler for six Apple events that forwards them to HandleAppleEvent. Run builds the
 * menu bar, posts the launch event, calls Initialize and then repeats ProcessNextEvent until the
 * state leaves processing events. Each pass waits for an event, adjusts the cursor, offers the
 * event to attachments, dispatches it by kind, feeds the periodicals and refreshes the menus when
 * command status is stale. An exception from any pass goes to the process-wide hook instead of
 * ending the loop.
 */
#include "platform/framework/LApplication.h"

#include <algorithm>

#include "platform/framework/LDocument.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/Quickdraw.h"

LApplication* LApplication::sApplication = nullptr;

namespace {

// A function-local static, so the hook exists before any application is made; it stays empty until
// SetExceptionHook.
LApplication::ExceptionHook& Hook() {
  static LApplication::ExceptionHook hook;
  return hook;
}

struct FrameworkEvent {
  AEEventClass eventClass;
  AEEventID eventID;
};

// The events the constructor installs and the destructor removes, all through AppleEventHandler.
constexpr FrameworkEvent kFrameworkEvents[] = {
    {kCoreEventClass, kAEOpenApplication},
    {kCoreEventClass, kAEReopenApplication},
    {kCoreEventClass, kAEOpenDocuments},
    {kCoreEventClass, kAEQuitApplication},
    {kAECoreSuite, kAEClose},
    {kAECoreSuite, kAESave},
};

// A missing parameter, a failed coercion or a value of the wrong size each fall back to kAEAsk.
SInt32 SaveOptionOf(const AppleEvent& event) {
  AEEnumeration option = kAEAsk;
  DescType type;
  Size size;
  if (AEGetParamPtr(&event, keyAESaveOptions, typeEnumerated, &type, &option, sizeof option, &size) != noErr ||
      size != Size(sizeof option)) {
    option = kAEAsk;
  }
  return SInt32(option);
}

}  // namespace

LApplication::LApplication() {
  sApplication = this;
  SetTopCommander(this);
  for (const FrameworkEvent& e : kFrameworkEvents) {
    AEInstallEventHandler(e.eventClass, e.eventID, AppleEventHandler, reinterpret_cast<SRefCon>(this), false);
  }
}

// Clears sApplication only while it still points here, so a registration made by another
// application survives.
LApplication::~LApplication() {
  if (mMouseRgn) DisposeRgn(mMouseRgn);
  mMenuBar.reset();
  for (const FrameworkEvent& e : kFrameworkEvents)
    AERemoveEventHandler(e.eventClass, e.eventID, AppleEventHandler, false);
  if (sApplication == this) sApplication = nullptr;
}

void LApplication::SetExceptionHook(ExceptionHook hook) { Hook() = std::move(hook); }

const LApplication::ExceptionHook& LApplication::GetExceptionHook() { return Hook(); }

// The pointers refer into the strings of mLaunchFiles, which outlive the call.
void LApplication::PostLaunchEvent() {
  std::vector<const char*> paths;
  for (const std::string& path : mLaunchFiles) paths.push_back(path.c_str());
  AEPostLaunchEvent(int(paths.size()), paths.data());
}

// Only checks that the 'MBAR' resource exists and releases it at once; LMenuBar is handed just the
// id. Without the resource there is no menu bar.
void LApplication::MakeMenuBar() {
  Handle mbar = GetResource(FourCC("MBAR"), kMenuBarID);
  if (!mbar) return;
  ReleaseResource(mbar);
  SetMenuBar(new LMenuBar(kMenuBarID));
}

// Takes ownership and deletes any previous bar.
void LApplication::SetMenuBar(LMenuBar* menuBar) { mMenuBar.reset(menuBar); }

// A failed menu bar is reported and startup goes on. A failed Initialize is reported and sets
// quitting, so the loop never runs. The state changes only from StartingUp, so Initialize may set
// another state itself.
void LApplication::Run() {
  try {
    MakeMenuBar();
  } catch (...) {
    if (Hook()) Hook()(std::current_exception());
  }
  PostLaunchEvent();
  try {
    Initialize();
  } catch (...) {
    if (Hook()) Hook()(std::current_exception());
    mState = programState_Quitting;
  }
  if (mState == programState_StartingUp) mState = programState_ProcessingEvents;
  while (mState == programState_ProcessingEvents) ProcessNextEvent();
}

void LApplication::ProcessNextEvent() {
  try {
    EventRecord event{};
    // Until an event, a playing animation's next frame or another periodical's next task; a move of
    // the mouse ends the wait too, so that the cursor follows what is under it.
    if (!mMouseRgn) mMouseRgn = NewRgn();
    // The region is made once and then reused. The sleep time is capped by whatever the
    // periodicals need next.
    WaitNextEvent(everyEvent, &event, LPeriodical::SleepWithin(mSleepTime), mMouseRgn);
    // A high-level event's point holds its id: the next wait then ends at once and brings the mouse.
    const Rect atMouse = event.what == kHighLevelEvent
                             ? Rect{}
                             : Rect{event.where.v, event.where.h, SInt16(event.where.v + 1), SInt16(event.where.h + 1)};
    RectRgn(mMouseRgn, &atMouse);
    if (IsOnDuty()) AdjustCursor(event);
    // Cleared before the event, so only this pass's handling can request a menu refresh.
    SetUpdateCommandStatus(false);
    // When ExecuteAttachments answers false, the event is neither dispatched nor given to the
    // idlers; the repeaters run on every pass either way.
    if (ExecuteAttachments(msg_Event, &event)) {
      if (event.what == nullEvent) {
        LPeriodical::DevoteTimeToIdlers(event);
      } else {
        DispatchEvent(event);
      }
    }
    LPeriodical::DevoteTimeToRepeaters(event);
    if (IsOnDuty() && GetUpdateCommandStatus()) {
      UpdateMenus();
      SetUpdateCommandStatus(false);
    }
  } catch (...) {
    if (Hook()) Hook()(std::current_exception());
  }
}

Boolean LApplication::IsOnDuty() const { return !mSuspended; }

void LApplication::AdjustCursor(const EventRecord& event) {
  if (event.what == kHighLevelEvent) return;  // its point holds the event id, not the mouse
  WindowPtr macWindow = nullptr;
  // Only a point in a window's content goes to that window's object. Elsewhere, or over a window
  // without a framework object, InitCursor sets the arrow.
  LWindow* window = FindWindow(event.where, &macWindow) == inContent ? LWindow::FetchWindowObject(macWindow) : nullptr;
  if (window) {
    window->AdjustCursor(event);
  } else {
    InitCursor();
  }
}

// For osEvt, the kind is in the message's high byte: resumeFlag decides between resume and
// suspend, the wheel has its own handler, and other kinds are ignored. High-level events go to the
// Apple Event Manager, which calls AppleEventHandler.
void LApplication::DispatchEvent(const EventRecord& event) {
  switch (event.what) {
    case mouseDown: EventMouseDown(event); break;
    case keyDown:
    case autoKey: EventKeyDown(event); break;
    case updateEvt: EventUpdate(event); break;
    case activateEvt: EventActivate(event); break;
    case osEvt:
      if ((event.message >> 24) == suspendResumeMessage) {
        if (event.message & resumeFlag) {
          EventResume(event);
        } else {
          EventSuspend(event);
        }
      } else if ((event.message >> 24) == mouseWheelMessage) {
        EventMouseWheel(event);
      }
      break;
    case kHighLevelEvent: AEProcessAppleEvent(&event); break;
    default: break;
  }
}

// cmd_Nothing, meaning no item was chosen, is dropped; with no target, the application itself
// obeys.
void LApplication::ObeyMenuCommand(CommandT command) {
  if (command == cmd_Nothing) return;
  LCommander* target = GetTarget() ? GetTarget() : this;
  target->ProcessCommand(command, nullptr);
}

void LApplication::EventMouseDown(const EventRecord& event) {
  WindowPtr macWindow = nullptr;
  const WindowPartCode part = FindWindow(event.where, &macWindow);
  // Menus are refreshed before the menu drops, so their states are current. HiliteMenu(0) clears
  // the title's highlight whether the command returns or throws.
  if (part == inMenuBar) {
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    if (!bar) return;
    UpdateMenus();
    SInt32 choice = 0;
    const CommandT command = bar->MenuCommandSelection(event, choice);
    try {
      ObeyMenuCommand(command);
    } catch (...) {
      HiliteMenu(0);
      throw;
    }
    HiliteMenu(0);
    return;
  }
  // Other clicks go, with their part code, to the window's object; clicks outside any framework
  // window are dropped.
  if (LWindow* window = LWindow::FetchWindowObject(macWindow)) window->HandleClick(event, part);
}

// A Command key press is first tried as a menu shortcut. A choice of 0 means no item matched, and
// the key goes on to the target like any other key.
void LApplication::EventKeyDown(const EventRecord& event) {
  if (event.modifiers & cmdKey) {
    if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) {
      UpdateMenus();
      SInt32 choice = 0;
      const CommandT command = bar->FindKeyCommand(event, choice);
      if (choice != 0) {
        try {
          ObeyMenuCommand(command);
        } catch (...) {
          HiliteMenu(0);
          throw;
        }
        HiliteMenu(0);
        return;
      }
    }
  }
  if (LCommander* target = GetTarget()) target->ProcessKeyPress(event);
}

void LApplication::EventUpdate(const EventRecord& event) {
  WindowPtr macWindow = WindowFromEventMessage(event.message);
  if (!macWindow) return;
  if (LWindow* window = LWindow::FetchWindowObject(macWindow)) {
    window->UpdatePort();
  } else {
    // Nobody draws a window that is not ours from here; emptying its update region keeps the
    // toolbox from asking again on every pass.
    BeginUpdate(macWindow);
    EndUpdate(macWindow);
  }
}

void LApplication::EventActivate(const EventRecord& event) {
  // The activeFlag bit in the modifiers chooses between activating and deactivating the window.
  LWindow* window = LWindow::FetchWindowObject(WindowFromEventMessage(event.message));
  if (!window) return;
  if (event.modifiers & activeFlag) {
    window->Activate();
  } else {
    window->Deactivate();
  }
}

// The low 16 bits are a signed notch count, and a nonzero value in bits 16–23 scrolls
// horizontally. Example: message 0x0001FFFD gives WheelScroll(-3, 0). A point outside every
// scroller is dropped.
void LApplication::EventMouseWheel(const EventRecord& event) {
  LScroller* scroller = LScroller::FindScrollerAt(event.where);
  if (!scroller) return;
  const SInt32 notches = SInt16(event.message & 0xFFFF);
  if ((event.message >> 16) & 0xFF) {
    scroller->WheelScroll(notches, 0);
  } else {
    scroller->WheelScroll(0, notches);
  }
}

void LApplication::EventSuspend(const EventRecord&) {
  mSuspended = true;
  UDesktop::Suspend();
}

// Marks the menus stale, so the end of this pass refreshes them.
void LApplication::EventResume(const EventRecord&) {
  mSuspended = false;
  UDesktop::Resume();
  SetUpdateCommandStatus(true);
}

// For each command item, the target chain is asked with enabled starting false, so an item nobody
// claims is disabled. The mark is set only when usesMark comes back true, and the text is replaced
// only when a name comes back.
void LApplication::UpdateMenus() {
  LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
  if (!bar) return;
  LCommander* target = GetTarget() ? GetTarget() : this;
  for (LMenu* menu : bar->GetMenus()) {
    MenuHandle macMenu = menu->GetMacMenuH();
    SInt16 index = 0;
    CommandT command;
    while (menu->FindNextCommand(index, command)) {
      Str255 text;
      GetMenuItemText(macMenu, index, text);
      // Separators stay disabled; an item that only starts with '-' (a title) is an item.
      if (text[0] == 1 && text[1] == '-') continue;
      Boolean enabled = false, usesMark = false;
      UInt16 mark = 0;
      Str255 name;
      name[0] = 0;
      target->ProcessCommandStatus(command, enabled, usesMark, mark, name);
      if (enabled) {
        EnableMenuItem(macMenu, UInt16(index));
      } else {
        DisableMenuItem(macMenu, UInt16(index));
      }
      if (usesMark) SetItemMark(macMenu, index, SInt16(mark));
      if (name[0] > 0) SetMenuItemText(macMenu, index, name);
    }
  }
}

void LApplication::OpenDocument(FSSpec*) {}

Boolean LApplication::AttemptQuitSelf(SInt32) { return true; }

// Window order comes first: for each window, the commander chain is climbed to its first document.
// Documents without a window follow in list order. A document with two windows appears once, at
// its frontmost place.
std::vector<LDocument*> LApplication::DocumentsFrontToBack() {
  std::vector<LDocument*> ordered;
  auto add = [&ordered](LDocument* doc) {
    if (doc && std::find(ordered.begin(), ordered.end(), doc) == ordered.end()) ordered.push_back(doc);
  };
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    for (LCommander* c = LWindow::FetchWindowObject(w); c; c = c->GetSuperCommander()) {
      if (auto* doc = dynamic_cast<LDocument*>(c)) {
        add(doc);
        break;
      }
    }
  }
  for (LDocument* doc : LDocument::GetDocumentList()) add(doc);
  return ordered;
}

// Stops at the first refusal and leaves the state unchanged, though documents asked before that
// may already have closed. Only after every document and the application's own AttemptQuitSelf
// agree does the state become quitting, which ends Run's loop.
Boolean LApplication::AttemptQuit(SInt32 saveOption) {
  for (LDocument* doc : DocumentsFrontToBack()) {
    // A document asked earlier may have closed others; only live ones are asked.
    const auto& live = LDocument::GetDocumentList();
    if (std::find(live.begin(), live.end(), doc) == live.end()) continue;
    if (!doc->AttemptQuitSelf(saveOption)) return false;
  }
  if (!AttemptQuitSelf(saveOption)) return false;
  mState = programState_Quitting;
  return true;
}

Boolean LApplication::ObeyCommand(CommandT command, void*) {
  switch (command) {
    case cmd_About: ShowAboutBox(); return true;
    // The quit asks before saving; the command counts as handled whether or not the quit goes
    // ahead.
    case cmd_Quit: AttemptQuit(kAEAsk); return true;
    default: return false;
  }
}

// Only ever enables; the other outputs stay as the caller set them.
void LApplication::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean&, UInt16&, Str255) {
  if (command == cmd_About || command == cmd_Quit) outEnabled = true;
}

// Refuses events unless the refcon is the current sApplication. If the attributes cannot be read,
// class and id stay 0, and HandleAppleEvent answers not handled. A thrown ExceptionCode is
// returned as its value when that fits an OSErr: -43 gives -43, while 70000 gives
// errAEEventNotHandled.
OSErr LApplication::AppleEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
  auto* app = reinterpret_cast<LApplication*>(refCon);
  if (app != sApplication || !app) return errAEEventNotHandled;
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  AEGetAttributePtr(event, keyEventClassAttr, typeType, nullptr, &eventClass, sizeof eventClass, nullptr);
  AEGetAttributePtr(event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr);
  try {
    return app->HandleAppleEvent(*event, *reply, eventClass, eventID);
  } catch (ExceptionCode code) {
    const SInt32 value = ExceptionValue(code);
    return value >= -32768 && value <= 32767 ? OSErr(value) : OSErr(errAEEventNotHandled);
  }
}

OSErr LApplication::HandleAppleEvent(const AppleEvent& event, AppleEvent&, AEEventClass eventClass, AEEventID eventID) {
  if (eventClass == kCoreEventClass) {
    switch (eventID) {
      case kAEOpenApplication: StartUp(); return noErr;
      case kAEReopenApplication: DoReopenApp(); return noErr;
      case kAEQuitApplication: AttemptQuit(SaveOptionOf(event)); return noErr;
      // Each item is fetched coerced to FSSpec; an item of the wrong size is skipped without an
      // error. The first error ends the loop and is returned after the list is disposed.
      case kAEOpenDocuments: {
        AEDescList list;
        OSErr err = AEGetParamDesc(&event, keyDirectObject, typeAEList, &list);
        if (err != noErr) return err;
        SInt32 count = 0;
        err = AECountItems(&list, &count);
        for (SInt32 i = 1; err == noErr && i <= count; ++i) {
          FSSpec spec;
          Size size = 0;
          err = AEGetNthPtr(&list, i, typeFSS, nullptr, nullptr, &spec, sizeof spec, &size);
          if (err == noErr && size == Size(sizeof spec)) OpenDocument(&spec);
        }
        AEDisposeDesc(&list);
        return err;
      }
      default: return errAEEventNotHandled;
    }
  }
  // Close and save go to the frontmost document by window order. A save with a file parameter
  // saves to that file, otherwise it is an ordinary save. Without documents, a save is not
  // handled.
  if (eventClass == kAECoreSuite && (eventID == kAEClose || eventID == kAESave)) {
    const std::vector<LDocument*> docs = DocumentsFrontToBack();
    if (docs.empty()) {
      // Without documents a close goes to the front regular window.
      LWindow* window = eventID == kAEClose ? UDesktop::FetchTopRegular() : nullptr;
      if (!window) return errAEEventNotHandled;
      window->DoAEClose();
      return noErr;
    }
    LDocument* doc = docs.front();
    if (eventID == kAEClose) {
      doc->DoAEClose(event);
    } else {
      FSSpec spec;
      Size size = 0;
      if (AEGetParamPtr(&event, keyAEFile, typeFSS, nullptr, &spec, sizeof spec, &size) == noErr &&
          size == Size(sizeof spec)) {
        doc->DoAESave(spec, typeWildCard);
      } else {
        doc->DoSave();
      }
    }
    return noErr;
  }
  return errAEEventNotHandled;
}

// New and Open are handled here; every other command falls back to the base application.
Boolean LDocApplication::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case cmd_New: MakeNewDocument(); return true;
    case cmd_Open: ChooseDocument(); return true;
    default: return LApplication::ObeyCommand(command, ioParam);
  }
}

// Enables New and Open and leaves every other command to the base class.
void LDocApplication::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                        Str255 outName) {
  if (command == cmd_New || command == cmd_Open) {
    outEnabled = true;
    return;
  }
  LApplication::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
}
