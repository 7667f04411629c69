#pragma once
// File choosing through Navigation Services: the choose-file dialog with a caller's object filter
// and event procedure, the owners of the procedure pointers, the open-documents event the program
// sends itself after its Open dialog, and the choosers' filters that need nothing but the File
// Manager.

#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacNavigation.h"
#include "qvcode2/base/QvTypes.h"

// Each owns one procedure pointer made from a plain procedure (none for a null procedure) and
// hands it to the dialog calls.
class McNavObjectFilterUPP {
 public:
  explicit McNavObjectFilterUPP(NavObjectFilterProcPtr proc);
  ~McNavObjectFilterUPP();
  McNavObjectFilterUPP(const McNavObjectFilterUPP&) = delete;
  McNavObjectFilterUPP& operator=(const McNavObjectFilterUPP&) = delete;
  operator NavObjectFilterUPP() const { return mUPP; }

 private:
  NavObjectFilterUPP mUPP = nullptr;
};

class McNavPreviewUPP {
 public:
  explicit McNavPreviewUPP(NavPreviewProcPtr proc);
  ~McNavPreviewUPP();
  McNavPreviewUPP(const McNavPreviewUPP&) = delete;
  McNavPreviewUPP& operator=(const McNavPreviewUPP&) = delete;
  operator NavPreviewUPP() const { return mUPP; }

 private:
  NavPreviewUPP mUPP = nullptr;
};

class McNavEventUPP {
 public:
  explicit McNavEventUPP(NavEventProcPtr proc);
  ~McNavEventUPP();
  McNavEventUPP(const McNavEventUPP&) = delete;
  McNavEventUPP& operator=(const McNavEventUPP&) = delete;
  operator NavEventUPP() const { return mUPP; }

 private:
  NavEventUPP mUPP = nullptr;
};

// Runs the choose-file dialog with the default options, no type pop-up, and the given client
// name (window title) and message. 0 with the chosen files' 'fss ' descriptors duplicated into
// result, which the caller then owns; -128 when cancelled, result untouched; any other error of
// the dialog or of copying its reply. Raises code 2 only when a procedure owner cannot be made.
OSErr McNavSelectFile(ConstStr255Param clientName, ConstStr255Param message, u8 allowMultiple, u8 autoTranslate,
                      u8 allowPreviews, NavObjectFilterProcPtr filter, NavEventProcPtr eventProc, AEDescList* result,
                      void* callbackData, NavPreviewProcPtr previewProc = nullptr);

// Sends the program itself 'aevt'/'odoc' with files as its direct object (no reply); the caller
// keeps files. The first error of making or sending the event, 0 on success.
OSErr McSendSelfOpenAE(AEDescList files);

// Object filters: items that are not files and folders are shown; every failure hides a file.
// Files whose data begins with "GIF8".
Boolean McNavGIFFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);
// Files whose Finder type is 'MooV'.
Boolean NavQuickTimeFilter(AEDesc* item, void* info, void* callbackData, NavFilterModes mode);

// The running program's own file.
OSErr McGetCurAppFSSpec(FSSpec* spec);
