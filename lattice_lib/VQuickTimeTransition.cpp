/*
 * Renders a QuickTime video effect between two images into an animation of RGB frames.
 * VQuickTimeTransition reads the effect type from the description and makes a sample description
 * for it. It then makes 32-bit offscreens for both sources and for the destination, starts a
 * decompression sequence over the effect description and attaches the two offscreens as data
 * sources 'srcA' and 'srcB'. A stopped time base is moved to each frame time in turn, and each
 * frame is decompressed into the destination and copied out. TransitionState owns every object
 * made on the way, so each is released whether the call returns or raises.
 */
#include "lattice_lib/VQuickTimeTransition.h"

#include <memory>
#include <new>

#include "mccode2/McErrors.h"
#include "mccode2/McGWorldUtil.h"
#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/image/QvGWorldImage.h"
#include "qvcode2/image/QvRGBImage.h"

namespace {

// Turns any nonzero platform result into the matching Qv error and raises it.
void ThrowIfErr(OSErr err) {
  if (err != noErr) QV_THROW(McMacErrorToQv(err));
}

// Locks a handle for a call and puts its state back afterwards.
class LockedHandle {
 public:
  // The state is read before HLock, so the destructor gives back the handle's earlier lock state
  // rather than unlocking a handle the caller had already locked.
  explicit LockedHandle(Handle h) : mHandle(h), mState(HGetState(h)) { HLock(h); }
  ~LockedHandle() { HSetState(mHandle, mState); }
  LockedHandle(const LockedHandle&) = delete;
  LockedHandle& operator=(const LockedHandle&) = delete;

 private:
  Handle mHandle;
  SInt8 mState;
};

// Everything a transition makes, released on every path.
struct TransitionState {
  ImageDescriptionHandle sampleDesc = nullptr;
  GWorldPtr sourceA = nullptr;
  // Only offscreens made by VMakeGWorldFromImage are disposed of; an offscreen image's own world
  // stays with the image, and madeA and madeB record which case applies.
  bool madeA = false;
  GWorldPtr sourceB = nullptr;
  bool madeB = false;
  GWorldPtr dest = nullptr;
  ImageSequence sequence = nullptr;
  ImageSequenceDataSource dataA = nullptr;
  ImageSequenceDataSource dataB = nullptr;
  ImageDescriptionHandle descA = nullptr;
  ImageDescriptionHandle descB = nullptr;
  TimeBase timeBase = nullptr;

  // Runs on return and on a raise at any step; members the call never reached keep their null
  // defaults, and the made flags stay false.
  ~TransitionState() {
    DisposeHandle(reinterpret_cast<Handle>(sampleDesc));
    if (madeA) DisposeGWorld(sourceA);
    if (madeB) DisposeGWorld(sourceB);
    DisposeGWorld(dest);
    CDSequenceDisposeDataSource(dataA);
    CDSequenceDisposeDataSource(dataB);
    DisposeHandle(reinterpret_cast<Handle>(descA));
    DisposeHandle(reinterpret_cast<Handle>(descB));
    CDSequenceEnd(sequence);
    DisposeTimeBase(timeBase);
  }
};

// The 4-byte name is inserted only when no source child with this ID exists, so running the same
// description twice does not add duplicate sources.
void AddSourceAtom(Handle effect, QTAtomID id, const char (&name)[5]) {
  if (QTFindChildByID(effect, kParentAtomIsContainer, kEffectSourceAtom, id, nullptr) != 0) return;
  ThrowIfErr(QTInsertChild(effect, kParentAtomIsContainer, kEffectSourceAtom, id, 0, 4, name, nullptr));
}

}  // namespace

OSErr VQTGetEffectType(Handle container, u32* type) {
  // The container stays locked while the data pointer is in use and is unlocked on every path; a
  // size other than 4 answers paramErr.
  const QTAtom atom = QTFindChildByIndex(container, kParentAtomIsContainer, kEffectTypeAtom, 1, nullptr);
  QTLockContainer(container);
  SInt32 size = 0;
  Ptr data = nullptr;
  OSErr err = QTGetAtomDataPtr(container, atom, &size, &data);
  if (err == noErr && size != 4) err = paramErr;
  if (err == noErr) {
    // The bytes are read big-endian: 0x12 0x34 0x56 0x78 give 0x12345678.
    const auto* bytes = reinterpret_cast<const UInt8*>(data);
    *type = (u32(bytes[0]) << 24) | (u32(bytes[1]) << 16) | (u32(bytes[2]) << 8) | bytes[3];
  }
  QTUnlockContainer(container);
  return err;
}

OSErr VQTMakeSampleDesc(u32 effectType, u16 width, u16 height, ImageDescriptionHandle* result) {
  *result = nullptr;
  // The handle is cleared, so every field not set below is zero.
  Handle h = NewHandleClear(sizeof(ImageDescription));
  if (!h) return memFullErr;
  auto* d = reinterpret_cast<ImageDescription*>(*h);
  d->idSize = sizeof(ImageDescription);
  d->cType = effectType;
  d->vendor = FourCC("appl");
  d->temporalQuality = codecNormalQuality;
  d->spatialQuality = codecNormalQuality;
  d->width = SInt16(width);
  d->height = SInt16(height);
  // 0x00480000 is 72.0 in 16.16 fixed point.
  d->hRes = 0x00480000;
  d->vRes = 0x00480000;
  d->frameCount = 1;
  d->depth = 24;
  d->clutID = -1;
  *result = reinterpret_cast<ImageDescriptionHandle>(h);
  return noErr;
}

// An offscreen image of another depth is drawn into a new 32-bit offscreen like any other image:
// the effect reads four bytes per pixel and would otherwise read past a shallower one.
GWorldPtr VMakeGWorldFromImage(QvImage* image, bool* made) {
  *made = false;
  // An offscreen image is reused only when it has a world and that world is 32-bit. In that case
  // *made stays false, so the caller must not dispose of the result.
  if (auto* gworldImage = dynamic_cast<QvGWorldImage*>(image);
      gworldImage && gworldImage->GetGWorldPtr() && gworldImage->GetGWorldType() == kQvGWorld32Bit) {
    return gworldImage->GetGWorldPtr();
  }
  const u32 width = image->GetWidth();
  const u32 height = image->GetHeight();
  // Rect fields are SInt16, so each side must be between 1 and 32767.
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) QV_THROW(kQvErrParam);
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  GWorldPtr world = nullptr;
  ThrowIfErr(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0));
  if (!world) QV_THROW(kQvErrMemory);
  PixMapHandle pm = GetGWorldPixMap(world);
  try {
    // The image draws using the offscreen's own row bytes, which may be larger than 4 × width.
    image->DrawAsRGB(QvUnsRect32{0, 0, height, width}, QvUnsPoint32{0, 0}, u32(GetPixRowBytes(pm)), 4, 1, 2, 3,
                     GetPixBaseAddr(pm));
  } catch (...) {
    // The new offscreen is freed before the error passes on, and *made stays false.
    DisposeGWorld(world);
    throw;
  }
  *made = true;
  return world;
}

OSErr VQTGetEffectFrame(ImageSequence seq, Handle effectDescription, TimeBase tb, long time, u32 scale) {
  // The time base and the frame record both carry the frame time. The duration and the virtual
  // duration are both scale, so the whole effect spans scale units: with scale 4, times 0 to 3
  // render the effect at 0, 0.25, 0.5 and 0.75.
  SetTimeBaseValue(tb, time, TimeScale(scale));
  ICMFrameTimeRecord frameTime{};
  frameTime.value = time;
  frameTime.scale = TimeScale(scale);
  frameTime.base = nullptr;
  frameTime.duration = SInt32(scale);
  frameTime.rate = 0;
  frameTime.recordSize = 56;
  frameTime.frameNumber = 1;
  frameTime.flags = icmFrameTimeHasVirtualStartTimeAndDuration;
  frameTime.virtualStartTime = 0;
  frameTime.virtualDuration = SInt32(scale);
  // The handle is locked for the call because its dereferenced data is passed as a pointer.
  LockedHandle locked(effectDescription);
  return DecompressSequenceFrameWhen(seq, *effectDescription, GetHandleSize(effectDescription), 0, nullptr, nullptr,
                                     &frameTime);
}

QvAnimation* VQuickTimeTransition(Handle effectDescription, QvImage* from, QvImage* to, u32 frameCount) {
  QV_THROW_IF_NULL(effectDescription, kQvErrInternal);
  QV_THROW_IF_NULL(from, kQvErrInternal);
  QV_THROW_IF_NULL(to, kQvErrInternal);
  u32 effectType = 0;
  ThrowIfErr(VQTGetEffectType(effectDescription, &effectType));
  AddSourceAtom(effectDescription, 1, "srcA");
  AddSourceAtom(effectDescription, 2, "srcB");
  const u32 width = from->GetWidth();
  const u32 height = from->GetHeight();
  // The effect's size comes from the first image only; the second is drawn at its own size.
  if (width == 0 || height == 0 || width > 0x7FFF || height > 0x7FFF) QV_THROW(kQvErrParam);

  TransitionState s;
  ThrowIfErr(VQTMakeSampleDesc(effectType, u16(width), u16(height), &s.sampleDesc));
  s.sourceA = VMakeGWorldFromImage(from, &s.madeA);
  s.sourceB = VMakeGWorldFromImage(to, &s.madeB);
  const Rect bounds{0, 0, SInt16(height), SInt16(width)};
  OSErr err = NewGWorld(&s.dest, 32, &bounds, nullptr, nullptr, 0);
  // When the first attempt fails, the destination is tried again in temporary memory.
  if (err != noErr) err = NewGWorld(&s.dest, 32, &bounds, nullptr, nullptr, useTempMem);
  ThrowIfErr(err);
  if (!s.dest) QV_THROW(kQvErrMemory);
  // With a nothrow allocation, a failure raises kQvErrMemory like the other allocation failures;
  // unique_ptr deletes the animation if a later step raises.
  std::unique_ptr<QvAnimation> animation(new (std::nothrow) QvAnimation);
  if (!animation) QV_THROW(kQvErrMemory);
  {
    LockedHandle locked(effectDescription);
    // The sequence must exist before data sources can be attached to it below.
    ThrowIfErr(DecompressSequenceBeginS(&s.sequence, s.sampleDesc, *effectDescription,
                                        GetHandleSize(effectDescription), s.dest, nullptr, nullptr, nullptr, srcCopy,
                                        nullptr, 0, codecNormalQuality, nullptr));
  }
  PixMapHandle pixelsA = GetGWorldPixMap(s.sourceA);
  PixMapHandle pixelsB = GetGWorldPixMap(s.sourceB);
  ThrowIfErr(MakeImageDescriptionForPixMap(pixelsA, &s.descA));
  ThrowIfErr(MakeImageDescriptionForPixMap(pixelsB, &s.descB));
  ThrowIfErr(CDSequenceNewDataSource(s.sequence, &s.dataA, FourCC("srcA"), 1, reinterpret_cast<Handle>(s.descA),
                                     nullptr, nullptr));
  ThrowIfErr(CDSequenceNewDataSource(s.sequence, &s.dataB, FourCC("srcB"), 2, reinterpret_cast<Handle>(s.descB),
                                     nullptr, nullptr));
  // Each source is given its offscreen's pixel base and the byte count from that offscreen's
  // description.
  ThrowIfErr(CDSequenceSetSourceData(s.dataA, GetPixBaseAddr(pixelsA), (**s.descA).dataSize));
  ThrowIfErr(CDSequenceSetSourceData(s.dataB, GetPixBaseAddr(pixelsB), (**s.descB).dataSize));
  s.timeBase = NewTimeBase();
  if (!s.timeBase) QV_THROW(kQvErrMemory);
  // At rate 0 the time base stays still; only SetTimeBaseValue in VQTGetEffectFrame moves it.
  SetTimeBaseRate(s.timeBase, 0);
  ThrowIfErr(CDSequenceSetTimeBase(s.sequence, s.timeBase));
  // A frameCount of 0 sets everything up and answers an empty animation.
  for (u32 i = 0; i < frameCount; ++i) {
    ThrowIfErr(VQTGetEffectFrame(s.sequence, effectDescription, s.timeBase, long(i), frameCount));
    // The destination is overwritten on each pass, so every frame is copied out. The frame is
    // released only after Append returns, so it is deleted here if Append raises.
    std::unique_ptr<QvRGBImage> frame(McGWorldUtil::CreateRGBImageFromGWorld(s.dest));
    animation->Append(frame.get(), 0);
    frame.release();
  }
  return animation.release();
}
