#pragma once
// The logical screen as playback shows it: the frames drawn in turn over the background colour, each
// left by its disposal (cleared to its background colour, or what lay under it brought back) before
// the next is drawn. The disposal of a frame without a graphic control extension is not looked at.
// The canvas composes a frame it reaches other than by one step of playback with this; the
// transition command renders its two sources with it.

#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/base/QvTypes.h"

class QvAnimation;

// Pixels of 4 bytes with red, green and blue at offsets 1, 2 and 3: the logical screen's area of
// width x height (at most the screen's) from `base`.
struct KLScreenPixels {
  void* base;
  u32 rowBytes;
  u32 width, height;
};

// The screen as it stands when frame `index` is about to be drawn: the frames before it, each left
// by its disposal, over `background`. Composing starts at the last earlier frame that covers the
// whole screen with opaque pixels and is not restored: nothing before it shows. 27 for an index
// past the frames or a frame without its record.
void KLComposeBeforeFrame(QvAnimation& animation, u32 index, const QvRGBColor& background, const KLScreenPixels& out);

// KLComposeBeforeFrame, then frame `index` drawn over it: what the user sees while it shows.
void KLComposePlayedFrame(QvAnimation& animation, u32 index, const QvRGBColor& background, const KLScreenPixels& out);
