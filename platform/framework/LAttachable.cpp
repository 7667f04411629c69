#include "platform/framework/LAttachable.h"

#include <algorithm>

#include "platform/framework/LAttachment.h"

LAttachable* LAttachable::sDefaultAttachable = nullptr;

LAttachable::LAttachable() = default;

LAttachable::LAttachable(const LAttachable&) {}

LAttachable::~LAttachable() {
  if (sDefaultAttachable == this) sDefaultAttachable = nullptr;
  RemoveAllAttachments();
}

Boolean LAttachable::HasAttachment(const LAttachment* attachment) const { return mAttachments.Contains(attachment); }

std::vector<LAttachment*> LAttachable::GetAttachments() const {
  std::vector<LAttachment*> list;
  for (const auto& m : mAttachments.Members()) list.push_back(m.item);
  return list;
}

void LAttachable::AddAttachment(LAttachment* attachment, LAttachment* before, Boolean owns) {
  if (!mAttachments.Add(attachment, before, owns)) return;
  attachment->mHosts.push_back(this);
  if (owns) attachment->SetOwnerHost(this);
}

void LAttachable::Forget(const LAttachment* attachment) { mAttachments.Remove(attachment); }

void LAttachable::RemoveAttachment(LAttachment* attachment) {
  if (!mAttachments.Remove(attachment)) return;
  auto& hosts = attachment->mHosts;
  hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
  if (attachment->GetOwnerHost() == this) attachment->SetOwnerHost(nullptr);
}

void LAttachable::RemoveAllAttachments() {
  // Deleting an owned attachment may delete or add others in turn, so the list is taken apart
  // from the front until nothing is left; each one is unlinked from this host before it goes.
  while (!mAttachments.Empty()) {
    const auto first = mAttachments.Members().front();
    if (first.extra) {
      Forget(first.item);
      delete first.item;
    } else {
      RemoveAttachment(first.item);
    }
  }
}

Boolean LAttachable::ExecuteAttachments(MessageT message, void* ioParam) {
  const auto alive = mLive.Watch();
  Boolean executeHost = true;
  mAttachments.Walk([&](const MemberList<LAttachment, Boolean>::Member& m) {
    if (!m.item->Execute(message, ioParam)) executeHost = false;
    // A host destroyed by one of its attachments must not go on to handle the message.
    return *alive;
  });
  return *alive && executeHost;
}
