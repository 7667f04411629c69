#include "application/actions/CKLMoveFrames.h"

#include <vector>

#include "qvcode2/gif/QvAnimation.h"

namespace {

// The insertions and cuts of one step, taken back in reverse order when the step fails. A moved frame
// sits in the animation twice for a while, so no step here owns or deletes a frame.
class FrameJournal {
 public:
  FrameJournal(QvAnimation* animation, u32 steps) : mAnimation(animation) { mSteps.reserve(steps); }

  void Insert(u32 index, QvImage* frame, u8 selected) {
    mAnimation->InsertAtIndex(index, frame, selected);
    mSteps.push_back({true, index, frame, selected});
  }
  void Cut(u32 index) {
    const u8 selected = mAnimation->FrameIsSelected(index) ? 1 : 0;
    QvImage* frame = mAnimation->Cut(index);
    mSteps.push_back({false, index, frame, selected});
  }
  void Rollback() {
    for (auto step = mSteps.rbegin(); step != mSteps.rend(); ++step) {
      try {
        if (step->insert) {
          mAnimation->Cut(step->index);
        } else {
          mAnimation->InsertAtIndex(step->index, step->frame, step->selected);
        }
      } catch (...) {
      }
    }
    mSteps.clear();
  }

 private:
  struct Step {
    bool insert;
    u32 index;
    QvImage* frame;
    u8 selected;
  };
  QvAnimation* mAnimation;
  std::vector<Step> mSteps;
};

}  // namespace

CKLMoveFrames::CKLMoveFrames(u32 insertionIndex, short stringListID, short item, u8 alreadyDone, CGIFDoc* doc)
    : CQvKLAction(stringListID, item, alreadyDone, doc), mInsertionIndex(insertionIndex) {
  // The count stays, so the rows stay; the thumbnails change places.
  SetUpdateFlags(UpdateFlags{.docWindow = true, .framesWindow = true, .palette = true, .thumbnails = Thumbnails::kAll});
}

void CKLMoveFrames::RedoSelf() {
  QvAnimation* animation = GetAnimPtr();
  if (IsVirgin()) {
    ForEachSelectedFrame([this](u32 index) { AppendListItem(index); });
  }
  const u32 n = GetSaveCount();
  if (n == 0) return;
  const u32 d = mInsertionIndex;
  FrameJournal journal(animation, 2 * n);
  try {
    // The moved frames are inserted again as a block at d, the same objects.
    u32 position = d;
    for (u32 k = 0; k < n; ++k) {
      const u32 i = GetListItemDocIndex(k);
      QvImage* frame = animation->GetFrame(d <= i ? i + k : i);
      journal.Insert(position++, frame, 0);
    }
    // Then their old places go; those before d shift the block left.
    u32 before = 0;
    for (u32 k = 0; k < n; ++k) {
      const u32 i = GetListItemDocIndex(k);
      if (i >= d) {
        journal.Cut(i - k + n);
      } else {
        journal.Cut(i - k);
        ++before;
      }
    }
    const u32 first = d - before;
    animation->SelectRangeOfFrames(first, first + n - 1);
  } catch (...) {
    journal.Rollback();
    throw;
  }
}

void CKLMoveFrames::UndoSelf() {
  const u32 n = GetSaveCount();
  if (n == 0) return;
  QvAnimation* animation = GetAnimPtr();
  const u32 d = mInsertionIndex;
  u32 b = 0;
  while (b < n && GetListItemDocIndex(b) < d) ++b;
  FrameJournal journal(animation, 2 * n);
  try {
    // The block starts at d - b; each frame put back before it moves it one place right.
    u32 cursor = d;
    for (u32 k = 0; k < n; ++k) {
      QvImage* frame = animation->GetFrame(cursor - b);
      if (b > 0) --b;
      const u32 i = GetListItemDocIndex(k);
      journal.Insert(i < d ? i : i + n, frame, 1);
      ++cursor;
    }
    for (u32 k = 0; k < n; ++k) journal.Cut(d);
  } catch (...) {
    journal.Rollback();
    throw;
  }
}
