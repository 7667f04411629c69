#pragma once
// Frames of a video effect between two images: the effect chosen in the effect dialog, rendered at
// 0/n, 1/n, ..., (n-1)/n of its duration into new RGB frames of the first image's size.

#include "platform/movies/ImageCompression.h"
#include "qvcode2/base/QvTypes.h"

class QvAnimation;
class QvImage;

// A new animation (the caller owns it) of frameCount RGB frames, each appended unselected. The
// effect description gains its 'src ' atoms 1 ('srcA') and 2 ('srcB') when it lacks them. Errors are
// the Mac error mappings of the platform's results; 2 for a missing offscreen, animation or time
// base; 21 for an image whose sides a description cannot hold. Nothing made here outlives the call.
QvAnimation* VQuickTimeTransition(Handle effectDescription, QvImage* from, QvImage* to, u32 frameCount);

// The type in the first top-level 'what' atom; -50 when its data is not 4 bytes, the atom calls'
// own errors otherwise.
OSErr VQTGetEffectType(Handle container, u32* type);
// A new cleared description of the effect at that size; -108 when it cannot be had.
OSErr VQTMakeSampleDesc(u32 effectType, u16 width, u16 height, ImageDescriptionHandle* result);
// A 32-bit offscreen showing the image: a 32-bit offscreen image's own (still the image's), else a
// new one (the caller's) the image has drawn itself into. *made tells which.
GWorldPtr VMakeGWorldFromImage(QvImage* image, bool* made);
// Renders the frame at time / scale into the sequence's destination.
OSErr VQTGetEffectFrame(ImageSequence seq, Handle effectDescription, TimeBase tb, long time, u32 scale);
