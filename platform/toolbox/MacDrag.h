#pragma once
// Drag Manager: drags between the program's own windows, and files dropped from a file manager.
//
// A drag holds items (by the reference numbers the sender gives), each with typed flavours whose
// data is copied in. TrackDrag follows the mouse until the button goes up, drawing the outline
// region in XOR over the composited screen (never into a window, so nothing of it stays), and
// tells the tracking handlers of the window under the mouse what happens: enter handler, enter
// window, in window (at least once a tick, also while the mouse rests), leave window, leave
// handler. On release over a window its tracking handlers hear the leave messages first, then its
// receive handlers are asked in order until one accepts the drop.
//
// Handlers installed for a window serve that window; handlers installed with no window serve
// every window, after the window's own.
//
// Files dropped onto the desktop from a file manager arrive as a drag whose items (0, 1, …) each
// carry one 'hfs ' flavour (HFSFlavor), tracked and received at the window under the mouse; over
// no window they become an 'aevt'/'odoc' Apple event. A drop waits while a modal window is up.

#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacFiles.h"
#include "platform/toolbox/MacWindows.h"

struct OpaqueDragRef;
using DragRef = OpaqueDragRef*;
using DragItemRef = UInt32;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragTrackingMessage = SInt16;

enum : FlavorFlags {
  flavorSenderOnly = 1,  // never offered outside the program
  flavorSenderTranslated = 2,
  flavorNotSaved = 4,
  flavorSystemTranslated = 0x100,
};

enum : DragAttributes {
  kDragHasLeftSenderWindow = 1,
  kDragInsideSenderApplication = 2,
  kDragInsideSenderWindow = 4,
};

enum : DragTrackingMessage {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5,
};

inline constexpr FlavorType kDragFlavorTypeHFS = FourCC("hfs ");


#pragma pack(push, 1)
struct HFSFlavor {
  OSType fileType;
  OSType fileCreator;
  UInt16 fdFlags;
  FSSpec fileSpec;
};
#pragma pack(pop)
static_assert(sizeof(HFSFlavor) == 80, "the file flavour is stored as 80 bytes");

using DragTrackingHandlerProcPtr = OSErr (*)(DragTrackingMessage message, WindowPtr window, void* refCon,
                                             DragRef drag);
using DragReceiveHandlerProcPtr = OSErr (*)(WindowPtr window, void* refCon, DragRef drag);
using DragTrackingHandlerUPP = DragTrackingHandlerProcPtr;
using DragReceiveHandlerUPP = DragReceiveHandlerProcPtr;
inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc) { return proc; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc) { return proc; }
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}

// A window of null installs for every window. Installing the same handler for the same window
// twice answers duplicateHandlerErr.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowPtr window, void* refCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowPtr window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowPtr window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowPtr window);

OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);

// Adds the item when new, then the flavour (duplicateFlavorErr when the item has it); the data is
// copied. Data may be null with a size of 0.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* globalBounds);
OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* globalBounds);
OSErr CountDragItems(DragRef drag, UInt16* count);
// index from 1.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* count);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type);
// A missing item answers badDragItemErr, a missing flavour badDragFlavorErr.
OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size);
// Copies at most *size bytes from offset on and sets *size to the number copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset);

OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
// Modifiers now, at the press that started the drag, and at the release (0 until then).
OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
// The mouse in global coordinates (pinned: the same).
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragOrigin(DragRef drag, Point* globalOrigin);

// Runs the drag from the press in theEvent, the outline region given in global coordinates.
// noErr when a receive handler accepted the drop, userCanceledErr when nothing did.
OSErr TrackDrag(DragRef drag, const EventRecord* theEvent, RgnHandle outline);

// Shows a two-pixel frame along the region (local to the current port, a window), inside or
// outside it, over the window as shown; HideDragHilite removes it. The window's pixels are never
// touched.
OSErr ShowDragHilite(DragRef drag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef drag);
