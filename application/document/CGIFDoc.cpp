#include "application/document/CGIFDoc.h"

#include <memory>
#include <new>

#include "platform/framework/LUndoer.h"
#include "platform/framework/LWindow.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"

u32 CGIFDoc::sDocCount = 0;
u32 CGIFDoc::sLastSerial = 0;
QvRGBColor CGIFDoc::sDefaultBackground = {255, 255, 255};
std::unique_ptr<QvGIFGlobalInfo> CGIFDoc::sDefaultGlobalInfo;

CGIFDoc::CGIFDoc(LCommander* super, std::unique_ptr<QvAnimation> animation)
    : CQvDoc(super), mBackgroundColor(sDefaultBackground) {
  QV_THROW_IF_NULL(animation, 27);
  mUndoer = new (std::nothrow) LUndoer;
  QV_THROW_IF_NULL(mUndoer, 2);
  AddAttachment(mUndoer);
  mAnimation = animation.release();
  mAnimation->SetUserValue(reinterpret_cast<uintptr_t>(&mBackgroundColor));
  JustifyBackgroundColor();
  ++sDocCount;
}

CGIFDoc* CGIFDoc::FindBySerial(u32 serial) {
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
  auto copy = std::make_unique<QvGIFGlobalInfo>(info);
  sDefaultGlobalInfo = std::move(copy);
}

const QvGIFGlobalInfo& CGIFDoc::GetDefaultGlobalInfo() {
  if (!sDefaultGlobalInfo) sDefaultGlobalInfo = std::make_unique<QvGIFGlobalInfo>();
  return *sDefaultGlobalInfo;
}
