/*
 * Gives the GIF frame record its format name and a heap copy made by plain assignment; a failed
 * allocation throws instead of returning null.
 */
#include "qvcode2/gif/QvGIFFrameInfo.h"

#include <cstring>
#include <memory>
#include <new>

#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvGIFFormat.h"

void QvGIFFrameInfo::GetFormatName(char* name) const { std::memcpy(name, kGIFName, sizeof kGIFName); }

QvImgFmtFrameInfo* QvGIFFrameInfo::Duplicate() const {
  std::unique_ptr<QvGIFFrameInfo> copy(new (std::nothrow) QvGIFFrameInfo);
  QV_THROW_IF_NULL(copy, kQvErrMemory);
  *copy = *this;
  return copy.release();
}
