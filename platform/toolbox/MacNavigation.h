#pragma once
// Navigation Services: the toolbox's own modal file choosers.
//
// The choose-file dialog lists one folder at a time, each item (file or folder, never "." or "..",
// no hidden names) passed through the caller's object filter; folders are entered by
// double-click, Return, Command-Down, the path field or the Up button. One file is chosen, or
// several when the options allow multiple files (Shift extends, Command toggles). The put-file
// dialog adds a name field and asks before replacing an existing file.
//
// While a chooser runs, its event procedure receives null events (at least every 5 ticks), and
// the update and activate events of the program's other windows, so that they keep drawing;
// nothing else reaches the program. In the headless desktop a chooser with no input left gives
// up after one virtual minute as if cancelled.

#include <string>

#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacEvents.h"
#include "platform/toolbox/MacFiles.h"

using NavDialogOptionFlags = UInt32;
enum : NavDialogOptionFlags {
  kNavNoTypePopup = 0x01,
  kNavDontAutoTranslate = 0x02,
  kNavDontAddTranslateItems = 0x04,
  kNavAllowStationery = 0x10,
  kNavAllowPreviews = 0x40,
  kNavAllowMultipleFiles = 0x80,
};

struct NavDialogOptions {
  UInt16 version;
  NavDialogOptionFlags dialogOptionFlags;
  Point location;        // unused: the dialog is centred
  Str255 clientName;     // the window title
  Str255 windowTitle;    // unused
  Str255 actionButtonLabel;  // empty: "Open" or "Save"
  Str255 cancelButtonLabel;  // empty: "Cancel"
  Str255 savedFileName;  // the put-file dialog's proposed name
  Str255 message;        // shown above the list
  UInt32 preferenceKey;
};

struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;  // put-file: the chosen name names an existing file the user agreed to replace
  Boolean isStationery;
  Boolean translationNeeded;
  AEDescList selection;  // one 'fss ' descriptor per chosen file
  SInt16 keyScript;
};

struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
  UInt32 creationDate;
  UInt32 modificationDate;
  union {
    struct {
      Boolean locked;
      Boolean resourceOpen;
      Boolean dataOpen;
      Boolean reserved1;
      UInt32 dataSize;  // saturated at 0xFFFFFFFF
      UInt32 resourceSize;
      FInfo finderInfo;
    } fileInfo;
    struct {
      Boolean shareable;
      Boolean sharePoint;
      Boolean mounted;
      Boolean readable;
      Boolean writeable;
      Boolean reserved2;
      UInt32 numberOfFiles;
    } folderInfo;
  } fileAndFolder;
};

using NavFilterModes = SInt16;
enum : NavFilterModes { kNavFilteringBrowserList = 0 };

using NavEventCallbackMessage = SInt32;
enum : NavEventCallbackMessage {
  kNavCBEvent = 0,
  kNavCBStart = 3,
  kNavCBTerminate = 4,
};

struct NavCBRec {
  UInt16 version;
  void* context;
  WindowPtr window;
  Rect customRect;
  Rect previewRect;
  struct {
    union {
      EventRecord* event;
      void* param;
    } eventDataParms;
    SInt16 itemHit;
  } eventData;
  SInt32 userAction;
};
using NavCBRecPtr = NavCBRec*;

// True shows the item. An exception thrown by a filter hides the item and the dialog goes on.
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* theItem, void* info, void* callBackUD, NavFilterModes filterMode);
using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr callBackParms, void* callBackUD);
using NavEventProcPtr = void (*)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms, void* callBackUD);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
using NavPreviewUPP = NavPreviewProcPtr;
using NavEventUPP = NavEventProcPtr;
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) { return proc; }
inline NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr proc) { return proc; }
inline NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
inline void DisposeNavPreviewUPP(NavPreviewUPP) {}
inline void DisposeNavEventUPP(NavEventUPP) {}

using NavTypeListHandle = Handle;

enum : OSErr {
  kNavMissingKindStringErr = -5699,
  kNavInvalidCustomControlMessageErr = -5698,
  kNavCustomControlMessageFailedErr = -5697,
  kNavInvalidSystemConfigErr = -5696,
  kNavWrongDialogStateErr = -5694,
};

// No type pop-up, previews allowed, several files allowed; empty texts.
OSErr NavGetDefaultDialogOptions(NavDialogOptions* dialogOptions);

// defaultLocation: an 'fss ' of a folder to start in, or null for the folder of the last file
// chosen, and before any the current folder. noErr with a valid reply, userCanceledErr (-128) with an invalid one.
// The preview procedure and the type list are accepted and not used.
OSErr NavChooseFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                    NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                    NavTypeListHandle typeList, void* callBackUD);
OSErr NavGetFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                 NavTypeListHandle typeList, void* callBackUD);
// The reply's selection holds the chosen name's 'fss ' (the file need not exist).
OSErr NavPutFile(const AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, OSType fileType, OSType fileCreator, void* callBackUD);
OSErr NavDisposeReply(NavReplyRecord* reply);

// The folder a chooser starts in when no default location is given and none was used yet (tests
// point it at a temporary folder, in place of the current folder); an empty path goes back to the
// current folder. Forgets the folder last used.
void NavSetStartFolderForTesting(const std::string& path);
