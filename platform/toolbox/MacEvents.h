#pragma once
// Event Manager: the application's event queue over the host's input, mouse and keyboard polling,
// and time in ticks (1/60 s).
//
// Events come in this order: activate and deactivate events the Window Manager queued, then input
// and posted events in arrival order, then update events for windows with something to redraw,
// then (WaitNextEvent only) a null event. Every call that pumps the host also composites the
// desktop and presents it, so drawing done inside a tracking loop reaches the screen.
//
// Key events: the low byte of the message is the character (Return 13, Enter 3, Escape 27,
// Backspace 8, Tab 9, forward Delete 127, arrows 28-31, Home 1, End 4, Page Up 11, Page Down 12),
// the next byte the virtual key code. A character of several UTF-8 bytes arrives as one key event
// per byte, in order. Ctrl is the Command key, Alt the Option key.

#include <functional>

#include "platform/toolbox/MacTicks.h"
#include "platform/toolbox/Quickdraw.h"

struct EventRecord {
  UInt16 what;
  UInt32 message;
  UInt32 when;    // ticks
  Point where;    // global
  UInt16 modifiers;
};

using EventMask = UInt16;
using EventKind = UInt16;
using EventModifiers = UInt16;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
  updateEvt = 6,
  diskEvt = 7,
  activateEvt = 8,
  osEvt = 15,
  kHighLevelEvent = 23,
};

enum : EventMask {
  mDownMask = 1 << mouseDown,
  mUpMask = 1 << mouseUp,
  keyDownMask = 1 << keyDown,
  keyUpMask = 1 << keyUp,
  autoKeyMask = 1 << autoKey,
  updateMask = 1 << updateEvt,
  diskMask = 1 << diskEvt,
  activMask = 1 << activateEvt,
  highLevelEventMask = 0x0400,
  osMask = EventMask(1u << osEvt),
  everyEvent = 0xFFFF,
};

enum : EventModifiers {
  activeFlag = 0x0001,  // activate events: set to activate, clear to deactivate
  btnState = 0x0080,    // set while the button is up
  cmdKey = 0x0100,      // Ctrl
  shiftKey = 0x0200,
  alphaLock = 0x0400,
  optionKey = 0x0800,  // Alt
  controlKey = 0x1000,
};

enum : UInt32 {
  charCodeMask = 0x000000FF,
  keyCodeMask = 0x0000FF00,
  osEvtMessageMask = 0xFF000000,
  // OS events: the message's high byte says which; for suspend and resume, bit 0 set is resume.
  suspendResumeMessage = 0x01,
  mouseMovedMessage = 0xFA,
  // The mouse wheel turned over `where`: bits 16-23 the axis (0 vertical, 1 horizontal), the low 16
  // bits the notches as a signed number (positive: down or right). One event per axis.
  mouseWheelMessage = 0xFB,
  resumeFlag = 1,
};

// The next event of the mask, or a null event once `sleep` ticks passed without one; never waits
// longer. The wait is on the display itself, so input that arrives ends it at once. With mouseRgn
// (global coordinates), the mouse leaving it ends the wait with a mouse-moved OS event instead of
// a null event. Answers false for a null event.
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleep, RgnHandle mouseRgn);
// The sleep that lasts until an event comes (or WakeUpEventWait is called): a program with nothing
// to do takes no processor time. On the headless desktop, where only what a test queued can come,
// it moves the virtual clock on by one tick instead.
inline constexpr UInt32 kSleepUntilEvent = 0xFFFFFFFF;
// Ends the sleep of a WaitNextEvent under way, or makes the next one return at once with a null
// event. Safe to call from a signal handler.
void WakeUpEventWait();
// Takes the next event of the mask without waiting; false (and a null event) when there is none.
Boolean GetNextEvent(EventMask mask, EventRecord* event);
// As GetNextEvent, but leaves the event in the queue.
Boolean EventAvail(EventMask mask, EventRecord* event);
// Takes the next mouse, key or OS event of the mask; update and activate events are not looked at.
Boolean GetOSEvent(EventMask mask, EventRecord* event);
// Removes queued events of whichMask up to the first event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
// Clicks and keys already made when a window that takes no input of its own comes up (a progress
// window) were aimed at what was there before it: SetAsideQueuedInput takes everything the host has
// pending and moves the queued mouse and key events aside, so the window's loop does not use them
// up; RestoreSetAsideInput puts them back at the head of the queue, in their order, for what comes
// after. Calls nest; the outermost restore puts everything back.
//
// Given `takes`, input that arrives from the host while it is set aside goes aside too, as it
// comes, unless `takes` answers true for it (a press on the window, its Cancel keys); a release
// goes where its press went. Without it, input that arrives meanwhile is the window's. The filter
// of the latest call holds until the outermost restore.
using InputTakenProc = std::function<bool(const EventRecord&)>;
void SetAsideQueuedInput(InputTakenProc takes = nullptr);
void RestoreSetAsideInput();
// Queues an event as if it had come from the host, at the current mouse and modifiers. Only mouse,
// key, OS and high-level events can be posted (paramErr otherwise).
OSErr PostEvent(EventKind what, UInt32 message);

// Polling inside one event: these pump the host without handing out any event (input that arrives
// is queued for later) and present the desktop.
// The mouse in the current port's local coordinates.
void GetMouse(Point* mouse);
Boolean Button();
// True while the button pressed for the current mouse-down is held: false once its mouse-up has
// arrived, even while that mouse-up still waits in the queue.
Boolean StillDown();
// As StillDown; when the button is up, also removes the mouse-up from the queue.
Boolean WaitMouseUp();
// True as soon as the mouse moves more than 3 pixels from `start` (global) with the button down;
// false when the button is released first.
Boolean WaitMouseMoved(Point start);

// The live keyboard state, one bit per virtual key code (bit code % 8 of byte code / 8). Only the
// modifier keys are reported: 55 Command, 56 Shift, 57 Caps Lock, 58 Option, 59 Control.
using KeyMap = UInt32[4];
void GetKeys(KeyMap keys);

// Waits `ticks` ticks, pumping the host; finalTicks (may be null) receives TickCount at the end.
void Delay(UInt32 ticks, UInt32* finalTicks);
UInt32 GetDblTime();
UInt32 GetCaretTime();
