#pragma once
// The clipboard: one object per program, an attachment of the application that hears its events
// (msg_Event). Data goes through SetData and GetData, which call the overridable SetDataSelf and
// GetDataSelf; by default these put and take scrap flavours.
//
// The suspend and resume cycle: SetData marks an export pending; on suspend (also the synthetic one
// the application hands it before quitting) a pending export runs ExportSelf and the scrap is then
// offered to other programs; on resume, when the scrap changed since the last own change or the
// last suspend (another program put something on the machine's clipboard), ImportSelf runs.

#include "platform/framework/LAttachment.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MacScrap.h"

class LClipboard : public LAttachment {
 public:
  LClipboard();
  ~LClipboard() override;

  // The one clipboard, null when none was made.
  static LClipboard* GetClipboard() { return sClipboard; }

  virtual void SetData(ResType type, Ptr data, SInt32 length, Boolean reset);
  // The length of the data of that type (0 when none) and, with a handle, the data in it.
  virtual SInt32 GetData(ResType type, Handle ioData);
  virtual void ClearData();

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

  // Puts the data on the scrap as that flavour, clearing the scrap first when reset.
  virtual void SetDataSelf(ResType type, Ptr data, SInt32 length, Boolean reset);
  // The scrap's flavour of that type: its size (0 when absent) and, with a handle, its bytes,
  // the handle resized to them.
  virtual SInt32 GetDataSelf(ResType type, Handle ioData);
  virtual void ImportSelf() {}
  virtual void ExportSelf() {}

  Boolean mExportPending = false;

 private:
  void RememberScrap();

  ScrapRef mScrapRef = nullptr;
  static LClipboard* sClipboard;
};
