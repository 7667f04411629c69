#pragma once
// The program's clipboard. Copied frames stay inside the program as whole GIF frames; the scrap
// only carries a 4-byte marker of type 'FScr', all zero, which says whether those frames are still
// the clipboard's contents. When another program puts something on the scrap the marker goes, and
// the private frames are dropped at the next resume or paste. On suspend (also the one handed to it
// before quitting) a picture of the first frame joins the marker, so that other programs can paste.
//
// Frames cross SetData and GetData as 4-byte hand-over tickets that only this clipboard issues and
// redeems, each once: a stale, forged or repeated ticket finds nothing, so no address ever travels
// through the scrap or a handle. PutFrames and CopyFrames wrap the exchange for the documents.

#include <map>

#include "application/app/KLFrameList.h"
#include "platform/framework/LClipboard.h"

class CKLClipboard : public LClipboard {
 public:
  static constexpr ResType kPrivateType = FourCC("FScr");

  CKLClipboard();
  ~CKLClipboard() override;

  // The program's clipboard when it is one of these; null otherwise.
  static CKLClipboard* GetKLClipboard();

  // Takes the frames over as the clipboard's contents (SetData 'FScr', clearing the scrap). A scrap
  // error goes on to the caller, the frames staying with the clipboard.
  void PutFrames(KLFrameList frames);
  // Fresh copies of the private frames for one paste; null when there are none or the marker left
  // the scrap. A framework error of GetData goes on.
  KLFrameList CopyFrames();
  bool HasFrames() const { return mFrames != nullptr; }

  // Clears the scrap and puts the zero marker on it.
  virtual void PutDummyOnScrap();

 protected:
  // 'FScr': data holds a ticket issued by PutFrames (paramErr for any other length or an unknown
  // ticket). Other types go to the scrap as the framework puts them.
  void SetDataSelf(ResType type, Ptr data, SInt32 length, Boolean reset) override;
  // 'FScr': 0 without private frames (and they are dropped once the marker is gone); else 4 and,
  // with a handle, a ticket for fresh copies written into it. Failures while copying answer 0.
  SInt32 GetDataSelf(ResType type, Handle ioData) override;
  void ImportSelf() override;
  void ExportSelf() override;

 private:
  u32 Deposit(KLFrameList frames);
  KLFrameList Redeem(u32 ticket);
  void DropFrames() { mFrames.reset(); }

  KLFrameList mFrames;
  std::map<u32, KLFrameList> mHandOver;
  u32 mLastTicket = 0;
};
