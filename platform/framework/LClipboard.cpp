/*
 * Keeps the system scrap in step with the program through a remembered ScrapRef: every own change
 * (SetData, ClearData) and every suspend or resume stores the current reference, so the next
 * resume can tell whether another program replaced the scrap. The constructor makes the object the
 * single static clipboard, and the destructor clears that pointer only while it still points here.
 * Scrap errors become exceptions through ThrowIfError.
 */
#include "platform/framework/LClipboard.h"

#include "platform/toolbox/MacEvents.h"

LClipboard* LClipboard::sClipboard = nullptr;

namespace {

void ThrowIfError(OSStatus err) {
  if (err != noErr) throw MakeExceptionCode(SInt32(err));
}

}  // namespace

LClipboard::LClipboard() : LAttachment(msg_Event, true) {
  sClipboard = this;
  RememberScrap();
}

LClipboard::~LClipboard() {
  if (sClipboard == this) sClipboard = nullptr;
}

void LClipboard::RememberScrap() {
  // When the scrap cannot be fetched the remembered reference becomes null, so the next resume
  // imports whenever some scrap then exists.
  if (GetCurrentScrap(&mScrapRef) != noErr) mScrapRef = nullptr;
}

void LClipboard::SetData(ResType type, Ptr data, SInt32 length, Boolean reset) {
  SetDataSelf(type, data, length, reset);
  mExportPending = true;
  RememberScrap();
}

SInt32 LClipboard::GetData(ResType type, Handle ioData) { return GetDataSelf(type, ioData); }

void LClipboard::ClearData() {
  ThrowIfError(ClearCurrentScrap());
  RememberScrap();
}

void LClipboard::SetDataSelf(ResType type, Ptr data, SInt32 length, Boolean reset) {
  if (reset) ThrowIfError(ClearCurrentScrap());
  ScrapRef scrap = nullptr;
  ThrowIfError(GetCurrentScrap(&scrap));
  ThrowIfError(PutScrapFlavor(scrap, type, kScrapFlavorMaskNone, length, data));
}

SInt32 LClipboard::GetDataSelf(ResType type, Handle ioData) {
  ScrapRef scrap = nullptr;
  ThrowIfError(GetCurrentScrap(&scrap));
  Size size = 0;
  // A missing flavour or a failed size query answers 0 rather than throwing.
  if (GetScrapFlavorSize(scrap, type, &size) != noErr || size <= 0) return 0;
  if (size > 0x7FFFFFFF) throw MakeExceptionCode(memFullErr);
  if (ioData) {
    SetHandleSize(ioData, size);
    ThrowIfError(MemError());
    Size copied = size;
    ThrowIfError(GetScrapFlavorData(scrap, type, &copied, *ioData));
    // The copy may come back shorter than the reported size; the handle shrinks to it, so the
    // returned length always matches the bytes in the handle.
    if (copied != size) {
      SetHandleSize(ioData, copied);
      size = copied;
    }
  }
  return SInt32(size);
}

void LClipboard::ExecuteSelf(MessageT message, void* ioParam) {
  mExecuteHost = true;
  const auto* event = static_cast<const EventRecord*>(ioParam);
  // Only suspend and resume events go on: for an osEvt the high byte of the message names its
  // kind.
  if (message != msg_Event || !event || event->what != osEvt || (event->message >> 24) != suspendResumeMessage) {
    return;
  }
  if (event->message & resumeFlag) {
    ScrapRef now = nullptr;
    GetCurrentScrap(&now);
    if (now != mScrapRef) {
      // An outside change replaces the scrap, so an own export still pending is dropped rather
      // than run on the next suspend.
      mExportPending = false;
      ImportSelf();
    }
    RememberScrap();
    return;
  }
  if (mExportPending) {
    ExportSelf();
    mExportPending = false;
  }
  // The scrap is handed to other programs on every suspend, pending export or not.
  ExportScrapToHost();
  RememberScrap();
}
