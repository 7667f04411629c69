/*
 * Owns the procedure pointers for one choose-file call through three small owner classes, runs the
 * dialog with options trimmed from the defaults and copies the reply's selection out. Also sends
 * the program an open-documents event, offers object filters that read a file's first bytes or its
 * Finder type, and finds the running program's file by resolving /proc/self/exe.
 */
#include "mccode2/McNavServices.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "qvcode2/base/QvErrorCode.h"

namespace {

// Answers false for every item; it is installed when the caller gives no preview procedure, so the
// dialog always receives a preview pointer.
Boolean DummyPreviewProc(NavCBRecPtr, void*) { return false; }

// Copies the length byte and the text, from[0] + 1 bytes, which is at most 256 and fits Str255; a
// null source gives the empty string.
void CopyPString(ConstStr255Param from, Str255 to) {
  if (!from) {
    to[0] = 0;
    return;
  }
  std::memcpy(to, from, size_t(from[0]) + 1);
}

// True for a null item, for an item that is not an 'fss ' descriptor, or for one whose info says
// folder; the filters show all of these without opening anything. With a null info, an FSSpec item
// counts as a file.
bool IsFolderItem(const AEDesc* item, const void* info) {
  return !item || item->descriptorType != typeFSS ||
         (info && static_cast<const NavFileOrFolderInfo*>(info)->isFolder);
}

// The item's own bytes: only a whole FSSpec counts.
bool SpecOfItem(const AEDesc* item, FSSpec* spec) {
  return AEGetDescDataSize(item) >= Size(sizeof *spec) && AEGetDescData(item, spec, sizeof *spec) == noErr;
}

}  // namespace

// A null proc leaves mUPP null, and the conversion hands that on as no procedure; a failed
// allocation throws kQvErrMemory. The preview and event owners below follow the same pattern.
McNavObjectFilterUPP::McNavObjectFilterUPP(NavObjectFilterProcPtr proc) {
  if (!proc) return;
  mUPP = NewNavObjectFilterUPP(proc);
  QV_THROW_IF_NULL(mUPP, kQvErrMemory);
}
// Disposes only a pointer the constructor actually made.
McNavObjectFilterUPP::~McNavObjectFilterUPP() {
  if (mUPP) DisposeNavObjectFilterUPP(mUPP);
}

McNavPreviewUPP::McNavPreviewUPP(NavPreviewProcPtr proc) {
  if (!proc) return;
  mUPP = NewNavPreviewUPP(proc);
  QV_THROW_IF_NULL(mUPP, kQvErrMemory);
}
McNavPreviewUPP::~McNavPreviewUPP() {
  if (mUPP) DisposeNavPreviewUPP(mUPP);
}

McNavEventUPP::McNavEventUPP(NavEventProcPtr proc) {
  if (!proc) return;
  mUPP = NewNavEventUPP(proc);
  QV_THROW_IF_NULL(mUPP, kQvErrMemory);
}
McNavEventUPP::~McNavEventUPP() {
  if (mUPP) DisposeNavEventUPP(mUPP);
}

// The three owners are built first and disposed on every return path, including the early return
// when the default options cannot be read.
OSErr McNavSelectFile(ConstStr255Param clientName, ConstStr255Param message, u8 allowMultiple, u8 autoTranslate,
                      u8 allowPreviews, NavObjectFilterProcPtr filter, NavEventProcPtr eventProc, AEDescList* result,
                      void* callbackData, NavPreviewProcPtr previewProc) {
  const McNavObjectFilterUPP filterUPP(filter);
  const McNavEventUPP eventUPP(eventProc);
  // A fallback is always passed, so the preview owner is never null.
  const McNavPreviewUPP previewUPP(previewProc ? previewProc : &DummyPreviewProc);

  NavDialogOptions options;
  if (OSErr err = NavGetDefaultDialogOptions(&options)) return err;
  // Previews and multiple selection are cleared from the defaults only when not asked for; the
  // translate flag works the other way and is set when autoTranslate is 0.
  if (!allowPreviews) options.dialogOptionFlags &= ~NavDialogOptionFlags(kNavAllowPreviews);
  if (!allowMultiple) options.dialogOptionFlags &= ~NavDialogOptionFlags(kNavAllowMultipleFiles);
  if (!autoTranslate) options.dialogOptionFlags |= kNavDontAutoTranslate;
  options.dialogOptionFlags |= kNavNoTypePopup;
  CopyPString(clientName, options.clientName);
  CopyPString(message, options.message);

  NavReplyRecord reply{};
  // The two null arguments are the default location and the type list, so every file reaches the
  // object filter.
  OSErr err = NavChooseFile(nullptr, &reply, &options, eventUPP, previewUPP, filterUPP, nullptr, callbackData);
  // A reply that is not valid with no error returns noErr and leaves result as it was.
  if (err == noErr && reply.validRecord) {
    // Copied into a descriptor of our own first, so a failed copy leaves result untouched.
    AEDescList copy{};
    // A null result gives paramErr, and the reply is still disposed.
    err = result ? AEDuplicateDesc(&reply.selection, &copy) : OSErr(paramErr);
    if (err == noErr) *result = copy;
  }
  // Disposed in every case once the dialog has run; the duplicate in result does not depend on it.
  NavDisposeReply(&reply);
  return err;
}

// The three descriptors start as null descriptors, so each can be disposed whichever step failed.
// The process serial number {0, kCurrentProcess} addresses this program itself.
OSErr McSendSelfOpenAE(AEDescList files) {
  AEAddressDesc address{};
  AppleEvent event{};
  AppleEvent reply{};
  AEInitializeDesc(&address);
  AEInitializeDesc(&event);
  AEInitializeDesc(&reply);
  const ProcessSerialNumber self{0, kCurrentProcess};
  OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address);
  if (err == noErr) err = AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &address, -1, 0, &event);
  if (err == noErr) err = AEPutParamDesc(&event, keyDirectObject, &files);
  if (err == noErr) err = AESend(&event, &reply, kAENoReply | kAEAlwaysInteract, kAENormalPriority, kAEDefaultTimeout,
                                 nullptr, nullptr);
  AEDisposeDesc(&address);
  AEDisposeDesc(&reply);
  AEDisposeDesc(&event);
  return err;
}

// Reads the first four bytes of the data fork. A file that cannot be opened, one shorter than four
// bytes, or an item that is not a whole FSSpec is hidden. The file is closed before the
// comparison.
Boolean McNavGIFFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  if (IsFolderItem(item, info)) return true;
  FSSpec spec{};
  if (!SpecOfItem(item, &spec)) return false;
  SInt16 ref = 0;
  if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
  char signature[4] = {};
  SInt32 count = sizeof signature;
  const bool read = FSRead(ref, &count, signature) == noErr &&
                    count == SInt32(sizeof signature);
  FSClose(ref);
  return read && std::memcmp(signature, "GIF8", 4) == 0;
}

// Only the Finder type is checked; the file's data is never read.
Boolean NavQuickTimeFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  if (IsFolderItem(item, info)) return true;
  FSSpec spec{};
  FInfo finder{};
  if (!SpecOfItem(item, &spec) || FSpGetFInfo(&spec, &finder) != noErr) return false;
  return finder.fdType == FourCC("MooV");
}

// readlink does not terminate its output, so exactly n bytes are kept by resizing. A failed or
// empty read gives fnfErr.
OSErr McGetCurAppFSSpec(FSSpec* spec) {
  if (!spec) return paramErr;
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return fnfErr;
  path.resize(size_t(n));
  return FSSpecFromPath(path.c_str(), spec);
}
