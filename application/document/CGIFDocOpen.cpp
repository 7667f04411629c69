// Building the document from a file or afresh, with the window the application's maker gives it,
// and taking both down. What the window shows and how its controls are wired is the window's
// (CDocWindow): the document hands it the whole document once it is read (KLDocView::ShowDocument).

#include "application/document/CGIFDoc.h"

#include <memory>
#include <new>

#include "application/app/KLFileAlert.h"
#include "application/app/KLKeptCopies.h"
#include "application/app/QvHandleError.h"
#include "application/app/StDesktopDeactivated.h"
#include "application/document/CPlayManager.h"
#include "application/document/KLCanvas.h"
#include "application/document/KLReadGIFFrames.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/LWindow.h"
#include "platform/framework/UWindows.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/readers/QvReaderGuards.h"

CGIFDoc::CGIFDoc(LCommander* super, FSSpec* spec) : CQvDoc(super), mBackgroundColor(sDefaultBackground) {
  try {
    Build(spec);
  } catch (const QvErrorCode& error) {
    DiscardPartialDocument();
    // A file refused is named, as the user may have asked for several at once; a copy of its earlier
    // contents that a cut-short save left beside it is named right after, as the file that no longer
    // reads may be what that save left.
    if (spec != nullptr) {
      KLReportFileError(KLDisplayName(*spec), "opened", error);
      KLReportKeptCopies(*spec);
    } else {
      QvHandleError(error);
    }
    QV_THROW(0);
  } catch (ExceptionCode code) {
    DiscardPartialDocument();
    QvHandlePPError(static_cast<i32>(code));
    if (spec != nullptr) KLReportKeptCopies(*spec);
    QV_THROW(0);
  }
  for (KLDocObserver* observer : EveryDocumentObservers().Snapshot()) AddObserver(observer);
  if (spec != nullptr) {
    FSSpec file;
    FileLocator().GetFSSpec(file);
    KLReportKeptCopies(file);
  }
}

void CGIFDoc::Build(FSSpec* spec) {
  // Everything the document makes to the sizes its file gives (the frames, the canvas's offscreen of
  // the logical screen) is one read's memory: a few bytes claiming a huge screen or many huge frames
  // are refused with 2 before they are made, not after taking the machine's memory and a minute.
  const QvReadBudget budget;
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

  if (sWindowMaker != nullptr) {
    mWindow = sWindowMaker(*this);
    QV_THROW_IF_NULL(mWindow, 2);
  }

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

  // The name is the document's; its window, made and observing by now, shows it.
  if (spec == nullptr) {
    NameNewDoc();
  } else {
    SetTitle(spec->name);
  }
  mSimTransferRate = kTransferUnlimitedBPS;

  mUndoer = new (std::nothrow) LUndoer;
  QV_THROW_IF_NULL(mUndoer, 2);
  AddAttachment(mUndoer);

  if (mWindow != nullptr) GetView().ShowDocument();

  ++sDocCount;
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

  try {
    const StDesktopDeactivated deactivated;
    mAnimation->SetGlobalSize(mGIFFile.GetGlobalWidth(), mGIFFile.GetGlobalHeight());
    // The canvas's offscreen is counted before the first frame is read, so that a screen too large
    // for the read fails at once; the canvas counts it again when it makes it.
    const u64 canvas = KLCanvas::OffscreenBytes(mGIFFile.GetGlobalWidth(), mGIFFile.GetGlobalHeight());
    const u64 tag = QvChargeReadBytes(canvas);
    KLReadGIFFrames(mGIFFile, "Reading GIF file...", [this](QvGIFFrame* frame) {
      std::unique_ptr<QvGIFFrame> owned(frame);
      mAnimation->Append(frame, 0);
      owned.release();
    });
    QvReleaseReadBytes(tag, canvas);
    mAnimation->SetFormatInfoPtr(mGIFFile.GetGlobalInfo());
  } catch (const QvErrorCode& error) {
    QvCloseQuietly(mGIFFile);
    throw QvErrorCode(error);
  }
  mGIFFile.Close();
}

void CGIFDoc::DiscardPartialDocument() {
  if (mWindow != nullptr) {
    // The window goes while the attachments it may hold are still alive.
    delete mWindow;
    mWindow = nullptr;
  }
  delete mAnimation;
  mAnimation = nullptr;
}

CGIFDoc* CGIFDoc::NextDocument() const {
  for (SInt16 i = 1; i > 0; ++i) {
    WindowPtr macWindow = UWindows::FindNthWindow(i);
    if (macWindow == nullptr) break;
    LWindow* window = LWindow::FetchWindowObject(macWindow);
    if (window == nullptr || dynamic_cast<KLDocView*>(window) == nullptr) continue;
    for (LDocument* document : LDocument::GetDocumentList()) {
      auto* gif = dynamic_cast<CGIFDoc*>(document);
      if (gif != nullptr && gif != this && gif->mWindow == window) return gif;
    }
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
    // What holds on to the document (its window's canvas and tools) lets go while it is whole.
    mObservers.ForEach([&](KLDocObserver& observer) { observer.DocumentClosing(*this); });

    if (sDocCount != 0) --sDocCount;
    // The floating windows must not keep a pointer to this document: the last one leaves them on
    // none, and one they show hands them over to the next document before its animation goes.
    if (sDocCount == 0) {
      BroadcastMessage(msg_KLSetDocument, nullptr);
    } else if (IsShown()) {
      BroadcastMessage(msg_KLSetDocument, NextDocument());
    }

    if (mGIFFile.IsOpen()) mGIFFile.Close();
    delete mAnimation;
    mAnimation = nullptr;
  } catch (const QvErrorCode&) {
  } catch (ExceptionCode) {
  }
}

KLDocView& CGIFDoc::GetView() const {
  auto* view = dynamic_cast<KLDocView*>(mWindow);
  if (view == nullptr) throw err_NilPointer;
  return *view;
}

CQvFrameView* CGIFDoc::GetFrameViewPtr() {
  CQvFrameView* canvas = GetView().GetFrameView();
  if (canvas == nullptr) throw err_NilPointer;
  return canvas;
}

KLCanvas& CGIFDoc::GetCanvas() {
  KLCanvas* canvas = GetView().GetCanvasOfView();
  if (canvas == nullptr) throw err_NilPointer;
  return *canvas;
}

bool CGIFDoc::IsShown() const {
  bool shown = false;
  for (KLDocObserver* observer : EveryDocumentObservers().Snapshot()) shown = shown || observer->ShowsDocument(*this);
  return shown;
}
