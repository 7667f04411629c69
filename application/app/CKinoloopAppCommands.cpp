// The application's own commands and their menu status, making and opening documents, the reopen
// event and the event pass other modal loops borrow.

#include <exception>

#include "application/KlNavFilters.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLAboutBox.h"
#include "application/app/KLCommands.h"
#include "application/app/KLMessages.h"
#include "application/app/QvHandleError.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/windows/CToolWindow.h"
#include "mccode2/McErrors.h"
#include "mccode2/McGestalt.h"
#include "mccode2/McNavServices.h"
#include "platform/framework/LDocument.h"
#include "platform/framework/LPeriodical.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UDesktop.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacTextUtils.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/text/QvString.h"

namespace {

// The show/hide commands of the floating windows, with their menu texts while shown and hidden.
struct FloatingWindowCommand {
  CommandT command;
  const char* hideText;
  const char* showText;
};
constexpr FloatingWindowCommand kFloatingWindowCommands[] = {
    {cmd_KLToolsWindow, "Hide Tools", "Show Tools"},
    {cmd_KLFramesWindow, "Hide Frames", "Show Frames"},
    {cmd_KLPaletteWindow, "Hide Palette", "Show Palette"},
    {cmd_KLBackgroundWindow, "Hide Background", "Show Background"},
};

const FloatingWindowCommand* FindFloatingWindowCommand(CommandT command) {
  for (const auto& entry : kFloatingWindowCommands) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

// A toolbox result the user should hear about, reported as this unit's error.
void ReportResult(OSErr result) { QvHandleError(QvErrorCode(McMacErrorToQv(result), result, __FILE__, __LINE__)); }

// The document a window belongs to: the first document up its chain of command.
LDocument* DocumentOf(LWindow* window) {
  for (LCommander* c = window; c != nullptr; c = c->GetSuperCommander()) {
    if (auto* doc = dynamic_cast<LDocument*>(c)) return doc;
  }
  return nullptr;
}

}  // namespace

// ---- commands

LWindow* CKinoloopApp::FloatingWindowFor(CommandT command) {
  switch (command) {
    case cmd_KLToolsWindow: return mToolWindow;
    case cmd_KLFramesWindow: return mFramesWindow;
    case cmd_KLPaletteWindow: return mPaletteWindow;
    case cmd_KLBackgroundWindow: return mBackgndWindow;
    default: return nullptr;
  }
}

void CKinoloopApp::ShowFrontDocument() {
  if (mFramesWindow == nullptr) return;
  LWindow* front = UDesktop::FetchTopRegular();
  auto* doc = front != nullptr ? dynamic_cast<CGIFDoc*>(DocumentOf(front)) : nullptr;
  // Only a change of the front document moves the floating windows on.
  static u32 lastFront = 0;
  const u32 serial = doc != nullptr ? doc->GetSerial() : 0;
  if (serial == lastFront) return;
  lastFront = serial;
  if (doc == nullptr || doc->GetAnimPtr() == nullptr || GetCurrentDocPtr() == doc) return;
  doc->BroadcastMessage(msg_KLSetDocument, doc);
}

void CKinoloopApp::DispatchEvent(const EventRecord& event) {
  // Also after an event whose handling failed: the window it brought forward is still in front.
  struct FollowFront {
    ~FollowFront() {
      try {
        ShowFrontDocument();
      } catch (...) {
        // The windows keep what they showed; the next event tries again.
      }
    }
  } follow;
  LDocApplication::DispatchEvent(event);
}

Boolean CKinoloopApp::ObeyCommand(CommandT command, void* ioParam) {
  if (FindFloatingWindowCommand(command) != nullptr) {
    if (LWindow* window = FloatingWindowFor(command)) {
      if (window->IsVisible()) {
        window->Hide();
      } else {
        window->Show();
        window->Select();
      }
    }
    return true;
  }
  switch (command) {
    case cmd_About: DoAbout(); return true;
    case cmd_Preferences:
    case cmd_KLPreferences: DoPreferences(); return true;
    case cmd_Close: {
      // Close is enabled by the front regular window, so it closes that window's document; the
      // document the frames window shows may be another one behind it.
      LWindow* front = UDesktop::FetchTopRegular();
      LDocument* doc = front ? DocumentOf(front) : nullptr;
      if (doc == nullptr) QV_THROW(kQvErrInternal);
      return doc->ProcessCommand(cmd_Close, ioParam);
    }
    default: return LDocApplication::ObeyCommand(command, ioParam);
  }
}

void CKinoloopApp::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                     Str255 outName) {
  if (const FloatingWindowCommand* entry = FindFloatingWindowCommand(command)) {
    outEnabled = true;
    if (LWindow* window = FloatingWindowFor(command); window != nullptr && outName != nullptr) {
      StringToPString(window->IsVisible() ? entry->hideText : entry->showText, outName);
    }
    return;
  }
  switch (command) {
    case cmd_New:
    case cmd_Preferences:
    case cmd_KLPreferences: outEnabled = true; return;
    case cmd_Close: outEnabled = UDesktop::FetchTopRegular() != nullptr; return;
    default: LDocApplication::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

// ---- documents

void CKinoloopApp::ChooseDocument() {
  if (!McGestalt::NavMgrPresent()) return;
  AEDescList files;
  AEInitializeDesc(&files);
  OSErr result = McNavSelectFile(QvString("Kinoloop"), QvString("Select a GIF file"), 1, 0, 1, McNavGIFFilter,
                                 KlNavEventProc, &files, nullptr, nullptr);
  if (result == noErr) {
    result = McSendSelfOpenAE(files);
    AEDisposeDesc(&files);
  }
  if (result != noErr && result != userCanceledErr) ReportResult(result);
}

CGIFDoc* CKinoloopApp::MakeDocument(FSSpec* file) {
  CGIFDoc* doc = nullptr;
  try {
    doc = new CGIFDoc(this, file);
  } catch (const QvErrorCode&) {
    // The document has told the user already.
    return nullptr;
  }
  doc->AddListener(GetPaletteWindow());
  doc->AddListener(GetFramesWindow());
  doc->AddListener(GetBackgndWindow());
  return doc;
}

LModelObject* CKinoloopApp::MakeNewDocument() { return MakeDocument(nullptr); }

void CKinoloopApp::OpenDocument(FSSpec* file) {
  // A file already open is shown, not read again: two documents of one file would overwrite each
  // other's saves.
  for (LDocument* open : LDocument::GetDocumentList()) {
    if (auto* doc = dynamic_cast<CQvDoc*>(open); doc != nullptr && doc->UsesFileSpec(*file)) {
      doc->BringToFront();
      return;
    }
  }
  MakeDocument(file);
}

void CKinoloopApp::DoReopenApp() {
  if (UDesktop::FetchTopRegular() == nullptr && !UDesktop::FrontWindowIsModal()) ObeyCommand(cmd_New, nullptr);
}

OSErr MissingParameterCheck(const AppleEvent* event) {
  DescType type;
  Size size = 0;
  char missed[4];
  const OSErr err = AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &type, missed, sizeof missed, &size);
  if (err == noErr) return errAEParamMissed;
  if (err == errAEDescNotFound) return noErr;
  return err;
}

OSErr OpenHandler(const AppleEvent* event, AppleEvent*, SRefCon) {
  AEDescList files;
  AEInitializeDesc(&files);
  OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &files);
  if (err == noErr) {
    SInt32 count = 0;
    err = AECountItems(&files, &count);
    for (SInt32 index = 1; err == noErr && index <= count; ++index) {
      FSSpec spec{};
      AEKeyword keyword;
      DescType type;
      Size size = 0;
      err = AEGetNthPtr(&files, index, typeFSS, &keyword, &type, &spec, sizeof spec, &size);
      // An item shorter (or longer) than a file record names no file.
      if (err == noErr && size != Size(sizeof spec)) err = errAECoercionFail;
      // A file that fails to open has reported itself; the others still open.
      if (err == noErr) CKinoloopApp::GetAppPtr()->OpenDocument(&spec);
    }
    // Every parameter must have been read: a missed one is an error the sender should hear.
    if (err == noErr) err = MissingParameterCheck(event);
    AEDisposeDesc(&files);
  }
  if (err != noErr) ReportResult(err);
  return err;
}

// ---- the event pass of other loops

void CKinoloopApp::MMProcessEvent(EventRecord* event) {
  CKinoloopApp* app = sAppPtr;
  if (app == nullptr || event == nullptr) return;
  EventRecord copy = *event;
  try {
    if (app->IsOnDuty()) app->AdjustCursor(copy);
    SetUpdateCommandStatus(false);
    if (app->ExecuteAttachments(msg_Event, &copy)) {
      switch (copy.what) {
        case nullEvent: LPeriodical::DevoteTimeToIdlers(copy); break;
        // The loop that fetched the event owns the input: a click or key here would act on a
        // window behind its dialog. Only what keeps the other windows drawn and in step passes.
        case updateEvt:
        case activateEvt:
        case osEvt: app->DispatchEvent(copy); break;
        default: break;
      }
    }
    LPeriodical::DevoteTimeToRepeaters(copy);
    if (app->IsOnDuty() && GetUpdateCommandStatus()) {
      app->UpdateMenus();
      SetUpdateCommandStatus(false);
    }
  } catch (...) {
    // The borrowing loop cannot take an exception through the toolbox; it is dropped as the
    // application's own loop drops one.
    if (const auto& hook = LApplication::GetExceptionHook()) hook(std::current_exception());
  }
}
