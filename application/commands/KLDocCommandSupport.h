#pragma once
// What the command groups share: made actions, the frames' records.

#include <memory>
#include <new>

#include "application/actions/CQvKLAction.h"
#include "platform/framework/LAction.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"
#include "qvcode2/image/QvImage.h"

namespace klcmd {

// The undo texts of the actions.
inline constexpr short kStrings = CQvKLAction::kActionStringsID;

// An action just made (with new (std::nothrow)): null (no memory) raises 2.
template <class T>
std::unique_ptr<LAction> Made(T* action) {
  QV_THROW_IF_NULL(action, kQvErrMemory);
  return std::unique_ptr<LAction>(action);
}

inline QvGIFFrameInfo* RecordOf(QvImage* frame) {
  return frame == nullptr ? nullptr : dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo());
}

// The animation's global record; 27 without one.
inline QvGIFGlobalInfo& GlobalRecordOf(QvAnimation& animation) {
  auto* global = dynamic_cast<QvGIFGlobalInfo*>(animation.GetFormatInfoPtr());
  QV_THROW_IF_NULL(global, 27);
  return *global;
}

// The first selected frame's record; null without a selection or a record.
inline QvGIFFrameInfo* FirstSelectedRecord(QvAnimation& animation) {
  u32 index = 0;
  QvImage* frame = nullptr;
  return animation.GetFirstSelectedFrame(index, &frame) ? RecordOf(frame) : nullptr;
}

}  // namespace klcmd
