/*
 * Implements the file-wide GIF record as a deep-copying value: fields are copied one by one and
 * every comment is duplicated, so no two records share a comment. The copy constructor initialises
 * the base and then assigns. Duplicate allocates an empty record and assigns into it, throwing on
 * a failed allocation.
 */
#include "qvcode2/gif/QvGIFGlobalInfo.h"

#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFComment.h"
#include "qvcode2/gif/QvGIFFormat.h"

QvGIFGlobalInfo::QvGIFGlobalInfo(const QvGIFGlobalInfo& other) : QvImgFmtGlobalInfo(other) { *this = other; }

QvGIFGlobalInfo& QvGIFGlobalInfo::operator=(const QvGIFGlobalInfo& other) {
  // The comments are deleted before other's are copied, so assigning a record to itself must stop here.
  if (this == &other) return *this;
  mVersion = other.mVersion;
  mGlobalCTFlag = other.mGlobalCTFlag;
  mColorResolution = other.mColorResolution;
  mGlobalCTSizeRead = other.mGlobalCTSizeRead;
  mGlobalCT = other.mGlobalCT;
  mSortFlag = other.mSortFlag;
  mBackgroundIndex = other.mBackgroundIndex;
  mLoopingFlag = other.mLoopingFlag;
  mLoopCount = other.mLoopCount;
  mAspectByte = other.mAspectByte;
  DeleteComments();
  for (QvElement* e = other.mComments.GetHead(); e; e = e->Next()) {
    // The copy stays in the unique_ptr until AppendComment returns, so a failing append frees it
    // instead of leaking it.
    std::unique_ptr<QvGIFComment> copy(static_cast<const QvGIFComment*>(e->GetItem())->Duplicate());
    AppendComment(copy.get());
    copy.release();
  }
  return *this;
}

void QvGIFGlobalInfo::GetFormatName(char* name) const { std::memcpy(name, kGIFName, sizeof kGIFName); }

QvGIFGlobalInfo::~QvGIFGlobalInfo() { DeleteComments(); }

QvImgFmtGlobalInfo* QvGIFGlobalInfo::Duplicate() const {
  std::unique_ptr<QvGIFGlobalInfo> copy(new (std::nothrow) QvGIFGlobalInfo);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}

QvGIFComment* QvGIFGlobalInfo::GetComment(u32 index) const {
  return static_cast<QvGIFComment*>(mComments.GetItem(index));
}

void QvGIFGlobalInfo::AppendComment(QvGIFComment* comment) { mComments.Append(comment); }

void QvGIFGlobalInfo::DeleteComments() {
  // Each comment is deleted before its element is unlinked, and the head is taken again until the
  // list is empty.
  while (QvElement* e = mComments.GetHead()) {
    delete static_cast<QvGIFComment*>(e->GetItem());
    mComments.Delete(e);
  }
}
