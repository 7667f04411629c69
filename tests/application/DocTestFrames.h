#pragma once
// Documents with frames at given places, for tests of the logical screen and the position checks.

#include <utility>
#include <vector>

#include "application/document/CGIFDoc.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/gif/QvGIFFrameInfo.h"

struct FrameAt {
  u16 left, top;
  u32 width, height;
  bool selected = true;
};

inline QvGIFFrameInfo* RecordOf(QvImage* frame) { return dynamic_cast<QvGIFFrameInfo*>(frame->GetFormatInfo()); }

// Frames appended to the document's animation, its logical screen set to width x height.
inline void AddFrames(CGIFDoc& doc, u32 width, u32 height, const std::vector<FrameAt>& frames) {
  QvAnimation* animation = doc.GetAnimPtr();
  animation->SetGlobalSize(width, height);
  for (const FrameAt& f : frames) {
    auto* frame = new QvGIFFrame(f.width, f.height);
    RecordOf(frame)->mLeft = f.left;
    RecordOf(frame)->mTop = f.top;
    animation->Append(frame, f.selected ? 1 : 0);
  }
}

using Places = std::vector<std::pair<int, int>>;

inline Places PlacesOf(CGIFDoc& doc) {
  Places places;
  QvAnimation* animation = doc.GetAnimPtr();
  for (u32 i = 0; i < animation->GetCount(); ++i) {
    const QvGIFFrameInfo* record = RecordOf(animation->GetFrame(i));
    places.emplace_back(record->mLeft, record->mTop);
  }
  return places;
}
