/*
 * Builds attachments directly or from a view stream, takes a dying attachment out of every host
 * list, and checks the message against the trigger before running ExecuteSelf.
 */
#include "platform/framework/LAttachment.h"

#include "platform/framework/LAttachable.h"
#include "platform/framework/LStream.h"
#include "platform/framework/SViewFields.h"

LAttachment::LAttachment(MessageT message, Boolean executeHost) : mMessage(message), mExecuteHost(executeHost) {}

LAttachment::LAttachment(LStream* stream) : mMessage(msg_Nothing), mExecuteHost(true) {
  const SViewFields f(*stream, class_ID);
  mMessage = f.Int("message");
  mExecuteHost = f.Bool("executeHost");
  // With no default host, an attachment built from a stream stays unattached.
  if (LAttachable* host = LAttachable::GetDefaultAttachable()) host->AddAttachment(this, nullptr, true);
}

LAttachment::~LAttachment() {
  const std::vector<LAttachable*> hosts = mHosts;
  for (LAttachable* host : hosts) host->Forget(this);
}

Boolean LAttachment::Execute(MessageT message, void* ioParam) {
  if (mMessage == msg_Nothing) return true;
  if (mMessage != msg_AnyMessage && mMessage != message) return true;
  const auto alive = mLive.Watch();
  ExecuteSelf(message, ioParam);
  // If ExecuteSelf destroyed this attachment, alive is false and the answer is false without
  // reading its fields.
  return *alive && mExecuteHost;
}

void LAttachment::ExecuteSelf(MessageT, void*) {}
