// The document's window: building the document and its window from a file or afresh, where the
// window opens, and taking both down. The model itself (CGIFDoc.cpp) knows no window or application.

#include "application/document/CGIFDoc.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "application/app/CKinoloopApp.h"
#include "application/app/KLFileAlert.h"
#include "application/app/KLKeptCopies.h"
#include "application/app/QvHandleError.h"
#include "application/controls/CCropAttachment.h"
#include "application/controls/CKLFrameViewDAndD.h"
#include "application/controls/CPicRadioButton.h"
#include "application/controls/CQvFrameView.h"
#include "application/controls/KLCanvasTools.h"
#include "application/document/CPlayManager.h"
#include "application/document/KLReadGIFFrames.h"
#include "application/windows/CDocWindow.h"
#include "application/windows/CFramesWindow.h"
#include "platform/framework/LButton.h"
#include "platform/framework/LControl.h"
#include "platform/framework/LEraseAttachment.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/LView.h"
#include "platform/framework/UWindows.h"
#include "platform/toolbox/Quickdraw.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/readers/QvReaderGuards.h"

namespace {

// Clear of the tools window, which the layouts put at the screen's left edge.
constexpr i32 kWindowLeft = 72;
constexpr i32 kWindowTop = 42;
constexpr i32 kWindowStep = 16;
constexpr i32 kWindowMargin = 16;

// The canvas's onion-skin modes.
constexpr u8 kOnionNone = 0;
constexpr u8 kOnionNext = 1;
constexpr u8 kOnionPrevious = 2;

template <class T>
T* Require(LPane* pane) {
  T* object = dynamic_cast<T*>(pane);
  if (object == nullptr) throw err_NilPointer;
  return object;
}

}  // namespace

CGIFDoc::CGIFDoc(LCommander* super, FSSpec* spec) : CQvDoc(super), mBackgroundColor(sDefaultBackground) {
  try {
    Build(spec);
  } catch (const QvErrorCode& error) {
    DiscardPartialDocument();
    // A file refused is named, as the user may have asked for several at once.
    if (spec != nullptr) KLReportFileError(KLDisplayName(*spec), "opened", error);
    else QvHandleError(error);
    QV_THROW(0);
  } catch (ExceptionCode code) {
    DiscardPartialDocument();
    QvHandlePPError(static_cast<i32>(code));
    QV_THROW(0);
  }
  for (KLDocObserver* observer : EveryDocumentObservers().Snapshot()) AddObserver(observer);
  if (spec != nullptr) {
    FSSpec file;
    FileLocator().GetFSSpec(file);
    KLReportKeptCopies(file);
  }
}

void CGIFDoc::ToolsDeleter::operator()(KLCanvasTools* tools) const { delete tools; }

void CGIFDoc::Build(FSSpec* spec) {
  // Everything the document makes to the sizes its file gives (the frames, the canvas's offscreen of
  // the logical screen) is one read's memory: a few bytes claiming a huge screen or many huge frames
  // are refused with 2 before they are made, not after taking the machine's memory and a minute.
  const QvReadBudget budget;
  // Inside the handler, so that a failure here is reported like any other step's.
  mTools.reset(new (std::nothrow) KLCanvasTools);
  QV_THROW_IF_NULL(mTools, 2);
  mAnimation = new (std::nothrow) QvAnimation;
  QV_THROW_IF_NULL(mAnimation, 2);

  if (spec != nullptr) {
    OpenFile(*spec);
    SetSpecified(true);
  } else {
    mAnimation->SetGlobalSize(kDefaultScreenWidth, kDefaultScreenHeight);
    QvImgFmtGlobalInfo* global = GetDefaultGlobalInfo().Duplicate();
    QV_THROW_IF_NULL(global, 2);
    mAnimation->SetFormatInfoPtr(global);
  }

  mWindow = LWindow::CreateWindow(kDocWindowID, this);
  QV_THROW_IF_NULL(mWindow, 2);
  auto* window = Require<CDocWindow>(mWindow);
  window->SetDocPtr(this);
  AddObserver(window);

  // The file's background entry, when its global table has it; otherwise the default colour.
  QvRGBColor background = sDefaultBackground;
  if (spec != nullptr) {
    const auto* global = dynamic_cast<const QvGIFGlobalInfo*>(mAnimation->GetFormatInfoPtr());
    if (global != nullptr && global->mGlobalCTFlag != 0 &&
        global->mBackgroundIndex < global->mGlobalCT.GetTableSize()) {
      background = global->mGlobalCT.GetTableColor(global->mBackgroundIndex);
    }
  }
  SetBackgroundColor(background);
  mAnimation->SetUserValue(reinterpret_cast<uintptr_t>(&mBackgroundColor));

  mWindow->DoSetBounds(WindowBounds());

  if (spec == nullptr) {
    NameNewDoc();
  } else {
    mWindow->SetDescriptor(spec->name);
  }

  GetFrameViewPtr()->SetAnimation(mAnimation);

  for (LControl* control : {static_cast<LControl*>(window->GetPlayButton()), window->GetStopButton(),
                            window->GetPreviousButton(), window->GetFrameSlider(), window->GetNextButton()}) {
    Require<LControl>(control)->AddListener(this);
  }
  mFrameSlider = Require<LControl>(window->GetFrameSlider());
  for (u8 mode : {kOnionPrevious, kOnionNone, kOnionNext}) {
    Require<LControl>(window->GetOnionButton(mode))->AddListener(this);
  }
  const u8 mode = GetFrameViewPtr()->GetOnionSkinningMode();
  Require<CPicRadioButton>(window->GetOnionButton(mode))->SetValueQuietly(1);
  mFrameSlider->SetMaxValue(mAnimation->GetCount() > 0 ? static_cast<SInt32>(mAnimation->GetCount() - 1) : 0);
  window->AddListener(this);

  auto* ratePopup = Require<LControl>(window->GetRatePopup());
  LPane* rateCaption = window->GetRateCaption();
  if (rateCaption == nullptr) throw err_NilPointer;
  auto* erase = new (std::nothrow) LEraseAttachment(true);
  QV_THROW_IF_NULL(erase, 2);
  rateCaption->AddAttachment(erase);
  mSimTransferRate = kTransferUnlimitedBPS;
  ratePopup->AddListener(this);

  mUndoer = new (std::nothrow) LUndoer;
  QV_THROW_IF_NULL(mUndoer, 2);
  AddAttachment(mUndoer);

  mTools->Attach(*GetFrameViewPtr(), CKinoloopApp::GetFrameVDAndDPtr());

  mWindow->Show();
  window->AddToWinMenu();
  RecalcTitleExtra();

  ++sDocCount;
}

Rect CGIFDoc::WindowBounds() const {
  SDimension16 resourceSize{};
  mWindow->GetFrameSize(resourceSize);
  // In 64 bits: a logical screen may be up to 65535 wide, beyond what a 16-bit rectangle holds.
  const i64 offset = static_cast<i64>(kWindowStep) * sDocCount;
  const i64 width = std::max<i64>(static_cast<i64>(mAnimation->GetGlobalWidth()) + kWindowMargin, resourceSize.width);
  const i64 height =
      std::max<i64>(static_cast<i64>(mAnimation->GetGlobalHeight()) + kWindowMargin, resourceSize.height);
  const Rect& screen = qd.screenBits.bounds;
  const i64 left = std::min<i64>(kWindowLeft + offset, std::max<i64>(screen.right - kWindowMargin * 4, screen.left));
  const i64 top = std::min<i64>(kWindowTop + offset, std::max<i64>(screen.bottom - kWindowMargin * 4, screen.top));
  Rect bounds;
  bounds.left = static_cast<SInt16>(left);
  bounds.top = static_cast<SInt16>(top);
  bounds.right = static_cast<SInt16>(std::min<i64>(left + width, screen.right));
  bounds.bottom = static_cast<SInt16>(std::min<i64>(top + height, screen.bottom));
  return bounds;
}

void CGIFDoc::OpenFile(FSSpec& spec) {
  FileLocator().Set(spec, FourCC("vUda"), FourCC("GIFf"), 0);
  mGIFFile.SetLocation(FileLocator().GetLocation());
  // As it is when read: a save compares the file with this.
  RememberFile(spec);
  try {
    mGIFFile.Open(QvFile::kRead, 1, 0);
  } catch (const QvErrorCode&) {
    QvCloseQuietly(mGIFFile);
    throw;
  }

  CKinoloopApp::Deactivate();
  LView::OutOfFocus(nullptr);
  try {
    mAnimation->SetGlobalSize(mGIFFile.GetGlobalWidth(), mGIFFile.GetGlobalHeight());
    // The canvas's offscreen is counted before the first frame is read, so that a screen too large
    // for the read fails at once; the canvas counts it again when it makes it.
    const u64 canvas = CQvFrameView::OffscreenBytes(mGIFFile.GetGlobalWidth(), mGIFFile.GetGlobalHeight());
    const u64 tag = QvChargeReadBytes(canvas);
    KLReadGIFFrames(mGIFFile, "Reading GIF file...", [this](QvGIFFrame* frame) {
      std::unique_ptr<QvGIFFrame> owned(frame);
      mAnimation->Append(frame, 0);
      owned.release();
    });
    QvReleaseReadBytes(tag, canvas);
    mAnimation->SetFormatInfoPtr(mGIFFile.GetGlobalInfo());
  } catch (const QvErrorCode& error) {
    CKinoloopApp::Activate();
    QvCloseQuietly(mGIFFile);
    throw QvErrorCode(error);
  }
  CKinoloopApp::Activate();
  mGIFFile.Close();
}

void CGIFDoc::DiscardPartialDocument() {
  if (mWindow != nullptr) {
    // The window goes while the attachments it may hold are still alive.
    delete mWindow;
    mWindow = nullptr;
    mFrameSlider = nullptr;
  }
  delete mAnimation;
  mAnimation = nullptr;
}

CGIFDoc* CGIFDoc::NextDocument() const {
  for (SInt16 i = 1; i > 0; ++i) {
    WindowPtr macWindow = UWindows::FindNthWindow(i);
    if (macWindow == nullptr) break;
    auto* window = dynamic_cast<CDocWindow*>(LWindow::FetchWindowObject(macWindow));
    if (window == nullptr) continue;
    auto* document = dynamic_cast<CGIFDoc*>(window->GetDocPtr());
    if (document != nullptr && document != this) return document;
  }
  return nullptr;
}

CGIFDoc::~CGIFDoc() {
  // The held action ends first, while everything it may reach back into (animation, canvas) is
  // still here; left to the base part, it would end after the animation is gone.
  if (mUndoer != nullptr) {
    LUndoer* undoer = mUndoer;
    mUndoer = nullptr;
    try {
      undoer->PostAction(nullptr);
    } catch (...) {
      // An action that fails to end must not stop the document from closing.
    }
    delete undoer;
  }
  // A playing document stops before anything goes: its driver would call it from the event loop.
  if (mPlayManager != nullptr) {
    CPlayManager* manager = mPlayManager;
    mPlayManager = nullptr;
    delete manager;
  }
  try {
    // The marquee is removed (and forgotten) while its canvas still exists.
    GetCropAttachment().InvalidateCropRect();
    // The canvas outlives these members (the base part deletes the window), so they leave it first.
    if (auto* window = dynamic_cast<CDocWindow*>(mWindow)) {
      if (CQvFrameView* canvas = window->GetCanvas()) {
        if (mTools) mTools->Detach(*canvas);
        canvas->SetAnimation(nullptr);
      }
    }

    if (sDocCount != 0) --sDocCount;
    // The floating windows must not keep a pointer to this document: the last one leaves them on
    // none, and one they show hands them over to the next document before its animation goes.
    CGIFDoc* shown = nullptr;
    try {
      shown = CKinoloopApp::GetCurrentDocPtr();
    } catch (const QvErrorCode&) {
      // No frames window: nothing shows a document.
    }
    if (sDocCount == 0) {
      BroadcastMessage(msg_KLSetDocument, nullptr);
    } else if (shown == this) {
      BroadcastMessage(msg_KLSetDocument, NextDocument());
    }

    if (mGIFFile.IsOpen()) mGIFFile.Close();
    delete mAnimation;
    mAnimation = nullptr;
  } catch (const QvErrorCode&) {
  } catch (ExceptionCode) {
  }
}

CDocWindow& CGIFDoc::GetDocWindow() const {
  auto* window = dynamic_cast<CDocWindow*>(mWindow);
  if (window == nullptr) throw err_NilPointer;
  return *window;
}

CQvFrameView* CGIFDoc::GetFrameViewPtr() { return Require<CQvFrameView>(GetDocWindow().GetCanvas()); }

KLCanvas& CGIFDoc::GetCanvas() { return *GetFrameViewPtr(); }
