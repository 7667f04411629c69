// A seeded random run of edits, undos and redos over a small animation, each step checked against a
// model of the frame list (which frame object stands where, selected or not, with which delay); the
// actions are kept on the test's own stack, so that at the end every one is undone, newest first,
// and the document written as GIF is byte for byte the one written before the first step.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "application/actions/CCropAction.h"
#include "application/actions/CKLDelayAction.h"
#include "application/actions/CKLDisposalAction.h"
#include "application/actions/CKLDragCopy.h"
#include "application/actions/CKLFlipFrames.h"
#include "application/actions/CKLFlipImage.h"
#include "application/actions/CKLInterlaceAction.h"
#include "application/actions/CKLLoopingAction.h"
#include "application/actions/CKLMoveFrames.h"
#include "application/actions/CKLRemoveTrans.h"
#include "application/actions/CQvKLDelete.h"
#include "application/actions/CResizeAction.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/files/QvMacSpecToFileLoc.h"
#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/QvGIFFile.h"

using namespace actiontest;

namespace {

// One place in the frame list as the model sees it; frame is the object's address, so two entries
// match only when the very same frame object stands there, not an equal copy.
struct Entry {
  QvImage* frame;
  bool selected;
  u16 delay;
  bool operator==(const Entry&) const = default;
};
using Model = std::vector<Entry>;

// Lets test failures print an Entry by address, selection and delay instead of raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{" << static_cast<const void*>(e.frame) << (e.selected ? " selected" : "") << " delay " << e.delay << "}";
}

enum Kind {
  kDelete,
  kMove,
  kCopy,
  kDelay,
  kDisposal,
  kInterlace,
  kLooping,
  kRemoveTrans,
  kCrop,
  kResize,
  kFlip,
  kFlipFrames,
  // Count of kinds, so pick(kKinds) draws each kind above with equal chance.
  kKinds
};

// One action with what the model needs to replay it both ways.
struct Step {
  Kind kind;
  std::unique_ptr<CQvKLAction> action;
  std::vector<u32> selected;  // at the first run, rising
  // Drawn from 0 to count, so a move or copy may also go after the last frame.
  u32 insertion = 0;
  u32 current = 0;
  u16 delay = 0;
  // Set by the first ModelRedo; later redos replay what that first run recorded instead of
  // learning it again.
  bool ran = false;
  std::vector<Entry> removed;   // delete: the frames taken out; copy: the copies
  std::vector<u16> oldDelays;   // delay: the delays before
  // Holds whichever objects are out of the document at the moment: the replacements while undone,
  // the originals while done.
  std::vector<QvImage*> other;  // replacements: the frames swapped out
  std::vector<u32> replaced;    // replacements: where
};

class ActionsPropertyTest : public ActionTest {
 protected:
  // Snapshot of the document in the model's terms, compared with the model after every step.
  Model Actual(CGIFDoc* doc) {
    Model model;
    QvAnimation* animation = doc->GetAnimPtr();
    for (u32 i = 0; i < animation->GetCount(); ++i)
      model.push_back({animation->GetFrame(i), animation->FrameIsSelected(i), Record(doc, i).mDelay});
    return model;
  }

  // The document as GIF bytes; transparency is resolved on copies, so writing changes nothing.
  std::string WriteGIF(CGIFDoc* doc, const std::string& name) {
    const std::string path = (std::filesystem::path(HomeFolder()) / name).string();
    FSSpec spec{};
    FSSpecFromPath(path.c_str(), &spec);
    QvGIFFile file(QvMacSpecToFileLoc(spec, FourCC("????"), FourCC("????"), -1).GetLocation());
    QvAnimation* animation = doc->GetAnimPtr();
    // Removing any earlier file first means the bytes read back come from this write only.
    std::filesystem::remove(path);
    file.Create();
    file.SetGlobalSize(animation->GetGlobalWidth(), animation->GetGlobalHeight());
    file.SetGlobalInfo(animation->GetFormatInfoPtr()->Duplicate());
    file.SetNumberOfFrames(animation->GetCount());
    file.Open(QvFile::kWrite, 1, 0);
    for (u32 i = 0; i < animation->GetCount(); ++i) {
      // The frame is written from a duplicate, so resolving its transparency leaves the document's
      // own frame as it was.
      std::unique_ptr<QvGIFFrame> copy(static_cast<QvGIFFrame*>(Frame(doc, i).Duplicate()));
      if (copy->GetTransparencyFlag()) copy->ResolveTransparencyToIndex(0);
      file.WriteNextFrame(copy->GetImagePtr(), copy->GetFormatInfo());
    }
    file.Close();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The model's side of a run or a repeat.
void ModelRedo(Step& s, Model& m, const Model& actual) {
  const u32 n = u32(s.selected.size());
  switch (s.kind) {
    case kDelete:
      if (!s.ran)
        for (u32 i : s.selected) s.removed.push_back(m[i]);
      // Erasing from the highest index down keeps the lower indices valid: for selected {1, 3},
      // index 3 goes first, then 1.
      for (auto i = s.selected.rbegin(); i != s.selected.rend(); ++i) m.erase(m.begin() + *i);
      break;
    case kMove: {
      // Unselected frames before the insertion point, then the moved block (selected), then the
      // rest; selected {0, 3} at insertion 2 in "0 1 2 3 4" gives "1 0 3 2 4".
      Model before, block, after;
      for (u32 i = 0; i < m.size(); ++i) {
        const bool moved = std::find(s.selected.begin(), s.selected.end(), i) != s.selected.end();
        if (moved) {
          block.push_back(m[i]);
          block.back().selected = true;
        } else {
          (i < s.insertion ? before : after).push_back(m[i]);
        }
      }
      // With nothing selected the list stays as it was.
      if (n == 0) break;
      m = before;
      m.insert(m.end(), block.begin(), block.end());
      m.insert(m.end(), after.begin(), after.end());
      break;
    }
    case kCopy:
      if (n == 0) break;
      if (!s.ran) {
        Model copies;
        for (u32 k = 0; k < n; ++k) {
          // The copies are new objects; learn them from the document.
          Entry copy = actual[s.insertion + k];
          EXPECT_TRUE(std::none_of(m.begin(), m.end(), [&](const Entry& e) { return e.frame == copy.frame; }));
          EXPECT_EQ(copy.delay, m[s.selected[k]].delay);
          copies.push_back({copy.frame, true, copy.delay});
          s.removed.push_back({copy.frame, false, copy.delay});
        }
        // After a first copy only the copies are selected.
        for (Entry& e : m) e.selected = false;
        m.insert(m.begin() + s.insertion, copies.begin(), copies.end());
      } else {
        // Later runs put the same copies back, unselected.
        m.insert(m.begin() + s.insertion, s.removed.begin(), s.removed.end());
      }
      break;
    case kDelay:
      if (!s.ran)
        for (u32 i : s.selected) s.oldDelays.push_back(m[i].delay);
      for (u32 i : s.selected) m[i].delay = s.delay;
      break;
    case kCrop:
    case kResize:
    case kFlip:
    case kFlipFrames:
      if (!s.ran) {
        // Flip Frames replaces every selected frame; crop, resize and flip replace only the
        // current one.
        s.replaced = s.kind == kFlipFrames ? s.selected : std::vector<u32>{s.current};
        for (u32 i : s.replaced) {
          EXPECT_NE(actual[i].frame, m[i].frame);
          s.other.push_back(actual[i].frame);
        }
      }
      // Swapping puts the recorded objects into the model and keeps the others in other, so the
      // next swap undoes it.
      for (u32 k = 0; k < s.replaced.size(); ++k) std::swap(m[s.replaced[k]].frame, s.other[k]);
      break;
    default: break;
  }
  s.ran = true;
}

void ModelUndo(Step& s, Model& m) {
  const u32 n = u32(s.selected.size());
  switch (s.kind) {
    case kDelete:
      // Reinserting in rising order puts each frame back at its old index, since every earlier one
      // is already in place: {1, 3} goes in at 1, then at 3.
      for (u32 k = 0; k < n; ++k) {
        Entry e = s.removed[k];
        e.selected = false;
        m.insert(m.begin() + s.selected[k], e);
      }
      break;
    case kMove: {
      if (n == 0) break;
      // The block starts at the insertion point less the moved frames that stood before it:
      // insertion 2 with selected {0, 3} gives first 1.
      const u32 before =
          u32(std::count_if(s.selected.begin(), s.selected.end(), [&](u32 i) { return i < s.insertion; }));
      const u32 first = s.insertion - before;
      Model block(m.begin() + first, m.begin() + first + n);
      m.erase(m.begin() + first, m.begin() + first + n);
      for (u32 k = 0; k < n; ++k) {
        block[k].selected = true;
        // Rising order again puts each frame at its old index; the frames stay selected after the
        // undo.
        m.insert(m.begin() + s.selected[k], block[k]);
      }
      break;
    }
    case kCopy:
      if (n == 0) break;
      m.erase(m.begin() + s.insertion, m.begin() + s.insertion + n);
      break;
    case kDelay:
      for (u32 k = 0; k < n; ++k) m[s.selected[k]].delay = s.oldDelays[k];
      break;
    case kCrop:
    case kResize:
    case kFlip:
    case kFlipFrames:
      for (u32 k = 0; k < s.replaced.size(); ++k) std::swap(m[s.replaced[k]].frame, s.other[k]);
      break;
    default: break;
  }
}

// Frames 1 and 3 get painted masks before the first write, so the GIF compared at the end covers
// them as well.
TEST_F(ActionsPropertyTest, RandomEditsUndosAndRedosFollowTheModelAndUndoingAllGivesBackTheFile) {
  CGIFDoc* doc = MakeDoc(5);
  PaintMask(Frame(doc, 1), "110000000000");
  PaintMask(Frame(doc, 3), "000000000001");
  const std::string original = WriteGIF(doc, "original.gif");
  ASSERT_FALSE(original.empty());

  // A fixed seed makes every run take the same 200 steps, so a failure repeats.
  std::mt19937 random(20261214);
  // A zero bound gives 0 rather than a modulo by zero, as for the current frame of an empty
  // document.
  auto pick = [&](u32 below) { return below == 0 ? 0u : u32(random() % below); };
  std::vector<std::unique_ptr<Step>> done, undone;
  Model model = Actual(doc);

  for (int stepNumber = 0; stepNumber < 200; ++stepNumber) {
    SCOPED_TRACE(stepNumber);
    const u32 choice = pick(4);
    // An undo or redo with its stack empty falls through to a new action; otherwise a new action
    // comes on half the draws.
    if (choice == 0 && !done.empty()) {
      Step& s = *done.back();
      SCOPED_TRACE(::testing::Message() << "undo of kind " << s.kind);
      s.action->Undo();
      ModelUndo(s, model);
      undone.push_back(std::move(done.back()));
      done.pop_back();
    } else if (choice == 1 && !undone.empty()) {
      Step& s = *undone.back();
      SCOPED_TRACE(::testing::Message() << "redo of kind " << s.kind);
      s.action->Redo();
      ModelRedo(s, model, Actual(doc));
      done.push_back(std::move(undone.back()));
      undone.pop_back();
    } else {
      // A new action ends the redo history, as in the application.
      undone.clear();
      auto s = std::make_unique<Step>();
      QvAnimation* animation = doc->GetAnimPtr();
      const u32 count = animation->GetCount();
      s->kind = Kind(pick(kKinds));
      // With no frames there is no current frame to crop, resize or flip, so a copy, which then
      // changes nothing, takes its place.
      if (count == 0 && s->kind >= kCrop && s->kind != kFlipFrames) s->kind = kCopy;
      animation->DeselectAll();
      for (u32 i = 0; i < count; ++i)
        if (pick(3) == 0) {
          animation->SelectAddFrame(i);
          s->selected.push_back(i);
        }
      // The model's selection is set to match what the document was just given.
      for (Entry& e : model) e.selected = false;
      for (u32 i : s->selected) model[i].selected = true;
      s->insertion = pick(count + 1);
      s->current = pick(count);
      s->delay = u16(pick(500));
      if (count > 0) SetCurrent(doc, s->current);
      SCOPED_TRACE(::testing::Message() << "new action of kind " << s->kind);
      switch (s->kind) {
        case kDelete: s->action.reset(new CQvKLDelete(5000, 1, 0, doc)); break;
        case kMove: s->action.reset(new CKLMoveFrames(s->insertion, 5000, 40, 0, doc)); break;
        case kCopy: s->action.reset(new CKLDragCopy(s->insertion, 5000, 40, 0, doc)); break;
        case kDelay: s->action.reset(new CKLDelayAction(s->delay, 5000, 5, 0, doc)); break;
        case kDisposal:
          s->action.reset(new CKLDisposalAction(QvGIFDisposal(pick(4)), u8(pick(2)), 5000, 6, 0, doc));
          break;
        case kInterlace: s->action.reset(new CKLInterlaceAction(u8(pick(2)), 5000, 43, 0, doc)); break;
        case kLooping: s->action.reset(new CKLLoopingAction(QvLoopSetting(pick(3)), s->delay, 5000, 7, 0, doc)); break;
        case kRemoveTrans: s->action.reset(new CKLRemoveTrans(5000, 31, doc)); break;
        case kCrop: {
          const u32 w = Frame(doc, s->current).GetWidth(), h = Frame(doc, s->current).GetHeight();
          QvUnsRect32 r{};
          r.left = pick(w);
          // Each side falls inside the frame and is at least one pixel long: with w = 4 and left
          // 2, right is 3 or 4.
          r.right = r.left + 1 + pick(w - r.left);
          r.top = pick(h);
          r.bottom = r.top + 1 + pick(h - r.top);
          s->action.reset(new CCropAction(0, doc, r));
          break;
        }
        case kResize: s->action.reset(new CResizeAction(0, doc, 1 + pick(8), 1 + pick(8))); break;
        case kFlip: s->action.reset(new CKLFlipImage(5000, 4, 0, doc, QvKLFlipDirection(pick(2)))); break;
        default: s->action.reset(new CKLFlipFrames(5000, 4, 0, doc, QvKLFlipDirection(pick(2)))); break;
      }
      // Redo runs the action for the first time; the test keeps it on its own stack rather than
      // handing it to the document's undoer.
      s->action->Redo();
      // The document is read after the run so ModelRedo can learn the new frame objects it made.
      ModelRedo(*s, model, Actual(doc));
      done.push_back(std::move(s));
    }
    // Order, object identity, selection and delay must all match after every step.
    ASSERT_EQ(Actual(doc), model);
  }

  // Undoing newest first must pass through each earlier state of the model and end at the starting
  // document.
  while (!done.empty()) {
    done.back()->action->Undo();
    ModelUndo(*done.back(), model);
    ASSERT_EQ(Actual(doc), model);
    done.pop_back();
  }
  undone.clear();
  EXPECT_EQ(Order(doc), "0 1 2 3 4");
  // Byte equality with the first write shows undoing every action left frames, masks and global
  // settings as they were.
  EXPECT_EQ(WriteGIF(doc, "undone.gif"), original);
}

}  // namespace
