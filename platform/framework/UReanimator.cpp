#include "platform/framework/UReanimator.h"

#include <vector>

#include "platform/framework/LAttachment.h"
#include "platform/framework/LCommander.h"
#include "platform/framework/LView.h"
#include "platform/framework/URegistrar.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacResources.h"
#include "platform/toolbox/ResourceFormat.h"

namespace {

struct Failed {};

struct Built {
  void* object;
  const SRegisteredClass* entry;
};

// Restores the defaults the build changes, however it ends.
class DefaultsSaver {
 public:
  DefaultsSaver()
      : mView(LPane::GetDefaultView()),
        mCommander(LCommander::GetDefaultCommander()),
        mAttachable(LAttachable::GetDefaultAttachable()) {}
  ~DefaultsSaver() {
    LPane::SetDefaultView(mView);
    LCommander::SetDefaultCommander(mCommander);
    LAttachable::SetDefaultAttachable(mAttachable);
  }

 private:
  LView* mView;
  LCommander* mCommander;
  LAttachable* mAttachable;
};

// Deletes what a failed build made: the first object takes its subpanes and their attachments with
// it; whatever found no place in it goes one by one (attachments without a host, a pane placed
// nowhere, objects that are neither).
void DeleteBuilt(const std::vector<Built>& built) {
  if (built.empty()) return;
  std::vector<Built> loose;
  for (std::size_t i = 1; i < built.size(); ++i) {
    const Built& b = built[i];
    LAttachment* attachment = b.entry->asAttachment ? b.entry->asAttachment(b.object) : nullptr;
    LPane* pane = b.entry->asPane ? b.entry->asPane(b.object) : nullptr;
    if (attachment ? !attachment->GetOwnerHost() : !pane || !pane->GetSuperView()) loose.push_back(b);
  }
  built.front().entry->destroy(built.front().object);
  for (const Built& b : loose) b.entry->destroy(b.object);
}

LPane* Build(LStream& stream, std::vector<Built>& built) {
  struct Level {
    LView* view;
    LCommander* commander;
  };
  std::vector<Level> levels;
  LPane* root = nullptr;
  // The last pane built: 'begs' opens it (attachments built after it do not count).
  Built lastPane{nullptr, nullptr};
  ClassIDT userBase = 0;
  LPane::SetDefaultView(nullptr);
  LAttachable::SetDefaultAttachable(nullptr);

  for (;;) {
    UInt32 tag;
    stream >> tag;
    if (tag == kViewTagEnd) break;
    if (tag == kViewTagUserObject) {
      stream >> userBase;
      continue;
    }
    if (tag == kViewTagBeginSubs) {
      LPane* pane = lastPane.entry && lastPane.entry->asPane ? lastPane.entry->asPane(lastPane.object) : nullptr;
      auto* view = dynamic_cast<LView*>(pane);
      if (!view) throw Failed{};
      levels.push_back({LPane::GetDefaultView(), LCommander::GetDefaultCommander()});
      LPane::SetDefaultView(view);
      if (LCommander* commander = lastPane.entry->asCommander ? lastPane.entry->asCommander(lastPane.object) : nullptr) {
        LCommander::SetDefaultCommander(commander);
      }
      continue;
    }
    if (tag == kViewTagEndSubs) {
      if (levels.empty()) throw Failed{};
      LPane::SetDefaultView(levels.back().view);
      LCommander::SetDefaultCommander(levels.back().commander);
      levels.pop_back();
      continue;
    }
    if (tag != kViewTagObjectData) throw Failed{};

    SInt32 length;
    stream >> length;
    if (length < 4 || length > stream.GetLength() - stream.GetMarker()) throw Failed{};
    std::vector<UInt8> record(static_cast<std::size_t>(length));
    stream.ReadData(record.data(), length);
    LDataStream data(record.data(), length);
    ClassIDT classID;
    data >> classID;
    const SRegisteredClass* entry = URegistrar::FindClass(classID);
    if (!entry && userBase != 0) entry = URegistrar::FindClass(userBase);
    userBase = 0;
    if (!entry || !entry->create || !entry->destroy) throw Failed{};

    // A pane placed nowhere would be lost: only the first object may stand outside a view. A class
    // registered without a pane view of itself is no pane.
    void* object = entry->create(&data);
    built.push_back({object, entry});
    LPane* pane = entry->asPane ? entry->asPane(object) : nullptr;
    if (pane) lastPane = built.back();
    if (!root) {
      if (!pane) throw Failed{};
      root = pane;
    } else if (pane && !pane->GetSuperView()) {
      throw Failed{};
    } else if (!pane && !(entry->asAttachment && entry->asAttachment(object))) {
      throw Failed{};
    }
  }
  if (!levels.empty() || !root) throw Failed{};
  return root;
}

}  // namespace

LPane* UReanimator::ObjectsFromStream(LStream* stream) {
  if (!stream) return nullptr;
  DefaultsSaver saver;
  std::vector<Built> built;
  LPane* root = nullptr;
  try {
    root = Build(*stream, built);
  } catch (const Failed&) {
    DeleteBuilt(built);
    return nullptr;
  } catch (ExceptionCode code) {
    DeleteBuilt(built);
    if (ExceptionValue(code) == eofErr) return nullptr;  // the stream or a record ended early
    throw;
  } catch (...) {
    DeleteBuilt(built);
    throw;
  }
  root->FinishCreate();
  return root;
}

LPane* UReanimator::ReadViewResource(ResIDT id) {
  Handle resource = GetResource(FourCC("PPob"), id);
  if (!resource) return nullptr;
  // The objects keep nothing of the resource, so a copy is read and the resource released.
  Handle copy = resource;
  const OSErr err = HandToHand(&copy);
  ReleaseResource(resource);
  if (err != noErr) return nullptr;
  LHandleStream stream(copy);
  return ObjectsFromStream(&stream);
}
