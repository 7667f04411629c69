#pragma once
// A host of attachments. ExecuteAttachments runs every attachment of the list in order, also
// after one answered false, and answers the AND of their answers. Attachments added during the
// walk wait for the next one; attachments removed or destroyed during it are skipped; the walk
// ends when the host itself is destroyed, answering false so that the caller, a member of the
// dead host, handles nothing.

#include <vector>

#include "platform/framework/FrameworkTypes.h"
#include "platform/framework/LiveToken.h"
#include "platform/framework/MemberList.h"

class LAttachment;

class LAttachable {
 public:
  LAttachable();
  // A copy starts without attachments.
  LAttachable(const LAttachable&);
  LAttachable& operator=(const LAttachable&) = delete;
  virtual ~LAttachable();

  // At the end of the list, or just before `before` when it is in the list. An attachment already
  // in this list is left where it is. With `owns`, this host deletes it when the host dies.
  virtual void AddAttachment(LAttachment* attachment, LAttachment* before = nullptr, Boolean owns = true);
  // Takes the attachment out of the list without deleting it (it is no longer owned).
  virtual void RemoveAttachment(LAttachment* attachment);
  // Deletes the owned attachments, forgets the others.
  void RemoveAllAttachments();
  Boolean HasAttachment(const LAttachment* attachment) const;
  // The attachments in list order.
  std::vector<LAttachment*> GetAttachments() const;

  Boolean ExecuteAttachments(MessageT message, void* ioParam);

  // The host that attachments read from a view resource attach themselves to: each object built
  // from a stream makes itself the default.
  static LAttachable* GetDefaultAttachable() { return sDefaultAttachable; }
  static void SetDefaultAttachable(LAttachable* host) { sDefaultAttachable = host; }

 private:
  friend class LAttachment;
  void Forget(const LAttachment* attachment);

  // The extra field says whether this host owns the attachment.
  MemberList<LAttachment, Boolean> mAttachments;
  LiveToken mLive;
  static LAttachable* sDefaultAttachable;
};
