#include "application/actions/CBckgndAction.h"

#include <new>

#include "application/app/CKinoloopApp.h"
#include "application/document/CGIFDoc.h"
#include "application/windows/CBackgndWindow.h"
#include "qvcode2/base/QvErrorCode.h"

CBckgndAction::CBckgndAction(CGIFDoc* doc) : CQvKLAction(kActionStringsID, kItem, 0, doc) {
  // The first run saves the colour before the window changes it, so it must not send the window that
  // colour; undo and redo do, so that the window shows the colour they bring back.
  SetUpdateFlags(UpdateFlags{.docWindow = true, .framesWindow = true, .thumbnails = Thumbnails::kAll});
}

CBckgndAction::~CBckgndAction() { Release(); }

void CBckgndAction::ColorChanged(CBackgndWindow* window, CGIFDoc* doc, const QvRGBColor& colour) {
  QV_THROW_IF_NULL(window, kQvErrInternal);
  QV_THROW_IF_NULL(doc, kQvErrInternal);
  CBckgndAction* live = window->GetBckgndAction();
  if (live != nullptr && live->GetDocument() != doc) {
    // The window now shows another document: that run is over.
    live->Release();
    live = nullptr;
  }
  if (live == nullptr) {
    auto* action = new (std::nothrow) CBckgndAction(doc);
    QV_THROW_IF_NULL(action, kQvErrMemory);
    doc->PostAction(action);
    window->SetBckgndAction(action);
    live = action;
  }
  // The thumbnails are drawn with the frames' colour, so the document takes it first.
  doc->SetBackgroundColor(colour);
  live->ChangeColor();
}

void CBckgndAction::ChangeColor() {
  KLFramesChange change;
  change.thumbnails = KLThumbnails::kAll;
  GetDocument()->NotifyFramesChanged(change);
}

void CBckgndAction::RedoSelf() {
  if (IsVirgin()) {
    SaveBackgroundColor();
  } else {
    RestoreBackgroundColor();
  }
  GetUpdateFlags().background = !IsVirgin();
}

void CBckgndAction::UndoSelf() {
  RestoreBackgroundColor();
  GetUpdateFlags().background = true;
  Release();
}

void CBckgndAction::Finalize() {
  Release();
  CQvKLAction::Finalize();
}

void CBckgndAction::Release() noexcept {
  try {
    CBackgndWindow* window = CKinoloopApp::GetBackgndWindow();
    if (window->GetBckgndAction() == this) window->SetBckgndAction(nullptr);
  } catch (...) {
    // Without the window (the application is closing) there is no live action to end.
  }
}
