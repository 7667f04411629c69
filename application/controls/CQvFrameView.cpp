#include "application/controls/CQvFrameView.h"

#include "qvcode2/gif/QvAnimation.h"

QvRGBColor CQvFrameView::sDefaultBackgroundColor = {255, 255, 255};

bool CQvFrameView::SetCurrentFrame(long index) {
  if (mAnimation == nullptr || index < 0 || static_cast<u64>(index) >= mAnimation->GetCount()) return false;
  if (static_cast<u32>(index) == mCurrentFrame) return false;
  if (!ExecuteAttachments(msg_KLFrameChanging, &index)) return false;
  mCurrentFrame = static_cast<u32>(index);
  Refresh();
  return true;
}

void CQvFrameView::SetOnionSkinningMode(u8 mode) {
  mOnionSkinningMode = mode;
  Refresh();
}

void CQvFrameView::SetBackgroundColor(const QvRGBColor& color) {
  mBackgroundColor = color;
  Refresh();
}
