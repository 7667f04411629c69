/*
 * Implements decompression sequences whose codec is a video effect, plus the description and
 * time-base records they use. DecompressSequenceBeginS makes a sequence bound to a 32-bit port and
 * reads input names from the effect parameters. CDSequenceNewDataSource and
 * CDSequenceSetSourceData attach borrowed pixel buffers to it. DecompressSequenceFrameWhen then
 * picks the two sources by name or input number and hands them, with a time in seconds, to
 * RenderVideoEffect. The sequence owns its source records, so ending it invalidates every
 * data-source pointer handed out.
 */
#include "platform/movies/ImageCompression.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/movies/VideoEffects.h"
#include "platform/toolbox/MacErrors.h"
#include "platform/toolbox/MacMemory.h"

// value / scale is the time in seconds; scale starts at 1 and only a positive scale is ever
// stored, so dividing by it is always defined.
struct TimeBaseRecord {
  TimeValue value = 0;
  TimeScale scale = 1;
  Fixed rate = 0;
};

struct ImageSequenceDataSourceRecord {
  ImageSequenceRecord* sequence = nullptr;
  OSType type = 0;
  SInt32 input = 0;
  SInt32 width = 0;
  SInt32 height = 0;
  SInt32 rowBytes = 0;
  SInt64 dataSize = 0;
  UInt8* pixels = nullptr;
};

// Owns its sources through unique_ptr, so the raw pointers given to callers stay put when the
// vector grows. nameA and nameB keep their defaults unless the effect parameters name the inputs.
struct ImageSequenceRecord {
  CodecType effect = 0;
  OSType nameA = FourCC("srcA");
  OSType nameB = FourCC("srcB");
  CGrafPtr port = nullptr;
  SInt32 width = 0;
  SInt32 height = 0;
  TimeBase base = nullptr;
  std::vector<std::unique_ptr<ImageSequenceDataSourceRecord>> sources;
};

namespace {

// Works on a copy of the record. A description whose idSize claims less than the full 86 bytes is
// refused even when the handle itself is large enough.
bool ReadDescription(Handle h, ImageDescription* out) {
  if (!h || !*h || GetHandleSize(h) < Size(sizeof(ImageDescription))) return false;
  std::memcpy(out, *h, sizeof *out);
  return out->idSize >= SInt32(sizeof(ImageDescription));
}

// The names the effect's 'src ' atoms give inputs 1 and 2, when the parameters carry them.
void ReadSourceNames(Ptr data, Size dataSize, ImageSequenceRecord* sequence) {
  if (!data || dataSize <= 0) return;
  Handle copy = nullptr;
  // The atom lookups take a Handle, so the caller's bytes are copied into a temporary one, which
  // is disposed of below.
  if (PtrToHand(data, &copy, dataSize) != noErr) return;
  for (QTAtomID id : {1, 2}) {
    const QTAtom atom = QTFindChildByID(copy, kParentAtomIsContainer, kEffectSourceAtom, id, nullptr);
    UInt8 name[4] = {};
    SInt32 got = 0;
    if (atom == 0 || QTCopyAtomDataToPtr(copy, atom, false, 4, name, &got) != noErr) continue;
    // The four bytes are read most significant first, so atom bytes 's','r','c','A' give the same
    // value as FourCC("srcA").
    const OSType value = (OSType(name[0]) << 24) | (OSType(name[1]) << 16) | (OSType(name[2]) << 8) | name[3];
    (id == 1 ? sequence->nameA : sequence->nameB) = value;
  }
  DisposeHandle(copy);
}

// The source of that name; else the one of that input number, unless it carries the other input's
// name.
const ImageSequenceDataSourceRecord* SourceFor(const ImageSequenceRecord& sequence, OSType name, SInt32 input,
                                               OSType otherName) {
  for (const auto& source : sequence.sources) {
    if (source->type == name) return source.get();
  }
  // The input-number fallback skips a source carrying the other input's name. For example, a
  // source typed 'srcB' but numbered 1 is not also taken as input A.
  for (const auto& source : sequence.sources) {
    if (source->input == input && source->type != otherName) return source.get();
  }
  return nullptr;
}

}  // namespace

OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* description) {
  if (!description) return paramErr;
  *description = nullptr;
  if (!pixmap || !*pixmap) return paramErr;
  const PixMap& pm = **pixmap;
  // Bounds are widened to 32 bits before subtracting, so that extreme 16-bit coordinates cannot
  // overflow the difference.
  const SInt32 width = SInt32(pm.bounds.right) - pm.bounds.left;
  const SInt32 height = SInt32(pm.bounds.bottom) - pm.bounds.top;
  if (width <= 0 || height <= 0) return paramErr;
  const SInt64 dataSize = SInt64(GetPixRowBytes(pixmap)) * height;
  // The description's dataSize field is 32-bit. For example, 40000 row bytes × 60000 rows is
  // refused rather than truncated.
  if (dataSize > INT32_MAX) return paramErr;
  Handle h = NewHandleClear(sizeof(ImageDescription));
  if (!h) return MemError();
  auto* d = reinterpret_cast<ImageDescription*>(*h);
  d->idSize = sizeof(ImageDescription);
  d->cType = kRawCodecType;
  d->width = SInt16(width);
  d->height = SInt16(height);
  d->hRes = 0x00480000;
  d->vRes = 0x00480000;
  d->dataSize = SInt32(dataSize);
  d->frameCount = 1;
  d->depth = pm.pixelSize;
  d->clutID = -1;
  *description = reinterpret_cast<ImageDescriptionHandle>(h);
  return noErr;
}

OSErr DecompressSequenceBeginS(ImageSequence* sequence, ImageDescriptionHandle description, Ptr data, Size dataSize,
                               CGrafPtr port, GDHandle /*device*/, const Rect* /*srcRect*/, void* /*matrix*/,
                               SInt16 /*mode*/, RgnHandle /*mask*/, UInt32 /*flags*/, CodecQ /*accuracy*/,
                               void* /*decompressor*/) {
  if (!sequence) return paramErr;
  *sequence = nullptr;
  ImageDescription d;
  if (!ReadDescription(reinterpret_cast<Handle>(description), &d)) return badImageDescription;
  if (!FindVideoEffect(d.cType)) return noCodecErr;
  if (d.width <= 0 || d.height <= 0) return badImageDescription;
  // A null port means the current graphics world.
  if (!port) GetGWorld(&port, nullptr);
  PixMapHandle pm = port ? GetPortPixMap(port) : nullptr;
  if (!pm || !*pm || (**pm).pixelSize != 32) return paramErr;
  auto made = std::make_unique<ImageSequenceRecord>();
  made->effect = d.cType;
  made->port = port;
  made->width = d.width;
  made->height = d.height;
  ReadSourceNames(data, dataSize, made.get());
  *sequence = made.release();
  return noErr;
}

OSErr CDSequenceEnd(ImageSequence sequence) {
  delete sequence;
  return noErr;
}

OSErr CDSequenceNewDataSource(ImageSequence sequence, ImageSequenceDataSource* source, OSType sourceType,
                              SInt32 sourceInputNumber, Handle description, void* /*transferProc*/,
                              void* /*refCon*/) {
  if (!source) return paramErr;
  *source = nullptr;
  if (!sequence) return paramErr;
  ImageDescription d;
  if (!ReadDescription(description, &d)) return badImageDescription;
  if (d.width <= 0 || d.height <= 0 || d.depth != 32 || d.dataSize <= 0) return badImageDescription;
  // Row bytes are derived from the description. For example, dataSize 32050 with height 100 gives
  // 320 row bytes, enough for a width up to 80. The stored dataSize becomes 32000, dropping the
  // remainder.
  const SInt64 rowBytes = d.dataSize / d.height;
  if (rowBytes < SInt64(d.width) * 4) return badImageDescription;
  auto made = std::make_unique<ImageSequenceDataSourceRecord>();
  made->sequence = sequence;
  made->type = sourceType;
  made->input = sourceInputNumber;
  made->width = d.width;
  made->height = d.height;
  made->rowBytes = SInt32(rowBytes);
  made->dataSize = rowBytes * d.height;
  *source = made.get();
  sequence->sources.push_back(std::move(made));
  return noErr;
}

OSErr CDSequenceSetSourceData(ImageSequenceDataSource source, void* data, Size size) {
  // Only the pointer is kept, so the buffer must outlive every frame rendered from it.
  if (!source || !data || size < source->dataSize) return paramErr;
  source->pixels = static_cast<UInt8*>(data);
  return noErr;
}

OSErr CDSequenceDisposeDataSource(ImageSequenceDataSource source) {
  if (!source) return noErr;
  auto& sources = source->sequence->sources;
  // Erasing the record frees it; the caller's source pointer is dangling from here on.
  sources.erase(std::remove_if(sources.begin(), sources.end(), [source](const auto& s) { return s.get() == source; }),
                sources.end());
  return noErr;
}

OSErr CDSequenceSetTimeBase(ImageSequence sequence, TimeBase base) {
  if (!sequence) return paramErr;
  sequence->base = base;
  return noErr;
}

TimeBase NewTimeBase() { return new TimeBaseRecord; }
void DisposeTimeBase(TimeBase base) { delete base; }

void SetTimeBaseRate(TimeBase base, Fixed rate) {
  if (base) base->rate = rate;
}

void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale) {
  if (!base || scale <= 0) return;
  base->value = value;
  base->scale = scale;
}

TimeValue GetTimeBaseTime(TimeBase base, TimeScale scale) {
  if (!base || scale <= 0) return 0;
  // The 128-bit product cannot overflow, and the quotient is truncated toward zero. For example,
  // value 900 at scale 600, asked at scale 1000, gives 900000 / 600 = 1500.
  return TimeValue(static_cast<__int128>(base->value) * scale / base->scale);
}

OSErr DecompressSequenceFrameWhen(ImageSequence sequence, Ptr /*data*/, Size /*dataSize*/, CodecFlags /*inFlags*/,
                                  CodecFlags* outFlags, void* /*asyncCompletionProc*/,
                                  const ICMFrameTimeRecord* frameTime) {
  if (outFlags) *outFlags = 0;
  if (!sequence) return paramErr;
  // An explicit frame time wins over the time base. With neither, the effect renders at t = 0.
  double t = 0;
  if (frameTime && frameTime->scale > 0) {
    t = double(frameTime->value) / frameTime->scale;
  } else if (sequence->base) {
    t = double(sequence->base->value) / sequence->base->scale;
  }
  const ImageSequenceDataSourceRecord* a = SourceFor(*sequence, sequence->nameA, 1, sequence->nameB);
  const ImageSequenceDataSourceRecord* b = SourceFor(*sequence, sequence->nameB, 2, sequence->nameA);
  // The same record answering for both inputs is refused, so the effect always gets two distinct
  // sources.
  if (!a || !b || a == b || !a->pixels || !b->pixels) return paramErr;
  PixMapHandle pm = GetPortPixMap(sequence->port);
  if (!pm || !*pm || (**pm).pixelSize != 32) return paramErr;
  const Rect bounds = (**pm).bounds;
  // The destination is clipped to whichever is smaller, the sequence's size or the port's bounds,
  // so a port smaller than the description is never overrun.
  const EffectPixels dst{reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)), GetPixRowBytes(pm),
                         std::min<SInt32>(sequence->width, SInt32(bounds.right) - bounds.left),
                         std::min<SInt32>(sequence->height, SInt32(bounds.bottom) - bounds.top)};
  const EffectPixels pa{a->pixels, a->rowBytes, a->width, a->height};
  const EffectPixels pb{b->pixels, b->rowBytes, b->width, b->height};
  return RenderVideoEffect(sequence->effect, pa, pb, dst, t) ? OSErr(noErr) : OSErr(noCodecErr);
}
