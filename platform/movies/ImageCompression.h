#pragma once
// The Image Compression Manager as far as effects need it: descriptions of pixel maps, and
// decompression sequences whose "codec" is a video effect, fed with two sources and rendered at a
// time into a 32-bit destination offscreen; time bases that hold that time.

#include "platform/movies/Movies.h"
#include "platform/movies/QTAtoms.h"
#include "platform/toolbox/QDOffscreen.h"

using CodecType = OSType;
using CodecQ = UInt32;
using CodecFlags = UInt16;

#pragma pack(push, 2)
// 86 bytes, in the host's byte order.
struct ImageDescription {
  SInt32 idSize;
  CodecType cType;
  SInt32 resvd1;
  SInt16 resvd2;
  SInt16 dataRefIndex;
  SInt16 version;
  SInt16 revisionLevel;
  OSType vendor;
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  SInt16 width;
  SInt16 height;
  Fixed hRes;
  Fixed vRes;
  SInt32 dataSize;
  SInt16 frameCount;
  Str31 name;
  SInt16 depth;
  SInt16 clutID;
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86);
using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescriptionPtr*;

inline constexpr CodecType kRawCodecType = FourCC("raw ");
inline constexpr CodecQ codecNormalQuality = 512;

struct TimeBaseRecord;
using TimeBase = TimeBaseRecord*;
struct ImageSequenceRecord;
using ImageSequence = ImageSequenceRecord*;
struct ImageSequenceDataSourceRecord;
using ImageSequenceDataSource = ImageSequenceDataSourceRecord*;

// Frame times: value / scale is the point of the effect to render.
struct ICMFrameTimeRecord {
  SInt64 value;
  TimeScale scale;
  TimeBase base;
  SInt32 duration;
  Fixed rate;
  SInt32 recordSize;
  SInt32 frameNumber;
  SInt32 flags;
  SInt64 virtualStartTime;
  SInt32 virtualDuration;
  SInt64 decodeTime;
};

enum : SInt32 {
  icmFrameTimeHasVirtualStartTimeAndDuration = 1 << 0,
};

// A new description (caller disposes of the handle) of a pixel map: 'raw ', its width, height and
// depth, 72 dpi, dataSize = row bytes × height. paramErr for a null or empty pixel map.
OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* description);

// A sequence rendering the effect named by description's cType, its parameters and source names in
// the atom container data (dataSize bytes), into port, which must be a 32-bit offscreen or
// window, over the description's width and height. noCodecErr for an effect type that does not
// exist, paramErr for a missing or unsuitable port or description.
OSErr DecompressSequenceBeginS(ImageSequence* sequence, ImageDescriptionHandle description, Ptr data, Size dataSize,
                               CGrafPtr port, GDHandle device, const Rect* srcRect, void* matrix, SInt16 mode,
                               RgnHandle mask, UInt32 flags, CodecQ accuracy, void* decompressor);
// Ends the sequence and disposes of its data sources. Null is ignored.
OSErr CDSequenceEnd(ImageSequence sequence);

// Source sourceType ('srcA', 'srcB': the names the effect description's 'src ' atoms give inputs 1
// and 2) with the pixels that description describes (pad, R, G, B; row bytes = dataSize / height).
OSErr CDSequenceNewDataSource(ImageSequence sequence, ImageSequenceDataSource* source, OSType sourceType,
                              SInt32 sourceInputNumber, Handle description, void* transferProc, void* refCon);
// The source's pixels; paramErr when size is less than its description's dataSize. The pixels are
// read only while a frame renders and are not copied.
OSErr CDSequenceSetSourceData(ImageSequenceDataSource source, void* data, Size size);
OSErr CDSequenceDisposeDataSource(ImageSequenceDataSource source);
OSErr CDSequenceSetTimeBase(ImageSequence sequence, TimeBase base);

TimeBase NewTimeBase();
void DisposeTimeBase(TimeBase base);
void SetTimeBaseRate(TimeBase base, Fixed rate);
void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale);
TimeValue GetTimeBaseTime(TimeBase base, TimeScale scale);

// Renders the effect at t = value / scale of frameTime (without one, of the time base's value and
// scale) into the destination. Sources of different sizes combine
// over their common area: destination pixels outside source B show source A. paramErr when a
// source has no pixels yet.
OSErr DecompressSequenceFrameWhen(ImageSequence sequence, Ptr data, Size dataSize, CodecFlags inFlags,
                                  CodecFlags* outFlags, void* asyncCompletionProc,
                                  const ICMFrameTimeRecord* frameTime);
