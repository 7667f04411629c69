// The application object's start-up and shut-down: class registration, Initialize, the floating
// windows and their saved places, the quit hook and the destructor.

#include "application/app/CKinoloopApp.h"

#include <array>
#include <memory>
#include <string>

#include "application/KlNavFilters.h"
#include "application/app/CKLClipboard.h"
#include "application/app/KLCommands.h"
#include "application/app/KLPreferences.h"
#include "application/app/QvHandleError.h"
#include "application/controls/CFrameSlide.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/CQvFrameList.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/controls/KLRegisterControlClasses.h"
#include "application/dialogs/CPrefDialog.h"
#include "application/dialogs/KLProgressIndicator.h"
#include "application/dialogs/QvAlertString.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "application/windows/CPaletteWindow.h"
#include "application/windows/CToolWindow.h"
#include "application/windows/CWindowMenu.h"
#include "application/windows/CWindowMenuAttachment.h"
#include "application/windows/KLFloatingPlaces.h"
#include "jqal/JqLog.h"
#include "mccode2/McGestalt.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LCaption.h"
#include "platform/framework/LDialogBox.h"
#include "platform/framework/LEditField.h"
#include "platform/framework/LGroupBox.h"
#include "platform/framework/LMenuBar.h"
#include "platform/framework/LPicture.h"
#include "platform/framework/LRadioGroup.h"
#include "platform/framework/LScroller.h"
#include "platform/framework/LStdControl.h"
#include "platform/framework/LStdPopupMenu.h"
#include "platform/framework/LTabGroup.h"
#include "platform/framework/LToggleButton.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/UControlRegistry.h"
#include "platform/framework/UDesktop.h"
#include "platform/framework/UEnvironment.h"
#include "platform/framework/URegistrar.h"
#include "platform/movies/Movies.h"
#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacAppearance.h"
#include "platform/toolbox/MacGestalt.h"
#include "platform/toolbox/MacWindows.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvPrefFile.h"
#include "qvcode2/text/QvString.h"

AEEventHandlerUPP gOpenHandlerUPP = nullptr;

CKinoloopApp* CKinoloopApp::sAppPtr = nullptr;
CToolWindow* CKinoloopApp::mToolWindow = nullptr;
CFramesWindow* CKinoloopApp::mFramesWindow = nullptr;
CPaletteWindow* CKinoloopApp::mPaletteWindow = nullptr;
CBackgndWindow* CKinoloopApp::mBackgndWindow = nullptr;
QTAtomContainer CKinoloopApp::sEffectsList[CKinoloopApp::kEffectsLists] = {};
u8 CKinoloopApp::sQuickTimePresent = 0;
i32 CKinoloopApp::sQuickTimeVersion = 0;

namespace {

// Shared by every document's canvas; lives as long as the program.
CKLFrameViewDAndD sFrameVDAndD;

constexpr ResIDT kToolsWindowID = 2;
constexpr ResIDT kFramesWindowID = 3;
constexpr ResIDT kPaletteWindowID = 4;
constexpr ResIDT kBackgndWindowID = 6;

// The application's own classes, registered at construction and taken back at destruction so
// that nothing registered outlives the object that registered it.
const ClassIDT kApplicationClasses[] = {CToolWindow::class_ID,    CFramesWindow::class_ID,  CQvFrameList::class_ID,
                                        CPaletteWindow::class_ID, CBackgndWindow::class_ID, CPrefDialog::class_ID,
                                        CDocWindow::class_ID,     CQvFrameView::class_ID,   CFrameSlide::class_ID};

template <class T>
T* MakeFloatingWindow(ResIDT id, LCommander* super) {
  LWindow* window = LWindow::CreateWindow(id, super);
  auto* floating = dynamic_cast<T*>(window);
  if (!floating) {
    delete window;
    throw err_NilPointer;
  }
  return floating;
}

Rect ScreenBounds() {
  Rect screen{};
  GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
  return screen;
}

// One alert for a preference file that could not be used, naming it and where it went, or for a
// settings folder that could not be used, naming it.
void ReportUnusablePrefs(const QvPrefFile& prefs) {
  if (prefs.FolderUnusable()) {
    const std::string message =
        prefs.FolderPath().empty()
            ? std::string(
                  "There is no home folder to keep the settings in, so the default settings are used and will "
                  "not be saved.")
            : "The settings folder \u201C" + prefs.FolderPath() +
                  "\u201D could not be used, so the default settings are used and will not be saved.";
    QvAlertString(message.c_str());
    return;
  }
  FSSpec spec;
  prefs.GetFSSpec(spec);
  std::string path;
  if (FSSpecToPath(&spec, &path) != noErr) path.assign(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  std::string message = "The preference file \u201C" + path + "\u201D could not be used, so the default settings are used";
  if (prefs.SetAsideName().empty()) {
    message += " and will not be saved.";
  } else {
    message += ". The file was kept as \u201C" + prefs.SetAsideName() + "\u201D.";
  }
  QvAlertString(message.c_str());
}

}  // namespace

// ---- the open-documents handler

McAEEventHandlerUPP::McAEEventHandlerUPP(AEEventHandlerProcPtr handler) : mUPP(NewAEEventHandlerUPP(handler)) {
  if (mUPP == nullptr) QV_THROW(kQvErrMemory);
}

McAEEventHandlerUPP::~McAEEventHandlerUPP() { DisposeAEEventHandlerUPP(mUPP); }

// ---- construction

CKinoloopApp::CKinoloopApp() {
  JqDebug("CKinoloopApp::CKinoloopApp");
  if (UEnvironment::HasFeature(env_HasAppearance)) RegisterAppearanceClient();
  JqDebug("RegisterAppearanceClient");
  mToolWindow = nullptr;
  mFramesWindow = nullptr;
  mPaletteWindow = nullptr;
  mBackgndWindow = nullptr;

  // The framework's classes that the layouts name.
  URegistrar::RegisterClass_<LWindow>();
  URegistrar::RegisterClass_<LUndoer>();
  UControlRegistry::RegisterClasses();
  URegistrar::RegisterClass_<LButton>();
  URegistrar::RegisterClass_<LCaption>();
  URegistrar::RegisterClass_<LDialogBox>();
  URegistrar::RegisterClass_<LEditField>();
  URegistrar::RegisterClass_<LPicture>();
  URegistrar::RegisterClass_<LScroller>();
  URegistrar::RegisterClass_<LStdControl>();
  URegistrar::RegisterClass_<LStdButton>();
  URegistrar::RegisterClass_<LStdCheckBox>();
  URegistrar::RegisterClass_<LStdRadioButton>();
  URegistrar::RegisterClass_<LStdPopupMenu>();
  URegistrar::RegisterClass_<LView>();
  // The plain pane: the base the swatches build on until their own class registers.
  URegistrar::RegisterClass_<LPane>();
  URegistrar::RegisterClass_<LSlider>();
  URegistrar::RegisterClass_<LRadioGroup>();
  URegistrar::RegisterClass_<LTabGroup>();
  URegistrar::RegisterClass_<LBevelButton>();
  URegistrar::RegisterClass_<LToggleButton>();
  URegistrar::RegisterClass_<LActiveScroller>();
  URegistrar::RegisterClass_<LGroupBox>();

  // The application's own. The classes of the document window build as their framework base
  // until they exist.
  URegistrar::RegisterClass_<CToolWindow>();
  URegistrar::RegisterClass_<CFramesWindow>();
  URegistrar::RegisterClass_<CQvFrameList>();
  URegistrar::RegisterClass_<CPaletteWindow>();
  URegistrar::RegisterClass_<CBackgndWindow>();
  URegistrar::RegisterClass_<CPrefDialog>();
  URegistrar::RegisterClass_<CDocWindow>();
  CGIFDoc::SetWindowMaker(&CDocWindow::MakeFor);
  URegistrar::RegisterClass_<CQvFrameView>();
  URegistrar::RegisterClass_<CFrameSlide>();
  KLRegisterControlClasses();
  JqDebug("registered classes");
}

// ---- start-up

void CKinoloopApp::Initialize() {
  try {
    JqDebug("CKinoloopApp::Initialize()");
    sQuickTimePresent = McGestalt::QuickTimePresent(&sQuickTimeVersion) ? 1 : 0;
    JqDebug("QuickTimePresent");

    JqDebug("Install AE");
    // Without the entry point's handler (a test driving the object) the framework's own stays.
    if (gOpenHandlerUPP) AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, gOpenHandlerUPP, 0, false);
    KLInstallProgressTask();
    SetSleepTime(5);

    JqDebug("CWindowMenu");
    gWindowMenu = new CWindowMenu(kKLWindowMenuID);
    JqDebug("GetCurrentMenuBar");
    LMenuBar* menuBar = LMenuBar::GetCurrentMenuBar();
    if (menuBar == nullptr) {
      delete gWindowMenu;
      gWindowMenu = nullptr;
      throw err_NilPointer;
    }
    menuBar->InstallMenu(gWindowMenu, 0);
    JqDebug("CWindowMenuAttachment");
    AddAttachment(new CWindowMenuAttachment(gWindowMenu));

    JqDebug("NavMgrPreset");
    if (McGestalt::NavMgrPresent()) NavLoad();
    // The file choosers hand the events they do not use to the application's windows.
    KlSetNavEventHandler(MMProcessEvent);

    // Until the movie layer is entered the file choosers cannot tell movie files by their content.
    JqDebug("EnterMovies");
    if (sQuickTimePresent && EnterMovies() != noErr) sQuickTimePresent = 0;
    JqDebug("QT Effects");
    if (sQuickTimePresent && sQuickTimeVersion >= 0x03000000) {
      if (QTGetEffectsList(&sEffectsList[2], 2, 2, 0) != noErr) sEffectsList[2] = nullptr;
    }

    JqDebug("QvPrefFile");
    JqDebug("Default prefs");
    OpenPrefs();
    if (KLPreferences::GetFile()->FoundUnusable() || KLPreferences::GetFile()->FolderUnusable()) {
      ReportUnusablePrefs(*KLPreferences::GetFile());
    }

    JqDebug("Testing GetFNum of geneva");
    SInt16 geneva = 0;
    GetFNum(QvString("Geneva"), &geneva);
    JqDebug("geneva is %d", geneva);

    JqDebug("mFramesWindow");
    mFramesWindow = MakeFloatingWindow<CFramesWindow>(kFramesWindowID, this);
    JqDebug("palette window");
    mPaletteWindow = MakeFloatingWindow<CPaletteWindow>(kPaletteWindowID, this);
    JqDebug("bg color window");
    mBackgndWindow = MakeFloatingWindow<CBackgndWindow>(kBackgndWindowID, this);
    mBackgndWindow->SetUpdateCmd(cmd_KLSetBackgroundColor);
    mBackgndWindow->BuildPopupMenu();

    JqDebug("frames window active scroller");
    CQvFrameList* frameList = mFramesWindow->GetFrameList();
    if (frameList == nullptr) throw err_NilPointer;
    mFramesWindow->AddListener(frameList);
    // The floating windows hear of every document's changes, after its own window, and each keeps
    // to the document it shows.
    CGIFDoc::ObserveEveryDocument(mBackgndWindow);
    CGIFDoc::ObserveEveryDocument(mPaletteWindow);
    CGIFDoc::ObserveEveryDocument(mFramesWindow);

    JqDebug("tools window");
    mToolWindow = MakeFloatingWindow<CToolWindow>(kToolsWindowID, this);
    mToolWindow->SetupTools();

    sAppPtr = this;
    KLCanvasTools::SetTool(GetTool());

    AddAttachment(new CKLClipboard);

    JqDebug("floating window positions");
    PlaceFloatingWindows();
    JqDebug("global prefs");
    SetNewDocumentDefaults();
    JqDebug("Initialize returning");
  } catch (const QvErrorCode& error) {
    QvHandleError(error);
    JqDebug("initialize failed");
    SetState(programState_Quitting);
  } catch (ExceptionCode code) {
    QvHandlePPError(ExceptionValue(code));
    JqDebug("initialize failed");
    SetState(programState_Quitting);
  }
}

void CKinoloopApp::StartUp() {
  i32 newDocument = 0;
  GetPref(FourCC("cndl"), &newDocument, sizeof newDocument);
  if (newDocument != 0) ObeyCommand(cmd_New, nullptr);
}

std::array<CKinoloopApp::FloatingWindow, 4> CKinoloopApp::FloatingWindows() {
  return {{{mBackgndWindow, FourCC("bgwr"), FourCC("bgwa")},
           {mPaletteWindow, FourCC("plwr"), FourCC("plwa")},
           {mFramesWindow, FourCC("frwr"), FourCC("frwa")},
           {mToolWindow, FourCC("tlwr"), FourCC("tlwa")}}};
}

void CKinoloopApp::PlaceFloatingWindows() {
  const Rect screen = ScreenBounds();
  // The layouts stack the frames, palette and background windows against the right edge of an
  // 800-pixel-wide screen; on a screen of another width they keep to its right edge. The windows
  // are still where their layouts put them: this runs once, at start-up.
  constexpr SInt16 kLayoutScreenRight = 800;
  if (const SInt32 shift = screen.right - kLayoutScreenRight; shift != 0) {
    for (LWindow* window : {static_cast<LWindow*>(mFramesWindow), static_cast<LWindow*>(mPaletteWindow),
                            static_cast<LWindow*>(mBackgndWindow)}) {
      Rect bounds{};
      window->GetGlobalBounds(bounds);
      window->MoveWindowTo(SInt16(std::max<SInt32>(screen.left + 1, bounds.left + shift)), bounds.top);
    }
  }

  i32 restore = 0;
  GetPref(FourCC("rfwp"), &restore, sizeof restore);
  const auto windows = FloatingWindows();
  for (const auto& w : windows) {
    if (restore == 0) {
      w.window->Show();
      continue;
    }
    Rect saved{};
    GetPref(w.rectKey, &saved, sizeof saved);
    u8 shown = 0;
    GetPref(w.shownKey, &shown, sizeof shown);
    if (w.window == mPaletteWindow) {
      RestorePaletteWindow(saved, screen);
    } else if (FitSavedRect(saved, screen)) {
      // A rectangle from a damaged file or a screen no longer attached never takes a window off
      // the screen: an inverted one is skipped, one outside is pulled on.
      w.window->DoSetBounds(saved);
    }
    if (shown != 0) w.window->Show();
  }
  // Saved places, or the layouts' on a screen of another size, may stand over one another.
  KLSettleFloatingWindows({mFramesWindow, mPaletteWindow, mBackgndWindow, mToolWindow});
}

void CKinoloopApp::RestorePaletteWindow(const Rect& saved, const Rect& screen) {
  // Only the place is taken from the rectangle, the smaller window's, which is where the user had
  // it; a taller rectangle grows the window from there as the last session did.
  Rect frame{};
  mPaletteWindow->GetGlobalBounds(frame);
  Rect place{saved.top, saved.left, SInt16(saved.top + frame.bottom - frame.top),
             SInt16(saved.left + frame.right - frame.left)};
  if (saved.bottom <= saved.top || !FitSavedRect(place, screen)) return;
  mPaletteWindow->MoveWindowTo(place.left, place.top);
  const bool zoomed = saved.bottom - saved.top > frame.bottom - frame.top;
  if (LPane* zoomState = mPaletteWindow->FindPaneByID(CPaletteWindow::pane_ZoomState)) {
    zoomState->SetValue(zoomed ? 1 : 0);
  }
  // A freshly built window is in its smaller state already; zooming "back" to it would undo the
  // move.
  if (zoomed) mPaletteWindow->DoSetZoom(true);
}

// ---- the quit and shut-down

Boolean CKinoloopApp::AttemptQuitSelf(SInt32) {
  if (LClipboard* clipboard = LClipboard::GetClipboard()) {
    // A suspend is the clipboard's cue to hand its contents to the system's scrap.
    EventRecord suspend{};
    suspend.what = osEvt;
    suspend.message = SInt32(suspendResumeMessage) << 24;
    try {
      clipboard->Execute(msg_Event, &suspend);
    } catch (const QvErrorCode&) {
      // Quitting goes on: the frames on the private clipboard are not worth keeping the user.
    }
  }
  return true;
}

void CKinoloopApp::StoreFloatingWindows() {
  if (!mBackgndWindow || !mPaletteWindow || !mFramesWindow || !mToolWindow || !PrefsOpen()) return;
  for (const auto& w : FloatingWindows()) {
    Rect bounds{};
    GetWindowBounds(w.window->GetMacWindow(), kWindowContentRgn, &bounds);
    // The palette window's place is where the user had it, which growing may have moved from.
    if (w.window == mPaletteWindow) bounds = mPaletteWindow->KeptBounds();
    SetPref(w.rectKey, &bounds, sizeof bounds);
    const u8 shown = w.window->IsVisible() ? 1 : 0;
    SetPref(w.shownKey, &shown, sizeof shown);
  }
}

CKinoloopApp::~CKinoloopApp() {
  StoreFloatingWindows();
  delete mToolWindow;
  delete mFramesWindow;
  delete mPaletteWindow;
  delete mBackgndWindow;
  mToolWindow = nullptr;
  mFramesWindow = nullptr;
  mPaletteWindow = nullptr;
  mBackgndWindow = nullptr;
  if (sAppPtr == this) sAppPtr = nullptr;

  try {
    ClosePrefs();
  } catch (const QvErrorCode& error) {
    JqLogError("the preference file could not be written (%u)", unsigned(error.GetErrorCode()));
    QvHandleError(error);
  }

  KlSetNavEventHandler(nullptr);
  if (McGestalt::NavMgrPresent()) NavUnload();
  for (u16 i = kEffectsLists; i-- > 0;) {
    if (sEffectsList[i]) QTDisposeAtomContainer(sEffectsList[i]);
    sEffectsList[i] = nullptr;
  }
  if (sQuickTimePresent) ExitMovies();
  sQuickTimePresent = 0;

  for (ClassIDT id : kApplicationClasses) URegistrar::UnregisterClass(id);
  KLUnregisterControlClasses();
}

// ---- class-wide accessors

namespace {

// The class-wide objects exist from start-up to shut-down; asking for one outside that is a fault.
template <class T>
T* Required(T* object) {
  if (object == nullptr) QV_THROW(kQvErrInternal);
  return object;
}

}  // namespace

CKinoloopApp* CKinoloopApp::GetAppPtr() { return Required(sAppPtr); }

CFramesWindow* CKinoloopApp::GetFramesWindow() { return Required(mFramesWindow); }

CPaletteWindow* CKinoloopApp::GetPaletteWindow() { return Required(mPaletteWindow); }

CBackgndWindow* CKinoloopApp::GetBackgndWindow() { return Required(mBackgndWindow); }

CGIFDoc* CKinoloopApp::GetCurrentDocPtr() { return GetFramesWindow()->GetCurrentDocPtr(); }

SInt32 CKinoloopApp::GetTool() { return Required(mToolWindow)->GetTool(); }

void CKinoloopApp::UpdateDocTool() { KLCanvasTools::SetTool(GetTool()); }

QTAtomContainer CKinoloopApp::QuickTimeEffects(u16 sources) {
  return sources < kEffectsLists ? sEffectsList[sources] : nullptr;
}

CKLFrameViewDAndD* CKinoloopApp::GetFrameVDAndDPtr() { return &sFrameVDAndD; }

void CKinoloopApp::Activate() { UDesktop::Activate(); }

void CKinoloopApp::Deactivate() { UDesktop::Deactivate(); }
