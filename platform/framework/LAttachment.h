#pragma once
// Attachments add behaviour to a host (an LAttachable: the application, a commander, a pane) by
// message. Execute runs ExecuteSelf when the message matches the trigger (msg_AnyMessage matches
// every message, msg_Nothing none) and then answers the execute-host flag, which ExecuteSelf may
// change; for any other message it runs nothing and answers true. An attachment destroyed by its
// own ExecuteSelf (with its host, say) answers false.
//
// One attachment may sit in the lists of many hosts. At most one host owns it and deletes it with
// itself; the others only forget it. An attachment being destroyed leaves every host list it is
// in, so neither order of destruction leaves a dangling pointer, and making or destroying one
// needs no live host (static attachments exist).

#include <vector>

#include "platform/framework/FrameworkTypes.h"
#include "platform/framework/LiveToken.h"

class LAttachable;
class LStream;

class LAttachment {
 public:
  enum : ClassIDT { class_ID = FourCC("atch") };

  explicit LAttachment(MessageT message = msg_AnyMessage, Boolean executeHost = true);
  // Stream form: message (i32), execute host (u8). A view resource attaches the new attachment to
  // the object built just before it (LAttachable::GetDefaultAttachable), which owns it.
  explicit LAttachment(LStream* stream);
  LAttachment(const LAttachment&) = delete;
  LAttachment& operator=(const LAttachment&) = delete;
  virtual ~LAttachment();

  MessageT GetMessage() const { return mMessage; }
  void SetMessage(MessageT message) { mMessage = message; }
  Boolean GetExecuteHost() const { return mExecuteHost; }
  void SetExecuteHost(Boolean executeHost) { mExecuteHost = executeHost; }
  LAttachable* GetOwnerHost() const { return mOwnerHost; }
  void SetOwnerHost(LAttachable* host) { mOwnerHost = host; }

  virtual Boolean Execute(MessageT message, void* ioParam);

 protected:
  virtual void ExecuteSelf(MessageT message, void* ioParam);

  MessageT mMessage;
  Boolean mExecuteHost;
  LAttachable* mOwnerHost = nullptr;

 private:
  friend class LAttachable;
  // Every host whose list holds this attachment.
  std::vector<LAttachable*> mHosts;
  LiveToken mLive;
};
