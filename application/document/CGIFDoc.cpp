/*
 * Builds a GIF document around an animation it takes over, giving it an undoer attachment, the
 * default background colour and a serial unique to the run. Commands, menu status and keys go
 * first to the command table captured at construction and otherwise to the framework's document.
 * Each command runs inside RunReportingErrors, which reports the failure by its kind and withdraws
 * the pending undo step; the animation check runs before it, outside the handler.
 */
#include "application/document/CGIFDoc.h"

#include <memory>
#include <new>

#include "application/app/QvHandleError.h"
#include "platform/framework/LAction.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/LUndoer.h"
#include "platform/framework/LWindow.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacEvents.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

u32 CGIFDoc::sDocCount = 0;
// Each mSerial is ++sLastSerial, so the first document gets 1 and 0 is never handed out.
u32 CGIFDoc::sLastSerial = 0;
QvRGBColor CGIFDoc::sDefaultBackground = {255, 255, 255};
std::unique_ptr<QvGIFGlobalInfo> CGIFDoc::sDefaultGlobalInfo;

CGIFDoc::CGIFDoc(LCommander* super, std::unique_ptr<QvAnimation> animation)
    : CQvDoc(super), mBackgroundColor(sDefaultBackground) {
  QV_THROW_IF_NULL(animation, 27);
  mUndoer = new (std::nothrow) LUndoer;
  QV_THROW_IF_NULL(mUndoer, 2);
  AddAttachment(mUndoer);
  // Released only after the undoer exists: if allocating the undoer throws, `animation` still owns
  // the model and deletes it.
  mAnimation = animation.release();
  mAnimation->SetUserValue(reinterpret_cast<uintptr_t>(&mBackgroundColor));
  JustifyBackgroundColor();
  NameNewDoc();
  ++sDocCount;
}

CGIFDoc* CGIFDoc::FindBySerial(u32 serial) {
  // 0 is never a serial, so it can match no document; documents in the list that are not GIF
  // documents fail the cast and are skipped.
  if (serial == 0) return nullptr;
  for (LDocument* document : LDocument::GetDocumentList()) {
    auto* gif = dynamic_cast<CGIFDoc*>(document);
    if (gif != nullptr && gif->mSerial == serial) return gif;
  }
  return nullptr;
}

void CGIFDoc::GetDescriptor(Str255 outDescriptor) const { CQvDoc::GetDescriptor(outDescriptor); }

QvAnimation* CGIFDoc::GetAnimPtr() {
  QV_THROW_IF_NULL(mAnimation, 27);
  return mAnimation;
}

LWindow* CGIFDoc::GetWindowPtr() {
  QV_THROW_IF_NULL(mWindow, 27);
  return mWindow;
}

void CGIFDoc::SetDefaultGlobalInfo(const QvGIFGlobalInfo& info) {
  // The copy is made before the old default is replaced, so a failed allocation leaves the
  // previous record in place.
  auto copy = std::make_unique<QvGIFGlobalInfo>(info);
  sDefaultGlobalInfo = std::move(copy);
}

const QvGIFGlobalInfo& CGIFDoc::GetDefaultGlobalInfo() {
  if (!sDefaultGlobalInfo) sDefaultGlobalInfo = std::make_unique<QvGIFGlobalInfo>();
  return *sDefaultGlobalInfo;
}

void CGIFDoc::RunReportingErrors(const std::function<void()>& body) {
  // A reported failure withdraws any undo step the command posted and asks for the menus to be
  // rebuilt.
  auto failed = [this] {
    PostAction(nullptr);
    LCommander::SetUpdateCommandStatus(true);
  };
  try {
    body();
  } catch (const QvErrorCode& error) {
    QvHandleError(QvErrorCode(error));
    failed();
  } catch (ExceptionCode code) {
    // A cancel returns before failed(), so an undo step already posted stays.
    if (static_cast<i32>(code) == userCanceledErr) return;
    QvHandlePPError(static_cast<i32>(code));
    failed();
  } catch (const std::bad_alloc&) {
    QvHandleError(QvErrorCode(kQvErrMemory, memFullErr, __FILE__, __LINE__));
    failed();
  }
}

Boolean CGIFDoc::ObeyCommand(CommandT command, void* ioParam) {
  // Outside the handler: a document without its animation cannot take any command.
  GetAnimPtr()->GetFormatInfoPtr();
  // Stays true for every command the table runs, even one whose failure was reported; only the
  // framework's answer can change it.
  Boolean handled = true;
  RunReportingErrors([&] {
    std::unique_ptr<LAction> action;
    if (mCommands == nullptr || !mCommands->Run(*this, command, ioParam, action)) {
      handled = CQvDoc::ObeyCommand(command, ioParam);
      return;
    }
    // Handed over before it runs: from here the undoer owns it, also when its first run fails.
    if (action) PostAction(action.release());
  });
  return handled;
}

void CGIFDoc::FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                Str255 outName) {
  GetAnimPtr();
  if (mCommands == nullptr || !mCommands->FindStatus(*this, command, outEnabled, outName)) {
    CQvDoc::FindCommandStatus(command, outEnabled, outUsesMark, outMark, outName);
  }
}

Boolean CGIFDoc::HandleKeyPress(const EventRecord& event) {
  if ((event.modifiers & cmdKey) == 0 && mCommands != nullptr) mCommands->HandleKey(*this, event);
  return false;
}
