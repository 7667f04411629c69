// A frame rendered as playback shows it, as a transition takes its two sources.

#include <memory>

#include "application/document/CGIFDoc.h"
#include "application/document/KLPlayedFrames.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvGWorldImage.h"

QvGWorldImage* CGIFDoc::RenderFrameAsGWorld(u32 index) {
  QvAnimation* animation = GetAnimPtr();
  if (index >= animation->GetCount()) QV_THROW(kQvErrInternal);
  const u32 width = animation->GetGlobalWidth(), height = animation->GetGlobalHeight();
  auto image = std::make_unique<QvGWorldImage>(width, height, kQvGWorld32Bit, nullptr, 1);
  QvImageLock lock(*image);
  // A partial frame shows over what the frames before it left: a transition runs from what the
  // user saw to what the user sees, and the frames after it, drawn over its last frame, look as
  // they did.
  KLComposePlayedFrame(*animation, index, mBackgroundColor,
                       KLScreenPixels{lock.Pixels(), image->GetRowBytes(), width, height});
  return image.release();
}
