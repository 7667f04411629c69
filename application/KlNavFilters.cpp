/*
 * Decides which items the Navigation Services chooser shows for GIF import, Photoshop import and
 * palette loading, and passes chooser events on to a handler set at startup. Each filter shows
 * folders and non-file items without opening them, coerces any other item to an FSSpec, then runs
 * a format test that opens the file read-only through FileAccepts. The palette filter also takes
 * files whose Finder type is '8BCT'. The event procedure reads the shared gEventHandler, so
 * KlSetNavEventHandler must run before a chooser opens or its events are dropped.
 */
#include "application/KlNavFilters.h"

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/readers/QvReadPSD.h"

namespace {

KlNavEventHandler gEventHandler = nullptr;

// Opens the file read-only and asks the test; any error answers false.
template <typename Test>
bool FileAccepts(const FSSpec* spec, Test test) {
  if (!spec) return false;
  QvFile file(QvMacSpecToFileLoc(*spec, FourCC("????"), FourCC("????"), -1).GetLocation());
  try {
    file.Open(QvFile::kRead, 1, 0);
    const bool accepted = test(file);
    file.Close();
    return accepted;
  } catch (const QvErrorCode&) {
    // Any error while opening or testing answers false. Close is tried again only if the file is
    // still open, and an error from that close is swallowed so nothing escapes the filter.
    try {
      if (file.IsOpen()) file.Close();
    } catch (const QvErrorCode&) {
    }
    return false;
  }
}

// The item coerced to an FSSpec record: only a whole one counts.
bool SpecOfItem(const AEDesc* item, FSSpec* spec) {
  AEDesc coerced{};
  AEInitializeDesc(&coerced);
  if (AECoerceDesc(item, typeFSS, &coerced) != noErr) return false;
  // Data shorter than an FSSpec would leave the record partly filled, so it counts as a failure
  // and the item is hidden.
  const bool whole =
      AEGetDescDataSize(&coerced) >= Size(sizeof *spec) && AEGetDescData(&coerced, spec, sizeof *spec) == noErr;
  AEDisposeDesc(&coerced);
  return whole;
}

// True means show the item without reading it: a null item, any descriptor that is not an FSSpec,
// or info that marks a folder.
bool IsFolderItem(const AEDesc* item, const void* info) {
  return !item || item->descriptorType != typeFSS ||
         (info && static_cast<const NavFileOrFolderInfo*>(info)->isFolder);
}

}  // namespace

void KlSetNavEventHandler(KlNavEventHandler handler) { gEventHandler = handler; }

void KlNavEventProc(NavEventCallbackMessage selector, NavCBRecPtr params, void*) {
  if (selector != kNavCBEvent || !params) return;
  EventRecord* event = params->eventData.eventDataParms.event;
  if (!event || !gEventHandler) return;
  // Only null, update and activate events are forwarded, so the windows behind the chooser keep
  // drawing; every other event is dropped.
  if (event->what == nullEvent || event->what == updateEvt || event->what == activateEvt) gEventHandler(event);
}

bool FileIsGIF(const FSSpec* spec) {
  return FileAccepts(spec, [](QvFile& file) { return QvGIFFile::IsThisFormat(file); });
}

bool FileIsPSD(const FSSpec* spec) {
  return FileAccepts(spec, [](QvFile& file) { return QvReadPSD::FilterFile(&file); });
}

Boolean KlNavGIFFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  if (IsFolderItem(item, info)) return true;
  FSSpec spec{};
  return SpecOfItem(item, &spec) && FileIsGIF(&spec);
}

Boolean KlNavPSDFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  if (IsFolderItem(item, info)) return true;
  FSSpec spec{};
  return SpecOfItem(item, &spec) && FileIsPSD(&spec);
}

Boolean KlNavPaletteFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  if (IsFolderItem(item, info)) return true;
  FSSpec spec{};
  if (!SpecOfItem(item, &spec)) return false;
  // The GIF content test runs first; a file that fails it can still be shown by its Finder type
  // alone.
  if (FileIsGIF(&spec)) return true;
  FInfo finder{};
  return FSpGetFInfo(&spec, &finder) == noErr && finder.fdType == FourCC("8BCT");
}
