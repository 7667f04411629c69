#pragma once
// Apple Event Manager, in process: descriptors, lists, events with parameters and attributes,
// handlers by event class and id, and a queue of events the program sends itself. A sent event is
// copied into the queue and announced by a high-level event (kind 23: message = event class,
// where = event id as two halves) that the event loop hands to AEProcessAppleEvent on a later pass.
//
// Descriptors own their data: a copy (AEDuplicateDesc, the items and parameters put into lists and
// events, everything handed out by a get call) must be disposed of by whoever holds it. Lists,
// records and events keep their contents in the layer; their data handle only names them, and a
// descriptor that names nothing the layer knows is refused (errAENotAEDesc), never followed.
//
// Nothing is recorded on this platform: recordable sends do what any send does.

#include <cstdint>

#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacWindows.h"

using DescType = ResType;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
using AEReturnID = SInt16;
using AETransactionID = SInt32;
using AESendMode = SInt32;
using AESendPriority = SInt16;
using AEEnumeration = FourCharCode;

struct AEDesc {
  DescType descriptorType;
  Handle dataHandle;
};
using AEDescList = AEDesc;
using AERecord = AEDesc;
using AEAddressDesc = AEDesc;
using AppleEvent = AEDesc;

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};
inline constexpr UInt32 kNoProcess = 0;
inline constexpr UInt32 kCurrentProcess = 2;

inline constexpr DescType typeNull = FourCC("null");
inline constexpr DescType typeWildCard = FourCC("****");
inline constexpr DescType typeAEList = FourCC("list");
inline constexpr DescType typeAERecord = FourCC("reco");
inline constexpr DescType typeAppleEvent = FourCC("aevt");
inline constexpr DescType typeFSS = FourCC("fss ");
inline constexpr DescType typeProcessSerialNumber = FourCC("psn ");
inline constexpr DescType typeType = FourCC("type");
inline constexpr DescType typeEnumerated = FourCC("enum");
inline constexpr DescType typeChar = FourCC("TEXT");
inline constexpr DescType typeSInt16 = FourCC("shor");
inline constexpr DescType typeSInt32 = FourCC("long");
inline constexpr DescType typeBoolean = FourCC("bool");

inline constexpr AEKeyword keyDirectObject = FourCC("----");
inline constexpr AEKeyword keyMissedKeywordAttr = FourCC("miss");
inline constexpr AEKeyword keyEventClassAttr = FourCC("evcl");
inline constexpr AEKeyword keyEventIDAttr = FourCC("evid");
inline constexpr AEKeyword keyAESaveOptions = FourCC("savo");
inline constexpr AEKeyword keyAEFile = FourCC("kfil");

inline constexpr AEEventClass kCoreEventClass = FourCC("aevt");
inline constexpr AEEventID kAEOpenApplication = FourCC("oapp");
inline constexpr AEEventID kAEReopenApplication = FourCC("rapp");
inline constexpr AEEventID kAEOpenDocuments = FourCC("odoc");
inline constexpr AEEventID kAEPrintDocuments = FourCC("pdoc");
inline constexpr AEEventID kAEQuitApplication = FourCC("quit");
inline constexpr AEEventClass kAECoreSuite = FourCC("core");
inline constexpr AEEventID kAESave = FourCC("save");
inline constexpr AEEventID kAEClose = FourCC("clos");
inline constexpr AEEnumeration kAEYes = FourCC("yes ");
inline constexpr AEEnumeration kAENo = FourCC("no  ");
inline constexpr AEEnumeration kAEAsk = FourCC("ask ");

inline constexpr AEReturnID kAutoGenerateReturnID = -1;
inline constexpr AETransactionID kAnyTransactionID = 0;
enum : AESendMode {
  kAENoReply = 0x00000001,
  kAEQueueReply = 0x00000002,
  kAEWaitReply = 0x00000003,
  kAENeverInteract = 0x00000010,
  kAECanInteract = 0x00000020,
  kAEAlwaysInteract = 0x00000030,
  kAEDontRecord = 0x00001000,
  kAEDontExecute = 0x00002000,
};
enum : AESendPriority {
  kAENormalPriority = 0,
  kAEHighPriority = 1,
};
inline constexpr SInt32 kAEDefaultTimeout = -1;

enum : OSErr {
  errAENotAEDesc = -1704,
  errAEBadListItem = -1705,
  errAEWrongDataType = -1703,
  errAEParamMissed = -1715,
  procNotFound = -600,
};

using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}
using AEIdleUPP = void*;
using AEFilterUPP = void*;

// Descriptors.
// A descriptor of the type holding a copy of the bytes. Lists, records and events are made by
// AECreateList and AECreateAppleEvent only (paramErr here).
OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
// Any descriptor, null included; the descriptor becomes the null descriptor.
OSErr AEDisposeDesc(AEDesc* desc);
OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result);
// To the same type or '****': a copy. A single descriptor to 'list': a list of that one item.
// Anything else (an FSSpec among them) fails with errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result);
Size AEGetDescDataSize(const AEDesc* desc);
// Copies at most maximumSize bytes of a plain descriptor's data.
OSErr AEGetDescData(const AEDesc* desc, void* dataPtr, Size maximumSize);
void AEInitializeDesc(AEDesc* desc);

// Lists and records; items are numbered from 1. Index 0 (or count + 1) appends.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* result);
OSErr AECountItems(const AEDescList* list, SInt32* count);
OSErr AEPutPtr(AEDescList* list, SInt32 index, DescType type, const void* data, Size size);
OSErr AEPutDesc(AEDescList* list, SInt32 index, const AEDesc* desc);
// The item's data coerced to desiredType ('****' for as is), at most maximumSize bytes copied;
// actualSize is the item's whole size. keyword and actualType may be null.
OSErr AEGetNthPtr(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword,
                  DescType* actualType, void* data, Size maximumSize, Size* actualSize);
OSErr AEGetNthDesc(const AEDescList* list, SInt32 index, DescType desiredType, AEKeyword* keyword, AEDesc* result);

// Events. Reading a parameter marks it as read; the missed-keyword attribute ('miss') names the
// first parameter not read yet, and is not found (errAEDescNotFound) once every one was read.
// Attributes 'evcl' and 'evid' come as 'type'.
OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                         AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
OSErr AEPutParamDesc(AppleEvent* event, AEKeyword keyword, const AEDesc* desc);
OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword keyword, DescType desiredType, AEDesc* result);
OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maximumSize, Size* actualSize);

// Handlers. A later install for the same class and id replaces the earlier one.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, SRefCon refCon,
                            Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP* handler, SRefCon* refCon,
                        Boolean isSysHandler);

// Sends to the program itself (a 'psn ' of kCurrentProcess, or no target); other targets answer
// procNotFound. The event is queued and handled on a later event-loop pass; a reply, when asked
// for, is a null descriptor. With kAEDontExecute nothing is queued.
OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority priority,
             SInt32 timeoutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);
// Handles the high-level event the loop took: the queued event it announces (or, for one the
// toolbox made itself, such as the quit the desktop's close box asks for, an event without
// parameters) goes to the installed handler; errAEEventNotHandled when there is none.
OSErr AEProcessAppleEvent(const EventRecord* event);
// The event being handled, a null descriptor outside a handler. The caller does not dispose of it.
OSErr AEGetTheCurrentEvent(AppleEvent* event);

// The launch: the files named on the command line arrive as 'odoc' with a list of their
// FSSpec records as the direct object, no files as 'oapp'. A name whose folder does not exist is
// left out; a missing file in an existing folder is kept, so its opening can report it.
OSErr AEPostLaunchEvent(int fileCount, const char* const* paths);
// Events waiting in the queue (tests).
SInt32 AEPendingEventCount();
