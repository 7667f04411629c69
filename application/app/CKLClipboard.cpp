#include "application/app/CKLClipboard.h"

#include <cstring>

#include "lattice_lib/VMakePicFromImage.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/image/QvImage.h"

namespace {

// Disposes of a handle when the scope ends.
struct HandleOwner {
  Handle handle;
  ~HandleOwner() {
    if (handle) DisposeHandle(handle);
  }
};

struct PictureOwner {
  PicHandle picture = nullptr;
  ~PictureOwner() {
    if (picture) KillPicture(picture);
  }
};

}  // namespace

CKLClipboard::CKLClipboard() = default;

CKLClipboard::~CKLClipboard() = default;

CKLClipboard* CKLClipboard::GetKLClipboard() { return dynamic_cast<CKLClipboard*>(GetClipboard()); }

u32 CKLClipboard::Deposit(KLFrameList frames) {
  // Ticket 0 is never issued, so the marker's zero bytes redeem nothing.
  if (++mLastTicket == 0) ++mLastTicket;
  mHandOver[mLastTicket] = std::move(frames);
  return mLastTicket;
}

KLFrameList CKLClipboard::Redeem(u32 ticket) {
  auto it = mHandOver.find(ticket);
  if (it == mHandOver.end()) return nullptr;
  KLFrameList frames = std::move(it->second);
  mHandOver.erase(it);
  return frames;
}

void CKLClipboard::PutFrames(KLFrameList frames) {
  QV_THROW_IF_NULL(frames, kQvErrInternal);
  u32 ticket = Deposit(std::move(frames));
  try {
    SetData(kPrivateType, reinterpret_cast<Ptr>(&ticket), sizeof ticket, true);
  } catch (...) {
    // Not redeemed when SetData failed before taking the frames.
    Redeem(ticket);
    throw;
  }
}

KLFrameList CKLClipboard::CopyFrames() {
  HandleOwner data{NewHandle(0)};
  QV_THROW_IF_NULL(data.handle, kQvErrMemory);
  const SInt32 size = GetData(kPrivateType, data.handle);
  if (size < 0) throw MakeExceptionCode(size);
  u32 ticket = 0;
  if (size < SInt32(sizeof ticket) || GetHandleSize(data.handle) < Size(sizeof ticket)) return nullptr;
  std::memcpy(&ticket, *data.handle, sizeof ticket);
  return Redeem(ticket);
}

void CKLClipboard::PutDummyOnScrap() {
  const char marker[4] = {};
  LClipboard::SetDataSelf(kPrivateType, const_cast<Ptr>(marker), sizeof marker, true);
}

void CKLClipboard::SetDataSelf(ResType type, Ptr data, SInt32 length, Boolean reset) {
  if (type != kPrivateType) {
    LClipboard::SetDataSelf(type, data, length, reset);
    return;
  }
  u32 ticket = 0;
  if (data == nullptr || length != SInt32(sizeof ticket)) throw MakeExceptionCode(paramErr);
  std::memcpy(&ticket, data, sizeof ticket);
  KLFrameList frames = Redeem(ticket);
  if (!frames) throw MakeExceptionCode(paramErr);
  if (reset) {
    const OSStatus err = ClearCurrentScrap();
    if (err != noErr) throw MakeExceptionCode(err);
  }
  mFrames = std::move(frames);
  PutDummyOnScrap();
}

SInt32 CKLClipboard::GetDataSelf(ResType type, Handle ioData) {
  if (type != kPrivateType) return LClipboard::GetDataSelf(type, ioData);
  try {
    const SInt32 size = LClipboard::GetDataSelf(type, ioData);
    if (size <= 0) {
      // Another program (or another kind of copy) replaced the scrap since the frames were copied.
      DropFrames();
      return 0;
    }
    if (!mFrames) return 0;
    u32 ticket = 0;
    if (ioData) {
      KLFrameList copies = KLDuplicateFrames(*mFrames);
      SetHandleSize(ioData, sizeof ticket);
      if (MemError() != noErr) return 0;
      ticket = Deposit(std::move(copies));
      HLock(ioData);
      std::memcpy(*ioData, &ticket, sizeof ticket);
      HUnlock(ioData);
    }
    return SInt32(sizeof ticket);
  } catch (const QvErrorCode&) {
    // The paste then takes nothing from the private frames; nothing is reported.
  } catch (ExceptionCode) {
  }
  return 0;
}

void CKLClipboard::ImportSelf() { DropFrames(); }

void CKLClipboard::ExportSelf() {
  if (GetDataSelf(kPrivateType, nullptr) < 1) return;
  auto* first = static_cast<QvImage*>(mFrames->GetItem(0));
  if (first == nullptr) return;
  // An error goes on to the suspend handling; the picture is freed on the way.
  PictureOwner picture;
  picture.picture = VMakePicFromImage(first);
  const Handle bytes = reinterpret_cast<Handle>(picture.picture);
  // Beside the marker: the scrap is not cleared.
  LClipboard::SetDataSelf(kScrapFlavorTypePicture, *bytes, SInt32(GetHandleSize(bytes)), false);
}
