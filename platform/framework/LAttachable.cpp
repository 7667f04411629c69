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

std::vector<LAttachable::Entry>::iterator LAttachable::Find(const LAttachment* attachment) {
  return std::find_if(mAttachments.begin(), mAttachments.end(),
                      [attachment](const Entry& e) { return e.attachment == attachment; });
}

Boolean LAttachable::HasAttachment(const LAttachment* attachment) const {
  return std::any_of(mAttachments.begin(), mAttachments.end(),
                     [attachment](const Entry& e) { return e.attachment == attachment; });
}

std::vector<LAttachment*> LAttachable::GetAttachments() const {
  std::vector<LAttachment*> list;
  for (const Entry& e : mAttachments) list.push_back(e.attachment);
  return list;
}

void LAttachable::AddAttachment(LAttachment* attachment, LAttachment* before, Boolean owns) {
  if (!attachment || HasAttachment(attachment)) return;
  auto at = before ? Find(before) : mAttachments.end();
  mAttachments.insert(at, Entry{attachment, owns});
  attachment->mHosts.push_back(this);
  if (owns) attachment->SetOwnerHost(this);
}

void LAttachable::Forget(const LAttachment* attachment) {
  const auto it = Find(attachment);
  if (it != mAttachments.end()) mAttachments.erase(it);
}

void LAttachable::RemoveAttachment(LAttachment* attachment) {
  const auto it = Find(attachment);
  if (it == mAttachments.end()) return;
  mAttachments.erase(it);
  auto& hosts = attachment->mHosts;
  hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
  if (attachment->GetOwnerHost() == this) attachment->SetOwnerHost(nullptr);
}

void LAttachable::RemoveAllAttachments() {
  // Deleting an owned attachment may delete others (or this list's entries) in turn, so the list
  // is taken over first and each entry is checked against what is still attached to this host.
  const std::vector<Entry> entries = mAttachments;
  for (const Entry& e : entries) {
    if (!HasAttachment(e.attachment)) continue;
    if (e.owned) {
      Forget(e.attachment);
      delete e.attachment;
    } else {
      RemoveAttachment(e.attachment);
    }
  }
  mAttachments.clear();
}

Boolean LAttachable::ExecuteAttachments(MessageT message, void* ioParam) {
  const auto alive = mLive.Watch();
  const std::vector<Entry> snapshot = mAttachments;
  Boolean executeHost = true;
  for (const Entry& e : snapshot) {
    if (!HasAttachment(e.attachment)) continue;
    if (!e.attachment->Execute(message, ioParam)) executeHost = false;
    // A host destroyed by one of its attachments must not go on to handle the message.
    if (!*alive) return false;
  }
  return executeHost;
}
